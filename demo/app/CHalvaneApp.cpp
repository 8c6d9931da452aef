/*
 * Starts the program, runs its main frame and supplies the About and Exit commands. InitInstance
 * goes from the command line through the environment hooks, SDL and the resource folders to the
 * frame with its scene, and gives up at the first step that fails. Run calls it and then the
 * frame's loop. What was built before a failure stays in the members for the destructor to
 * release.
 */
#include "CHalvaneApp.h"

#include "ui/CAboutDlg.h"
#include "CCustomCommandLineInfo.h"
#include "CommandLineChecks.h"
#include "base/CommandIds.h"
#include "scene/FrameLimit.h"
#include "PleaseWaitWindow.h"
#include "ResourceFolders.h"

#include <HalvanePlatform/CrashReport.h>
#include <HalvanePlatform/DebugOutput.h>

#include <SDL.h>

#include <cstdio>
#include <cstdlib>

namespace {

const char kCrashAlert[] =
    "The Vornis Demo has experienced an incompatibility with your system. Please visit your computer or graphics "
    "card's manufacturer's website to install the latest graphics drivers for your system.";

// Alerts are modal boxes once the window system is up; they also go to
// standard error so unattended runs keep them.
void InstallAlertBoxes()
{
    // Until this hook is set, alerts take the platform layer's own way. The box has no parent
    // window, so it can also be shown while there is no main frame.
    Platform::SetAlertHook([](const std::string& caption, const std::string& text) {
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption.c_str(), text.c_str(), nullptr);
    });
}

} // namespace

CHalvaneApp::CHalvaneApp()
{
    // The handlers hold this, which is one reason the object must not be copied.
    m_commands.Add(kIdAppAbout, [this] { OnAppAbout(); });
    m_commands.Add(kIdAppExit, [this] { OnAppExit(); });
}

CHalvaneApp::~CHalvaneApp()
{
    // The frame destroys its window through SDL, so it has to go before SDL_Quit.
    delete m_mainFrame;
    if (m_videoStarted)
        SDL_Quit();
}

bool CHalvaneApp::InitInstance(int argc, const char* const* argv)
{
    // Comes first so that a crash in a later start-up step is reported too.
    Platform::InstallCrashReport("Welkara.dmp", kCrashAlert);

    CCustomCommandLineInfo commandLine;
    commandLine.ParseCommandLine(argc, argv);
    // Checked before the window system starts. Only this failure changes the exit status; the
    // later ones keep EXIT_FAILURE.
    const std::string sizeProblems = CommandLineChecks::ViewSizeProblems(commandLine);
    if (!sizeProblems.empty()) {
        std::fprintf(stderr, "%s\n", sizeProblems.c_str());
        m_failureStatus = CommandLineChecks::kBadArgumentsStatus;
        return false;
    }
    const std::string ignored = CommandLineChecks::IgnoredArgumentsNotice(commandLine);
    if (!ignored.empty())
        std::fprintf(stderr, "%s\n", ignored.c_str());
    // Has to be set before FrameLimitNotices is given it below.
    g_frameLimit = commandLine.frameLimit;
    // The choice is passed on through the process's own environment; the final 1 replaces a value
    // that is already there.
    if (commandLine.noGlsl)
        setenv("WELKARA_NO_GLSL", "1", 1);

    m_hooks = DiagnosticHooks::FromEnvironment();
    for (const std::string& notice : m_hooks.notices)
        Platform::DebugOutput(notice + "\n");
    for (const std::string& notice : m_hooks.FrameLimitNotices(g_frameLimit))
        Platform::DebugOutput(notice + "\n");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        Platform::ShowAlert("Halvane", std::string("Couldn't start the window system: ") + SDL_GetError());
        return false;
    }
    m_videoStarted = true;
    // Boxes need the video system, so the hook waits until SDL_Init has succeeded. With
    // alertsToStderr it is not installed.
    if (!m_hooks.alertsToStderr)
        InstallAlertBoxes();

    const ResourceFolders folders = ResourceFolders::Find(HALVANE_OCEAN_RESOURCE_FALLBACK);
    const std::string missingSky = folders.MissingSkyMessage();
    if (!missingSky.empty()) {
        Platform::ShowAlert("Halvane", missingSky);
        return false;
    }
    const std::string oceanNotice = folders.OceanNotice();
    if (!oceanNotice.empty())
        Platform::DebugOutput(oceanNotice + "\n");

    SceneSetup setup;
    std::string badDecks;
    // Without HALVANE_DECKS the parser is not called and setup.decks keeps its default.
    if (m_hooks.decksGiven && !DeckChoice::Parse(m_hooks.decks, setup.decks, badDecks)) {
        Platform::ShowAlert("Halvane", "HALVANE_DECKS: " + badDecks);
        return false;
    }
    setup.interactive = m_hooks.startInteractive;

    PleaseWaitWindow pleaseWait;
    pleaseWait.Show();
    // Refers to the local pleaseWait, so it must not be called after this method has returned.
    setup.progress = [&pleaseWait](double share) { pleaseWait.ShowProgress(share); };
    setup.skyResourceFolder = folders.sky;
    setup.oceanResourceFolder = folders.ocean;
    m_mainFrame = new CMainFrame;
    // The frame keeps a pointer to the map. The destructor's body deletes the frame before the
    // members go, so the pointer stays valid.
    m_mainFrame->SetApplicationCommands(&m_commands);
    // Without a size on the command line the window opens maximised and the zero width and height
    // are not used.
    if (!m_mainFrame->LoadFrame(commandLine.clientWidth, commandLine.clientHeight, !commandLine.sizeGiven, setup,
            m_hooks))
        return false;

    // The frame appears before the wait window goes, so there is no gap with neither on the
    // screen.
    m_mainFrame->Show();
    pleaseWait.Destroy();
    // Destroying another window can leave no context current on this thread.
    m_mainFrame->View().MakeCurrent();
    return true;
}

int CHalvaneApp::Run(int argc, const char* const* argv)
{
    if (!InitInstance(argc, argv))
        return m_failureStatus;
    m_mainFrame->Run();
    return EXIT_SUCCESS;
}

void CHalvaneApp::OnAppAbout()
{
    if (!m_mainFrame)
        return;
    CAboutDlg about;
    about.DoModal(m_mainFrame->DialogRunner());
}

// Only posts the close. The frame is taken down when its loop reaches that event, not underneath
// the caller.
void CHalvaneApp::OnAppExit()
{
    if (m_mainFrame)
        m_mainFrame->PostClose();
}
