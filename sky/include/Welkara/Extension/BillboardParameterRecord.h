#pragma once
// Extension API (decks, sky models, effects, renderer back-ends); hosts include <Welkara/Welkara.h>.
// The per-draw record of the bindless multi-draw path, 384 bytes of floats,
// read by the instanced billboard program from "billboard_param_buffer".
// Matrices are stored column after column.

namespace Welkara {

struct BillboardParameterRecord {
    float modelView[16];
    float modelViewProj[16];
    float billboard[16];
    float basis[16];
    float flipTCoordsAndFogDensity[4];
    float fogColor[4];
    float billboardColor[4];
    float fade[4];
    // (output scale, 0, puffs blended by alpha ? 1 : 0, 0).
    float outputScale[4];
    float noSpin[4];
    // (slot of the texture in "textures_buffer", 0, 0, 0).
    float textureIndex[4];
    float zero[4];
};

static_assert(sizeof(BillboardParameterRecord) == 384, "the instanced program reads 384-byte records");

} // namespace Welkara
