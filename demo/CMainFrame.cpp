/*
 * Opens one SDL window filled by the OpenGL view and feeds it events until the window closes.
 * LoadFrame has to succeed before Show and Run, which use the window it made. Run hands each event
 * to Dispatch, whose false result ends the loop after Destroy has taken down the view and the
 * window.
 */
#include "CMainFrame.h"

#include <Platform/DebugOutput.h>

CMainFrame::~CMainFrame()
{
    // Runs again after a normal close, when m_window is already null; the view's OnDestroy must
    // therefore bear a second call.
    Destroy();
}

bool CMainFrame::LoadFrame(int clientWidth, int clientHeight, bool maximised, const SceneSetup& setup,
    const DiagnosticHooks& hooks)
{
    // SDL reads the OpenGL attributes when it creates the window, so they have to be set before
    // that.
    CChildView::RequestPixelFormat();
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN;
    int width = clientWidth;
    int height = clientHeight;
    if (maximised) {
        // Window managers that honour the flag enlarge it; without one the
        // window starts at the display's usable size anyway.
        flags |= SDL_WINDOW_MAXIMIZED;
        // The result of the query is not checked; 1024 x 768 is the size used when it fails.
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
    return m_view.OnCreate(m_window, setup, hooks);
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
        // With a paint due, the queue is emptied without blocking and then one picture is drawn;
        // otherwise the loop sleeps until an event comes.
        if (m_view.NeedsPaint()) {
            while (SDL_PollEvent(&event))
                if (!Dispatch(event))
                    return;
            m_view.OnPaint();
        } else if (SDL_WaitEvent(&event) && !Dispatch(event)) {
            return;
        }
    }
}

bool CMainFrame::Dispatch(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_QUIT:
        Destroy();
        return false;
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED: {
            int width = 0, height = 0;
            // OpenGL needs the size in pixels, which can differ from the window coordinates the
            // event carries.
            SDL_GL_GetDrawableSize(m_window, &width, &height);
            m_view.OnSize(width, height);
            break;
        }
        case SDL_WINDOWEVENT_EXPOSED: m_view.Invalidate(); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: m_view.OnSetFocus(); break;
        case SDL_WINDOWEVENT_FOCUS_LOST: m_view.OnKillFocus(); break;
        case SDL_WINDOWEVENT_CLOSE:
            Destroy();
            return false;
        default: break;
        }
        break;
    case SDL_KEYDOWN: m_view.OnKeyDown(event.key.keysym.sym); break;
    case SDL_KEYUP: m_view.OnKeyUp(event.key.keysym.sym); break;
    case SDL_MOUSEBUTTONDOWN:
        if (event.button.button == SDL_BUTTON_LEFT)
            m_view.OnLButtonDown(event.button.x, event.button.y);
        break;
    case SDL_MOUSEBUTTONUP:
        if (event.button.button == SDL_BUTTON_LEFT)
            m_view.OnLButtonUp(event.button.x, event.button.y);
        break;
    case SDL_MOUSEMOTION: m_view.OnMouseMove(event.motion.x, event.motion.y); break;
    default: break;
    }
    return true;
}

void CMainFrame::Destroy()
{
    // The view goes first, while the window it was created on still exists.
    m_view.OnDestroy();
    if (m_window)
        SDL_DestroyWindow(m_window);
    m_window = nullptr;
}
