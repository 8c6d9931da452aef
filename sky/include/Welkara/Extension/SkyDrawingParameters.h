#pragma once
// Extension API (decks, sky models, effects, renderer back-ends); hosts include <Welkara/Welkara.h>.
// What one sky draw covers; filled on the stack by the sky pass.
namespace Welkara {

struct SkyDrawingParameters {
    int drawingDisabled = 0;          // 0 draws
    double skyBoxSize = 0.0;          // 0 or less keeps the sky's own size
    bool fog = false;
    bool darkSky = false;             // black, without glare, moon or stars
    bool drawStars = true;
    bool clearDepth = true;           // false: drawn at the far depth, behind everything
    bool drawSunAndMoon = true;
    double skyBoxOffsetAngle = 0.0;   // radians
    bool drawSkyBox = true;
    float lightPollution = 0.0f;
    float outputScale = 1.0f;
    bool geocentric = false;
};

} // namespace Welkara
