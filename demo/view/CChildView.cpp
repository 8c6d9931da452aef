/*
 * Owns the GL context and the scene, and turns window events into scene calls and camera moves.
 * OnCreate makes the context, applies the size and starts the scene; after that each OnPaint moves
 * the camera, renders and swaps. Arrow keys only set flags that MoveCamera reads at the next
 * paint, while a mouse drag turns the camera at once. Losing focus clears those flags and pauses
 * the chain of paints until focus returns.
 */
#include "CChildView.h"

#include "CameraFlight.h"
#include "VirtualKey.h"

#include <HalvanePlatform/DebugOutput.h>

#include <GL/gl.h>
#include <GL/glu.h>

#include <string>

CChildView::~CChildView()
{
    OnDestroy();
}

void CChildView::RequestPixelFormat()
{
    // SDL uses these attributes when it creates the window and the context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BUFFER_SIZE, 32);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_ACCUM_RED_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_ACCUM_GREEN_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_ACCUM_BLUE_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_ACCUM_ALPHA_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // The compatibility profile keeps the fixed-function calls, such as glMatrixMode, that the
    // drawing relies on.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
}

bool CChildView::OnCreate(SDL_Window* window, const ViewRect& rect, SceneSetup setup, const DiagnosticHooks& hooks)
{
    m_window = window;
    m_hooks = hooks;
    // Everything after this draws through the context, so failing to make or
    // bind it ends start-up here.
    m_context = SDL_GL_CreateContext(window);
    if (!m_context || SDL_GL_MakeCurrent(window, m_context) != 0) {
        Platform::ShowAlert("Halvane", std::string("Couldn't create the OpenGL context: ") + SDL_GetError());
        return false;
    }
    setup.width = rect.width;
    setup.height = rect.height;
    if (m_hooks.frameClockMs > 0) {
        // With a fixed step the scene's time comes from this counter instead of a running clock:
        // at 20 ms, ten renders advance it by 200 however long they take. The lambda holds this
        // view's address, so the view must outlive the scene's use of it.
        m_frameClock = Platform::MillisecondTicks();
        setup.clock = [this] { return m_frameClock; };
    }
    // There is no scene yet, so this sets the projection and m_rect, and StartScene passes the
    // size on.
    OnSize(rect);
    return StartScene(CreateScene(), setup);
}

bool CChildView::StartScene(std::unique_ptr<Scene> scene, const SceneSetup& setup)
{
    m_scene = std::move(scene);
    if (!m_scene->SetUp(setup))
        return false;
    // The scene may have been made before the first size was known.
    if (m_rect.height > 0)
        m_scene->Resize(m_rect.width, m_rect.height);
    return true;
}

void CChildView::MakeCurrent()
{
    if (m_context)
        SDL_GL_MakeCurrent(m_window, m_context);
}

void CChildView::OnDestroy()
{
    if (m_context) {
        // The scene is destroyed while its context is current, so that its GL objects can still be
        // deleted. Clearing m_context lets the destructor call this again after an explicit call.
        SDL_GL_MakeCurrent(m_window, m_context);
        m_scene.reset();
        SDL_GL_MakeCurrent(m_window, nullptr);
        SDL_GL_DeleteContext(m_context);
        m_context = nullptr;
    }
    m_scene.reset();
}

void CChildView::OnSize(const ViewRect& rect)
{
    // A height of zero would divide by zero in the aspect ratio, so the last usable size stays in
    // force.
    if (rect.height <= 0)
        return;
    m_rect = rect;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(30.0, static_cast<double>(rect.width) / rect.height, 2.0, 100000.0);
    // The scene and both libraries take their viewport from here.
    glViewport(rect.x, rect.y, rect.width, rect.height);
    glMatrixMode(GL_MODELVIEW);
    if (m_scene)
        m_scene->Resize(rect.width, rect.height);
    Invalidate();
}

void CChildView::OnPaint()
{
    // Skips a paint started from inside this one, for example by a callback.
    if (!m_painting) {
        m_painting = true;
        MoveCamera();
        // A scene that drew nothing leaves the last picture on the screen.
        if (!m_scene || RenderScene()) {
            ++m_drawnFrames;
            if (m_afterRender)
                m_afterRender();
            // The count already includes this picture, so a limit of 1 acts on the first one,
            // before it is swapped in. A limit of 0 turns this off.
            if (m_hooks.crashAfterFrames > 0 && m_drawnFrames >= m_hooks.crashAfterFrames)
                CrashOnPurpose();
            SDL_GL_SwapWindow(m_window);
            if (m_afterShow)
                m_afterShow();
        }
        m_painting = false;
    }
    // Each paint asks for the next one unless the view is paused.
    m_invalid = !m_paused;
}

void CChildView::DrawScene()
{
    // A frame in which the scene drew nothing is followed by one that draws.
    for (int tries = 0; m_scene && tries < 3 && !RenderScene(); ++tries) {
    }
}

bool CChildView::RenderScene()
{
    // Advances even when the scene then draws nothing, so every retry in DrawScene sees a later
    // time.
    m_frameClock += m_hooks.frameClockMs;
    return m_scene->Render();
}

void CChildView::MoveCamera()
{
    if (!m_scene)
        return;
    // The previous frame's modelview holds the camera's axes.
    GLdouble modelview[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);

    // Unsigned difference: right across the tick counter's wrap.
    std::uint32_t now = m_motionClock();
    // Without an earlier time the step is 0. Across the wrap, 4294967290 followed by 10 gives 16.
    std::uint32_t elapsed = m_lastMotionTime ? now - *m_lastMotionTime : 0;
    m_lastMotionTime = now;
    // Milliseconds to seconds: 250 ms covers a quarter of kFlightSpeed.
    const double distance = elapsed / 1000.0 * kFlightSpeed;
    FlyCamera(*m_scene, modelview, {m_left, m_right, m_forward, m_back}, distance, m_terrainClamp);
}

void CChildView::OnKeyDown(SDL_Keycode key)
{
    switch (VirtualKeyFromSdl(key)) {
    case kVirtualKeyLeft: m_left = true; break;
    case kVirtualKeyUp: m_forward = true; break;
    case kVirtualKeyRight: m_right = true; break;
    case kVirtualKeyDown: m_back = true; break;
    default: break;
    }
}

void CChildView::OnKeyUp(SDL_Keycode key)
{
    int virtualKey = VirtualKeyFromSdl(key);
    switch (virtualKey) {
    case kVirtualKeyLeft: m_left = false; break;
    case kVirtualKeyUp: m_forward = false; break;
    case kVirtualKeyRight: m_right = false; break;
    case kVirtualKeyDown: m_back = false; break;
    // The letter commands act on release, so holding a key down does not repeat them.
    case 'C': m_terrainClamp = !m_terrainClamp; break;
    case 'G': if (m_scene) m_scene->AdjustGamma(0.05); break;
    case 'H': if (m_scene) m_scene->AdjustGamma(-0.05); break;
    case 'T': if (m_scene) m_scene->AdjustTurbidity(0.05); break;
    case 'Y': if (m_scene) m_scene->AdjustTurbidity(-0.05); break;
    default: break;
    }
    // The scene also gets the keys handled above; 0 means the key has no virtual key.
    if (m_scene && virtualKey != 0)
        m_scene->OnKeyUp(virtualKey);
}

void CChildView::OnLButtonDown(int x, int y)
{
    if (!m_scene)
        return;
    // Mouse y runs downwards but the scene counts upwards: 100 in a view 600 high becomes 500.
    m_scene->OnMouseDown(x, m_rect.height - y);
    // The look-around drag starts whatever the overlay buttons did.
    m_dragStartX = x;
    m_dragStartY = y;
    // Moves are measured from this starting pose, so rounding or missed events do not add up.
    m_dragStartYaw = m_scene->Camera().yaw;
    m_dragStartPitch = m_scene->Camera().pitch;
    m_yawDrag = true;
    m_pitchDrag = true;
    // Capture keeps moves and the release coming when the pointer leaves the window.
    SDL_CaptureMouse(SDL_TRUE);
}

void CChildView::OnMouseMove(int x, int y)
{
    if (!m_scene)
        return;
    m_scene->OnMouseMove(x, m_rect.height - y);
    CameraPose pose = m_scene->Camera();
    // One pixel is one unit of yaw: dragging from 100 to 130 adds 30 to the starting yaw.
    if (m_yawDrag)
        pose.yaw = m_dragStartYaw + (x - m_dragStartX);
    if (m_pitchDrag)
        pose.pitch = m_dragStartPitch + (y - m_dragStartY);
    m_scene->SetCamera(pose);
}

void CChildView::OnLButtonUp(int x, int y)
{
    if (m_scene)
        m_scene->OnMouseUp(x, m_rect.height - y);
    m_yawDrag = false;
    m_pitchDrag = false;
    SDL_CaptureMouse(SDL_FALSE);
}

void CChildView::ClearMotion()
{
    m_left = m_right = m_forward = m_back = false;
}

void CChildView::OnKillFocus()
{
    // The release of a held arrow may go to another window, which would leave its flag set.
    ClearMotion();
    m_paused = true;
}

void CChildView::OnSetFocus()
{
    // An arrow still held on coming back is pressed again now; timing its
    // first step from before the pause would make the camera jump.
    if (m_paused)
        m_lastMotionTime.reset();
    m_paused = false;
    if (m_scene)
        m_scene->ForceRelight();
    // The pause ended the chain of paints, so one has to be requested to start it again.
    Invalidate();
}

void CChildView::OnActivate(bool active)
{
    if (active)
        OnSetFocus();
    else
        OnKillFocus();
}
