#pragma once
// The per-draw values of the billboard program's constants, gathered once
// for the plain program's setters and for the instanced program's parameter
// records. Matrices are row after row, as the constant setters take them.

namespace Welkara {

class BillboardMatrixSource;
class Camera;
class ThreadCameraStreamData;

struct BillboardConstantValues {
    float modelView[16];
    float modelViewProj[16];
    float billboard[16];
    float basis[16];
    // (f, fog density, f, fog on ? 1 : 0); f = -1 on Direct3D renderers.
    float flipTCoordsAndFogDensity[4];
    // (r, g, b, 1).
    float fogColor[4];
    // (fade, fog colour boost, fade start s, now s).
    float fade[4];
    // (output scale, card's coverage power, blend, 1): the power is 0 but for
    // a cloud's card (CloudImpostor); the blend is 0 for puffs premultiplied,
    // 1 for puffs blended by alpha, 2 for a cloud's card, whose colour is
    // premultiplied as the puffs' is.
    float outputScale[4];
    // (no spin ? 1 : 0, no-spin term, spin parameter, flattening).
    float noSpin[4];
};

// The values from the stream's billboard parameters, the camera and the
// matrix source; without a camera or matrix source their matrices are the
// identity. Spin counts as off when the stream disables it or when
// spinOverrideDisabled is set.
BillboardConstantValues GatherBillboardConstants(ThreadCameraStreamData* stream, double fade, float outputScale,
                                                 bool useCameraBasis, unsigned nowMilliseconds, Camera* camera,
                                                 const BillboardMatrixSource* matrixSource,
                                                 bool spinOverrideDisabled);

} // namespace Welkara
