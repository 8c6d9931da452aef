/*
 * Holds the OpenGL view in an SDL window and draws a menu bar, a status bar and modal boxes around
 * and over it with ImGui. Run passes events to Dispatch, which sends them on as commands or to the
 * view. When the view paints, it calls back the hooks LoadFrame set: DrawChrome and AfterDraw once
 * the scene is rendered, AfterShow once it is on the screen. RunModalLoop replaces that loop while
 * a box is open and calls the same three itself. Menu clicks travel as posted events to OnCmdMsg.
 */
#include "CMainFrame.h"

#include "ui/CDialog.h"
#include "ui/ControlMap.h"
#include "base/SceneControls.h"
#include "base/CommandIds.h"
#include "view/FrameLayout.h"
#include "ImGuiPointer.h"
#include "MenuResource.h"
#include "base/PostedCommand.h"
#include "WebPage.h"

#include <HalvanePlatform/DebugOutput.h>

#include <GL/gl.h>

#include <imgui.h>

// The handlers hold this, so the frame must stay at its address. The settings entries differ only
// in the function they hand to OnSettingsCommand.
CMainFrame::CMainFrame()
{
    m_commands.Add(kIdChangeViewpoint, [this] { OnChangeViewpoint(); });
    m_commands.Add(kIdSetWind, [this] { OnSettingsCommand(RunWindCommand); });
    m_commands.Add(kIdSetTime, [this] { OnSettingsCommand(RunTimeCommand); });
    m_commands.Add(kIdSetLocation, [this] { OnSettingsCommand(RunLocationCommand); });
    m_commands.Add(kIdEditCumulus, [this] { OnSettingsCommand(RunCumulusCommand); });
    m_commands.Add(kIdEditStratus, [this] { OnSettingsCommand(RunStratusCommand); });
    m_commands.Add(kIdEditCirrus, [this] { OnSettingsCommand(RunCirrusCommand); });
    m_commands.Add(kIdVisitWebSite, [this] { OnVisitWebSite(); });
    m_commands.Add(kIdPauseDemo, [this] { OnPauseDemo(true); });
    m_commands.Add(kIdResumeDemo, [this] { OnPauseDemo(false); });
}

CMainFrame::~CMainFrame()
{
    // Also runs after a close that Dispatch has already handled, so Destroy has to work twice.
    Destroy();
}

// The steps build on each other: pixel format, window, view with its context, then the bars, which
// need that context. After a false return, whatever was made stays for Destroy.
bool CMainFrame::LoadFrame(int clientWidth, int clientHeight, bool maximised, const SceneSetup& setup,
    const DiagnosticHooks& hooks)
{
    m_hooks = hooks;
    m_controlMap.SetPath(m_hooks.controlMapPath);
    m_controlMap.Write(""); // no box is open yet
    CChildView::RequestPixelFormat();
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN;
    int width = clientWidth;
    // The caller gives the height of the view alone; the window's height is worked out from it. A
    // maximised window replaces both sizes below.
    int height = FrameLayout::WindowHeightForView(clientHeight);
    if (maximised) {
        // Window managers that honour the flag enlarge it; without one the
        // window starts at the display's usable size anyway.
        flags |= SDL_WINDOW_MAXIMIZED;
        SDL_Rect usable{0, 0, 1024, 768};
        SDL_GetDisplayUsableBounds(0, &usable);
        width = usable.w;
        height = usable.h;
    }
    m_window = SDL_CreateWindow(kTitle, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height, flags);
    if (!m_window) {
        Platform::ShowAlert("Halvane",
            std::string("Couldn't open a window with a suitable OpenGL pixel format: ") + SDL_GetError());
        return false;
    }
    // Points at a member, so Destroy clears it before the frame goes.
    g_statusBar = &m_statusBar;
    // The view's rectangle is derived from this size, so it is read before OnCreate.
    SDL_GL_GetDrawableSize(m_window, &m_windowWidth, &m_windowHeight);
    if (!m_view.OnCreate(m_window, FrameLayout::ViewRectangle(m_windowWidth, m_windowHeight), setup, hooks))
        return false;
    if (!m_gui.Start(m_window, m_view.Context())) {
        Platform::ShowAlert("Halvane", "Couldn't start drawing the menu and status bars.");
        return false;
    }
    // Set only now, so pictures drawn while the view was being created are not counted. The bars
    // are drawn before AfterDraw, which puts them in the screenshot.
    m_view.SetAfterRender([this] {
        DrawChrome();
        AfterDraw();
    });
    m_view.SetAfterShow([this] { AfterShow(); });
    return true;
}

void CMainFrame::Show()
{
    SDL_ShowWindow(m_window);
    SDL_RaiseWindow(m_window);
}

void CMainFrame::Run()
{
    for (;;) {
        SDL_Event event;
        // Events left over after a mouse button stay queued for the next turn, after the paint.
        if (m_view.NeedsPaint()) {
            // A mouse button ends the batch, as in a modal box: a click on a
            // menu and one on its item, queued up during a slow frame, act
            // where each was made.
            while (SDL_PollEvent(&event)) {
                if (!Dispatch(event))
                    return;
                if (ImGuiPointer::EndsBatch(event))
                    break;
            }
            m_view.OnPaint();
        } else if (SDL_WaitEvent(&event) && !Dispatch(event)) {
            return;
        }
    }
}

// Asks the view, then the frame, then the application, and stops at the first map that handles the
// command. The menu uses kQuery to learn whether there is one. The application's map may be null.
bool CMainFrame::OnCmdMsg(int id, CommandAction action)
{
    if (RouteToMap(m_view.Commands(), id, action) || RouteToMap(m_commands, id, action))
        return true;
    return m_applicationCommands && RouteToMap(*m_applicationCommands, id, action);
}

// Goes through the queue, so the caller finishes before the window is destroyed. If a box is open,
// RunModalLoop cancels it and posts the close again.
void CMainFrame::PostClose()
{
    SDL_Event event{};
    event.type = SDL_QUIT;
    SDL_PushEvent(&event);
}

bool CMainFrame::Dispatch(const SDL_Event& event)
{
    // ImGui gets every event, including those the tests below keep from the view.
    m_gui.ProcessEvent(event);
    // An id of 0 means the event is no posted command, so 0 cannot be used as one.
    if (int command = PostedCommandId(event)) {
        OnCmdMsg(command, CommandAction::kExecute);
        return true;
    }
    // Refreshed for each event, since the one before may have begun or ended a drag. The other
    // flags of m_route come from DrawChrome and RunModalLoop.
    m_route.viewDragging = m_view.IsDragging();
    switch (event.type) {
    case SDL_QUIT:
        Destroy();
        return false;
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED: OnWindowSize(); break;
        case SDL_WINDOWEVENT_EXPOSED: m_view.Invalidate(); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: m_view.OnSetFocus(); break;
        case SDL_WINDOWEVENT_FOCUS_LOST: m_view.OnKillFocus(); break;
        case SDL_WINDOWEVENT_CLOSE:
            Destroy();
            return false;
        default: break;
        }
        break;
    case SDL_KEYDOWN:
        if (m_route.ViewTakesKeyDown())
            m_view.OnKeyDown(event.key.keysym.sym);
        break;
    case SDL_KEYUP:
        if (m_route.ViewTakesKeyUp())
            m_view.OnKeyUp(event.key.keysym.sym);
        break;
    case SDL_MOUSEBUTTONDOWN:
        // The route is decided on the window's y; the view is given its own, converted by
        // FrameLayout.
        if (event.button.button == SDL_BUTTON_LEFT && m_route.ViewTakesPointer(m_windowHeight, event.button.y))
            m_view.OnLButtonDown(event.button.x, FrameLayout::ToViewY(event.button.y));
        break;
    case SDL_MOUSEBUTTONUP:
        if (event.button.button == SDL_BUTTON_LEFT && m_route.ViewTakesPointer(m_windowHeight, event.button.y))
            m_view.OnLButtonUp(event.button.x, FrameLayout::ToViewY(event.button.y));
        break;
    case SDL_MOUSEMOTION:
        if (m_route.ViewTakesPointer(m_windowHeight, event.motion.y))
            m_view.OnMouseMove(event.motion.x, FrameLayout::ToViewY(event.motion.y));
        break;
    default: break;
    }
    return true;
}

// Returns only when the box has closed. Until then this loop draws and swaps by itself, without
// the view's OnPaint.
int CMainFrame::RunModalLoop(CDialog& dialog)
{
    // The view pauses as when the frame is deactivated, with the scene as it
    // is now behind the box: the command that opens it may just have changed
    // the scene, and the window shows menus or buttons over the last picture.
    m_view.OnActivate(false);
    // The snapshot is taken straight after drawing, before a swap could leave the back buffer
    // undefined.
    m_view.DrawScene();
    m_snapshot.Take(m_view.Rectangle());
    dialog.Open();
    m_modal = &dialog;
    m_route.modalOpen = true;

    std::vector<int> deferredCommands;
    bool closing = false;
    while (dialog.IsOpen() && !closing) {
        SDL_Event event;
        // The timeout lets the box be redrawn about every 30 ms even when no input comes.
        if (SDL_WaitEventTimeout(&event, 30)) {
            // A mouse button ends the batch: clicks that queued up during a
            // slow frame (on a control, then on OK) act where each was made.
            do
                closing = !DispatchModal(event, deferredCommands);
            while (!closing && !ImGuiPointer::EndsBatch(event) && SDL_PollEvent(&event));
        }
        if (closing)
            break;
        // The same order as in a normal paint: bars, AfterDraw, swap, AfterShow. Frame counts and
        // screenshots therefore go on while a box is open.
        glClear(GL_COLOR_BUFFER_BIT);
        DrawChrome();
        AfterDraw();
        SDL_GL_SwapWindow(m_window);
        AfterShow();
    }
    // Closing the window counts as Cancel, so the caller gets a result as from the button.
    if (closing)
        dialog.EndDialog(CDialog::kIdCancel);

    m_modal = nullptr;
    m_route.modalOpen = false;
    // Commands posted meanwhile, and the close, are handled after the box.
    for (int command : deferredCommands)
        PostFrameCommand(command);
    // Queued behind the deferred commands, so those are handled before the frame closes.
    if (closing)
        PostClose();
    m_view.OnActivate(true);
    return dialog.Result();
}

// False means the window is to close. Keys and the mouse reach ImGui alone, and commands are put
// aside so that none runs underneath the box.
bool CMainFrame::DispatchModal(const SDL_Event& event, std::vector<int>& deferredCommands)
{
    m_gui.ProcessEvent(event);
    if (int command = PostedCommandId(event)) {
        deferredCommands.push_back(command);
        return true;
    }
    if (event.type == SDL_QUIT)
        return false;
    if (event.type == SDL_WINDOWEVENT) {
        if (event.window.event == SDL_WINDOWEVENT_CLOSE)
            return false;
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            OnWindowSize();
    }
    return true;
}

void CMainFrame::OnWindowSize()
{
    SDL_GL_GetDrawableSize(m_window, &m_windowWidth, &m_windowHeight);
    m_view.OnSize(FrameLayout::ViewRectangle(m_windowWidth, m_windowHeight));
}

void CMainFrame::OnChangeViewpoint()
{
    // The view may have no scene controls to offer; the command then does nothing.
    if (SceneControls* scene = m_view.Controls())
        scene->SetInteractiveMode(true);
}

void CMainFrame::OnPauseDemo(bool paused)
{
    if (SceneControls* scene = m_view.Controls())
        scene->SetPaused(paused);
}

// The command is a plain function that gets the scene and the means to run its dialog, so one
// handler serves all the settings boxes.
void CMainFrame::OnSettingsCommand(void (*command)(SceneControls&, const RunDialog&))
{
    if (SceneControls* scene = m_view.Controls())
        command(*scene, DialogRunner());
}

void CMainFrame::OnVisitWebSite()
{
    // Like a failed launch, a missing address is not reported.
    OpenWithDesktop(WebSiteAddress());
}

void CMainFrame::DrawChrome()
{
    // Without a started GUI there is no ImGui frame to begin, so the picture stays bare.
    if (!m_gui.Started())
        return;
    m_statusBar.UpdateIndicators(SDL_GetModState());
    m_gui.BeginFrame();
    // The scene is not rendered while a box is open; the picture RunModalLoop took stands in for
    // it.
    if (m_modal)
        m_snapshot.Draw(static_cast<float>(m_windowHeight));
    int hoveredCommand = 0;
    // The menus are disabled behind a box. Dispatch goes by the menuOpen of the picture last
    // drawn, which is the one the user clicked on.
    m_route.menuOpen = DrawMenuBar(m_modal == nullptr, hoveredCommand);
    m_menuPrompt.Update(m_route.menuOpen, hoveredCommand, m_statusBar);
    m_statusBar.Draw(static_cast<float>(m_windowWidth), static_cast<float>(m_windowHeight));
    // Begun for each picture, with a box or without, before DrawModal names the boxes it shows.
    // AfterShow writes the result.
    ControlMap::BeginPicture();
    if (m_modal)
        DrawModal(*m_modal);
    m_gui.EndFrame();
}

bool CMainFrame::DrawMenuBar(bool enabled, int& hoveredCommand)
{
    bool open = false;
    // EndMainMenuBar may be called only when this returned true.
    if (!ImGui::BeginMainMenuBar())
        return false;
    for (const MenuPopup& popup : MainMenu()) {
        // False for a closed popup, so only the items of an open one are queried.
        if (!ImGui::BeginMenu(popup.label.c_str(), enabled))
            continue;
        open = true;
        for (const MenuItem& item : popup.items) {
            // The framework's rule: a command no target handles is greyed.
            const bool handled = OnCmdMsg(item.command, CommandAction::kQuery);
            // Posted rather than run: this is the middle of an ImGui frame, and a command that
            // opens a box would begin another one inside it.
            if (ImGui::MenuItem(item.label.c_str(), nullptr, false, handled))
                PostFrameCommand(item.command);
            // Greyed items count too, so that their prompt still shows.
            if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
                hoveredCommand = item.command;
        }
        ImGui::EndMenu();
    }
    ImGui::EndMainMenuBar();
    return open;
}

// Draws the box and, over it, its message if it has one, then applies Enter and Escape to
// whichever was in front. The caption doubles as the ImGui popup's id, so opening and beginning
// must use the same one.
void CMainFrame::DrawModal(CDialog& dialog)
{
    const char* caption = dialog.Caption();
    if (!ImGui::IsPopupOpen(caption))
        ImGui::OpenPopup(caption);
    const ImVec2 centre(m_windowWidth * 0.5f, m_windowHeight * 0.5f);
    const ImGuiWindowFlags flags = ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings;
    // Centred only as it appears, so the user can move it afterwards.
    ImGui::SetNextWindowPos(centre, ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
    // Framed controls: on the light box, empty radios, check boxes and
    // slider tracks would not show otherwise.
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 1.0f);
    // EndPopup belongs to a true result only, but the style variable has to be popped on both ways
    // out.
    if (!ImGui::BeginPopupModal(caption, nullptr, flags)) {
        ImGui::PopStyleVar();
        return;
    }
    ControlMap::SetBox(caption);
    // Without key repeat: a key that is held down counts once, so the Enter that brings up a
    // message does not dismiss it in the next picture.
    const bool enter = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false) ||
                       ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter), false);
    const bool escape = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false);
    // Noted before the contents are drawn, because they may raise or clear a message. The keys go
    // by what was on the screen when they were pressed.
    const bool messageShown = dialog.HasMessage();
    dialog.DrawContents();
    // The box's own message box over it takes Enter and Escape while it shows.
    if (dialog.HasMessage()) {
        if (!ImGui::IsPopupOpen(CDialog::kMessageCaption))
            ImGui::OpenPopup(CDialog::kMessageCaption);
        ImGui::SetNextWindowPos(centre, ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
        if (ImGui::BeginPopupModal(CDialog::kMessageCaption, nullptr, flags)) {
            ControlMap::SetBox(CDialog::kMessageCaption);
            dialog.DrawMessage();
            // A message raised just now by the contents is left standing: messageShown is still
            // false, so the same key press cannot remove it unread.
            if (messageShown && (enter || escape))
                dialog.DismissMessage();
            if (!dialog.HasMessage())
                ImGui::CloseCurrentPopup();
            ImGui::EndPopup();
        }
    } else if (dialog.IsOpen() && !messageShown && escape) {
        // Reached only if the contents did not close the dialog themselves, so one picture does
        // not end it twice. Escape wins if both keys come together.
        dialog.OnCancel();
    } else if (dialog.IsOpen() && !messageShown && enter) {
        dialog.OnOK();
    }
    // A button or a key may have closed the dialog above; the ImGui popup has to follow, inside
    // its own Begin and End.
    if (!dialog.IsOpen())
        ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
    ImGui::PopStyleVar();
}

// Asked before AfterDraw raises the count, hence the + 1: with postCommandFrame 1 it is true while
// the count is still 0. A command of 0 means none.
bool CMainFrame::HookPostsAfterThisPicture() const
{
    return m_hooks.postCommand != 0 && m_presentedFrames + 1 == m_hooks.postCommandFrame;
}

void CMainFrame::AfterDraw()
{
    const bool post = HookPostsAfterThisPicture();
    ++m_presentedFrames;
    std::string why;
    // The count already includes this picture and is compared for equality, so the file is saved
    // once. SaveBackBuffer stands last in the condition and runs only on that frame with a path
    // set.
    if (m_presentedFrames == m_hooks.screenshotFrame && !m_hooks.screenshotPath.empty() &&
        !SaveBackBuffer(m_hooks.screenshotPath, m_windowWidth, m_windowHeight, &why))
        Platform::DebugOutput("Halvane: couldn't save the screenshot (HALVANE_SCREENSHOT) to " +
            m_hooks.screenshotPath + ": " + why + "\n");
    if (post)
        PostFrameCommand(m_hooks.postCommand);
}

void CMainFrame::AfterShow()
{
    // Not before: the driver may draw the picture only as it is shown, and
    // a box listed as gone must be gone from the window.
    m_controlMap.Write(ControlMap::Text());
}

// Takes down what LoadFrame built, in an order that keeps the context until its users are gone and
// the window until the view is gone.
void CMainFrame::Destroy()
{
    if (g_statusBar == &m_statusBar)
        g_statusBar = nullptr;
    // The snapshot and the GUI release OpenGL objects, so the context must be current and still
    // exist. If the window never opened there is nothing to release.
    if (m_gui.Started() || m_view.Context()) {
        m_view.MakeCurrent();
        m_snapshot.Release();
        m_gui.Stop();
    }
    m_view.OnDestroy();
    if (m_window)
        SDL_DestroyWindow(m_window);
    // A second call finds null here and does not destroy the window again.
    m_window = nullptr;
}
