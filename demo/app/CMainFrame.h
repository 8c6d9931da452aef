#pragma once
// The top-level window: the menu bar across its top, the status bar across
// its bottom and the OpenGL view between them. It turns the window system's
// events into the view's handlers, routes commands (menu clicks and posted
// commands alike) to the view, itself and the application in that order,
// and runs the loop that paints whenever the view asks for it and the event
// queue is empty.
#include "view/CChildView.h"
#include "CStatusBar.h"
#include "base/CommandMap.h"
#include "ControlMapFile.h"
#include "ImGuiLayer.h"
#include "view/InputRoute.h"
#include "MenuPromptTracker.h"
#include "SettingsCommands.h"
#include "view/ViewSnapshot.h"

#include <SDL.h>

#include <string>
#include <vector>

class SceneControls;

class CMainFrame {
public:
    static constexpr const char* kTitle = "Vornis Halvane";

    CMainFrame();
    CMainFrame(const CMainFrame&) = delete;
    CMainFrame& operator=(const CMainFrame&) = delete;
    ~CMainFrame();

    // Creates the window (hidden) with a view of the given size, or
    // maximised, and in it the view with its context and scene. False on
    // failure, with the reason already reported.
    bool LoadFrame(int clientWidth, int clientHeight, bool maximised, const SceneSetup& setup,
        const DiagnosticHooks& hooks);
    void Show();

    // Handles events and paints until the window is closed.
    void Run();

    CChildView& View() { return m_view; }

    // The application's handlers, offered each command after the view's and
    // the frame's own.
    void SetApplicationCommands(const CommandMap* commands) { m_applicationCommands = commands; }
    // Offers a command to the view, the frame and the application in turn;
    // true when one of them handles it (for kQuery: would handle it).
    bool OnCmdMsg(int id, CommandAction action);

    // Closes the frame the way closing its window does, once the caller has
    // returned.
    void PostClose();

    // Runs boxes with RunModalLoop.
    RunDialog DialogRunner()
    {
        return [this](CDialog& dialog) { return RunModalLoop(dialog); };
    }

private:
    // Shows the box over the paused view until it is ended; its result. The
    // view resumes afterwards.
    int RunModalLoop(CDialog& dialog);

    // False once the window has been closed.
    bool Dispatch(const SDL_Event& event);
    // The events of a modal loop; false when the window is to close.
    bool DispatchModal(const SDL_Event& event, std::vector<int>& deferredCommands);
    void OnWindowSize();
    void OnChangeViewpoint();
    void OnPauseDemo(bool paused);
    // A settings command over the scene, its dialog run by the modal loop.
    void OnSettingsCommand(void (*command)(SceneControls&, const RunDialog&));
    void OnVisitWebSite();

    // The menu bar, the status bar and any modal box over the drawn view.
    void DrawChrome();
    // True while one of its menus is open; the command of the item under the
    // pointer in hoveredCommand (0 for none).
    bool DrawMenuBar(bool enabled, int& hoveredCommand);
    void DrawModal(CDialog& dialog);
    // Whether AfterDraw will post the hook's command after the picture being
    // drawn.
    bool HookPostsAfterThisPicture() const;
    // Diagnostic hooks after each drawn picture, before it is shown.
    void AfterDraw();
    // The control map of the picture just shown.
    void AfterShow();
    void Destroy();

    SDL_Window* m_window = nullptr;
    int m_windowWidth = 0;
    int m_windowHeight = 0;
    CChildView m_view;
    CStatusBar m_statusBar;
    ImGuiLayer m_gui;
    MenuPromptTracker m_menuPrompt;
    InputRoute m_route;
    ViewSnapshot m_snapshot;
    CDialog* m_modal = nullptr;

    CommandMap m_commands;
    const CommandMap* m_applicationCommands = nullptr;

    DiagnosticHooks m_hooks;
    int m_presentedFrames = 0;
    ControlMapFile m_controlMap; // the HALVANE_CONTROL_MAP hook
};
