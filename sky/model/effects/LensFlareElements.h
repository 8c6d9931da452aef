#pragma once
// The chain of quads a lens flare draws along the line from the sun's screen
// position through the screen centre.
#include <Welkara/Color.h>
#include <Welkara/WelkaraAllocator.h>

namespace Welkara {

struct LensFlareElement {
    // Texture slot of the next shine texture in turn.
    static constexpr int kNextShine = -1;

    float size;
    // 1 at the sun, 0 at the screen centre, negative beyond it.
    float position;
    Color color;
    // 0 to 5 the flare textures (only 0 with hexagonal flares), or kNextShine.
    int texture;
};

// The three shine elements at the sun when shine is on, then the flare
// elements: sixteen hexagons, or thirteen of the six flare textures.
WkVector<LensFlareElement> MakeLensFlareElements(bool shine, bool hexagonal);

} // namespace Welkara
