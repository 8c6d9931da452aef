#pragma once
// The demo scene's frame, drawn once the tour's tick is done: the planar
// reflection pass, the camera, the sky's update, light and fog from the sky,
// terrain, models and water, the sky behind them, the sky's object pass, the
// cloud shadow, environment and height maps, and the overlay. Legacy
// fixed-function OpenGL on the thread that owns the context.
#include "CloudShadows.h"
#include "base/DemoClock.h"

#include <Marova/Matrix3.h>

class FramePassTimes;
class OverlayButtons;
class WorldSettings;
struct CameraPose;
struct SceneParts;
struct ViewSettings;

class FrameRenderer {
public:
    // Draws the parts with the view's settings from the scene's camera (which
    // a scene object carrying the camera moves); the cloud shadows drift
    // with the world's wind, on the clock that also times the caption's
    // fade-in.
    FrameRenderer(const SceneParts& parts, ViewSettings& view, CameraPose& camera, OverlayButtons& buttons,
        const WorldSettings& world, MillisecondClock now);
    FrameRenderer(const FrameRenderer&) = delete;
    FrameRenderer& operator=(const FrameRenderer&) = delete;

    // One frame into the back buffer.
    void Draw();

    // The frame's parts, in the order Draw takes them.
    void RenderReflections();
    // Modelview and projection for the frame; the matrices and the viewport
    // to both libraries.
    void SetupCamera();
    // OpenGL's light 0 and material from the sky; the light to the ocean.
    void UpdateLighting();
    // OpenGL's fog; the visibility to the sky and the ocean.
    void UpdateFog();
    // The four scene objects, each with its ambient light.
    void DrawModels(bool mirrored);
    // Cloud shadow map, environment map and the height map the ocean takes.
    void UpdateShadowsAndHeightMap();
    void DrawInfoBar();
    void DrawTitle();
    void DrawFade();

    // Times the frame's sky, ocean and object passes from the next frame on
    // (null stops it). Meant for benchmarks: it waits for the OpenGL work
    // around each pass.
    void SetPassTimes(FramePassTimes* times) { m_passTimes = times; }

private:
    // With the water's level surface where the sea is not drawn.
    void DrawTerrain(bool waterSurface);
    // Buttons, info bar, caption and fade over the view.
    void DrawOverlay();

    const SceneParts& m_parts;
    ViewSettings& m_view;
    CameraPose& m_camera;
    OverlayButtons& m_buttons;
    const WorldSettings& m_world;
    MillisecondClock m_now;
    FramePassTimes* m_passTimes = nullptr;

    Marova::Matrix3 m_reflectionTextureMatrix;
    CloudShadows m_shadows;
    // The frame's camera and fog, as the cloud shadows' ground takes them.
    double m_modelview[16] = {};
    double m_projection[16] = {};
    double m_fogDensity = 0.0;
};
