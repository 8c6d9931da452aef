#pragma once
// What the frames show, as the tour and the interactive mode set it and the
// frame renderer reads it: the mode, the caption and the fade over the view,
// the fly-through path's view, the fog's visibility, how far the terrain is
// drawn, the frame-rate read-out, and a request for fresh lighting maps that
// the next frame answers.
#include <Welkara/Matrix4.h>

#include <cstdint>
#include <cstdio>

struct ViewSettings {
    // Sets the caption; it fades in from the time given.
    void SetCaption(const char* text, std::uint32_t now)
    {
        std::snprintf(caption, sizeof caption, "%s", text);
        captionStartTime = now;
    }

    bool interactive = false; // the user's own view: no tour, no path
    char caption[256] = "";
    std::uint32_t captionStartTime = 0; // on the scene's clock
    double fadeAlpha = 0.0;             // opacity of the black full-screen quad
    bool followingPath = false;         // outside interactive mode the camera takes the path's view
    Welkara::Matrix4 pathMatrix;
    double visibility = 50000.0;          // fog visibility distance
    double terrainDrawDistance = 40000.0; // tiles beyond it are not drawn
    bool showFrameRate = true;
    bool relightRequested = false;
};
