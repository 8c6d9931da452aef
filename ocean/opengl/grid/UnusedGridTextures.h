#pragma once
// The sea textures a grid draw cannot show. A rasterizer on the host runs
// every texture lookup of the sea's fragment shader, also those whose result
// the draw weighs by zero: the propeller-wash texture with no wash in view,
// the hull-wake texture with no Kelvin wake in view, the breaker texture
// where no breaker can rise (no breaking waves, no height map, no surge depth
// or no amplitude). For such a draw another texture can stand on their units:
// the grid's single texel, read unfiltered, costs a fraction of a filtered
// read of the real texture.
#include "opengl/base/OpenGLHeaders.h"

namespace Marova {

class Camera;
class Environment;
class Stream;
class WakeManager;
struct SeaFrame;

struct UnusedGridTextures {
    bool wash = false;
    bool hullWake = false;
    bool breaker = false;
    // No disturbance in view at all: the wakes' displacement texture goes
    // unused with the rest of their terms.
    bool wakes = false;
};

// From the wake manager's disturbances in the camera's view (none without a
// manager; without a camera the wakes' textures count as used) and the
// breakers' settings and the frame's height map, which they break on;
// breakingWaves: the grid's programs draw breakers.
UnusedGridTextures FindUnusedGridTextures(WakeManager* wakes, Camera* camera, const Environment& environment,
                                          const SeaFrame& frame, bool breakingWaves);

// Binds texture as a 2-D texture on the units of the unused ones; the host's
// active unit changes.
void BindOverUnusedGridTextures(const UnusedGridTextures& unused, GLuint texture, Stream* stream);

} // namespace Marova
