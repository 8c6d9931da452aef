#pragma once
// What the OpenGL view draws. The view creates one scene once its OpenGL
// context is current, calls Render for every frame (and swaps the buffers
// afterwards), turns keys and the mouse into the calls below, and deletes the
// scene while the context is still current.
#include "DeckChoice.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class SceneControls;

struct SceneSetup {
    int width = 0;                   // the view's client size when the scene is made
    int height = 0;
    std::string skyResourceFolder;   // absolute, ending in '/'
    std::string oceanResourceFolder; // absolute, ending in '/'
    DeckChoice decks;                // the cloud decks the scene makes
    bool interactive = false;        // start in interactive mode instead of the tour
    // Told the share of the start done, 0 to 1, as it goes on.
    std::function<void(double)> progress;
    // The scene's millisecond clock; empty: real time. On a clock of its own,
    // for pictures that repeat, the sea's transforms are not chosen by
    // timing them on the machine (ConfigureDemoOcean).
    std::function<std::uint32_t()> clock;
};

// The scene camera the view's arrow keys move and its mouse drag turns.
struct CameraPose {
    double x = 0.0, y = 0.0, z = 0.0;
    double yaw = 0.0;   // degrees about the vertical axis
    double pitch = 0.0; // degrees about the horizontal axis
};

class Scene {
public:
    virtual ~Scene() = default;

    // Starts everything the scene draws. False means start-up failed fatally:
    // the scene has shown its message and the program ends with a failure.
    virtual bool SetUp(const SceneSetup& setup) = 0;

    // One frame into the back buffer; false when the scene drew nothing this
    // time (the view then shows nothing new).
    virtual bool Render() = 0;

    // The client area changed (height above 0); the view has already set the
    // viewport and a default projection.
    virtual void Resize(int width, int height) {}

    const CameraPose& Camera() const { return m_camera; }
    void SetCamera(const CameraPose& pose) { m_camera = pose; }

    // Interactive mode lets the user fly freely; the view then keeps the camera
    // inside the world with ClampCamera when its clamp is on.
    virtual bool IsInteractive() const { return false; }
    virtual void ClampCamera(double& x, double& y, double& z) const {}

    // Keys the view handles itself before handing every released key to
    // OnKeyUp. A scene without a sky ignores the two adjustments.
    virtual void AdjustGamma(double delta) {}
    virtual void AdjustTurbidity(double delta) {}
    // Virtual-key codes: 'A'..'Z', '0'..'9', VK_LEFT 0x25 to VK_DOWN 0x28.
    virtual void OnKeyUp(int virtualKey) {}

    // Pointer positions with y measured upwards from the bottom of the view.
    virtual void OnMouseDown(int x, int y) {}
    virtual void OnMouseMove(int x, int y) {}
    virtual void OnMouseUp(int x, int y) {}

    // The window got the focus back: lighting may be stale.
    virtual void ForceRelight() {}

    // The settings the frame's commands change; null for a scene without them.
    virtual SceneControls* Controls() { return nullptr; }

protected:
    CameraPose m_camera;
};

// The scene the program shows.
std::unique_ptr<Scene> CreateScene();
