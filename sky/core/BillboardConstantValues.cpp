/*
 * Copies the camera's matrices, the billboard's turn and the stream's fog, fade and spin
 * parameters into one record for a draw. It only reads its sources and changes no renderer state,
 * so the caller decides where the values go.
 */
#include "BillboardConstantValues.h"

#include <Welkara/Camera.h>
#include <Welkara/Extension/BillboardMatrixSource.h>
#include <Welkara/Extension/BillboardRenderingParameters.h>
#include <Welkara/Extension/Renderer.h>
#include <Welkara/ThreadCameraStreamData.h>

#include <cstring>

namespace Welkara {

namespace {

void Set4(float out[4], float x, float y, float z, float w)
{
    out[0] = x;
    out[1] = y;
    out[2] = z;
    out[3] = w;
}

} // namespace

BillboardConstantValues GatherBillboardConstants(ThreadCameraStreamData* stream, double fade, float outputScale,
                                                 bool useCameraBasis, unsigned nowMilliseconds, Camera* camera,
                                                 const BillboardMatrixSource* matrixSource,
                                                 bool spinOverrideDisabled)
{
    BillboardConstantValues values;
    const Matrix4 identity;
    if (camera) {
        // The byte count is that of the destination, so the camera's arrays have to hold sixteen
        // floats each.
        std::memcpy(values.modelView, camera->GetModelviewFloats(), sizeof values.modelView);
        std::memcpy(values.modelViewProj, camera->GetModelviewProjectionFloats(), sizeof values.modelViewProj);
    } else {
        identity.ToFloats(values.modelView);
        identity.ToFloats(values.modelViewProj);
    }
    (matrixSource ? matrixSource->Get() : identity).ToFloats(values.billboard);
    // A camera alone is not enough: with useCameraBasis off the basis is still the identity.
    if (camera && useCameraBasis)
        std::memcpy(values.basis, camera->GetBasisFloats(), sizeof values.basis);
    else
        identity.ToFloats(values.basis);

    const BillboardRenderingParameters& p = *stream->GetBillboardRenderingParameters();
    // Texture rows run downward on Direct3D and upward on OpenGL, hence the sign.
    const float flip = stream->GetRenderer()->IsDirect3D() ? -1.0f : 1.0f;
    Set4(values.flipTCoordsAndFogDensity, flip, static_cast<float>(p.GetFogDensity()), flip,
         p.GetFogEnabled() ? 1.0f : 0.0f);
    const Color& fog = p.GetFogColor();
    Set4(values.fogColor, fog.r, fog.g, fog.b, 1.0f);
    // Both times in single precision, as the program receives them.
    Set4(values.fade, static_cast<float>(fade), p.GetFogColorBoost(),
         static_cast<float>(p.GetFadeStartTime()) * 0.001f, static_cast<float>(nowMilliseconds) * 0.001f);
    // The coverage power is always 0 here and the blend 0 or 1, so the values of a cloud's card
    // have to come from elsewhere.
    Set4(values.outputScale, outputScale, 0.0f, p.GetPuffsBlendedByAlpha() ? 1.0f : 0.0f, 1.0f);
    // Either switch is enough to stop the spin: enabled on the stream but overridden for this draw
    // still gives a first component of 1.
    const bool spinning = p.GetSpinEnabled() && !spinOverrideDisabled;
    Set4(values.noSpin, spinning ? 0.0f : 1.0f, static_cast<float>(p.GetNoSpinTerm()), p.GetSpinParameter(),
         p.GetFlattening());
    return values;
}

} // namespace Welkara
