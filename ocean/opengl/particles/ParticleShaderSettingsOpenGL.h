#pragma once
// What a particle program container and its shared vertex buffer are built
// for: the owner's (wake manager's or crest spray's) environment, user
// shaders and system layout. Held by the owner, read by its containers.
#include <Marova/UserShaderList.h>

#include <cstdint>

namespace Marova {

class Environment;

struct ParticleShaderSettings {
    Environment* environment = nullptr;
    UserShaderList userShaders;
    std::int32_t systemCount = 0;
    std::int32_t particlesPerSystem = 0;
    std::int32_t verticesPerParticle = 6; // 1 with point sprites
    std::uint8_t batched = 0;             // one indirect multi-draw for all live systems
};

// Point sprites with "spray-force-point-sprites", or with
// "spray-use-point-sprites" when the driver's point size limit is above 256;
// otherwise particles are six-vertex quads.
bool UsePointSprites(const Environment* environment);
int GetVerticesPerParticle(const Environment* environment);

} // namespace Marova
