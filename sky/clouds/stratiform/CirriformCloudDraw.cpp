// Drawing a cirrus or cirrocumulus sheet: around the camera for a wrapping
// deck, in place for the others, lit and fogged by the cirrus program.
#include "CirriformCloud.h"

#include "CirrusShader.h"
#include "clouds/LocalFrame.h"
#include "core/BlendFactorCodes.h"
#include "core/ShaderConstantWriter.h"

#include <Welkara/Camera.h>
#include <Welkara/Extension/CloudDeck.h>
#include <Welkara/Extension/BillboardRenderingParameters.h>
#include <Welkara/Extension/CloudLayerTcsUserData.h>
#include <Welkara/Extension/CrepuscularRays.h>
#include <Welkara/Extension/IndexBuffer.h>
#include <Welkara/Extension/Renderer.h>
#include <Welkara/Extension/ScopedConstantPrep.h>
#include <Welkara/Extension/ShadowMap.h>
#include <Welkara/Extension/VertexBuffer.h>
#include <Welkara/Extension/ViewPositionSource.h>
#include <Welkara/FrameContext.h>
#include <Welkara/ThreadCameraStreamData.h>

#include <cmath>

namespace Welkara {

namespace {

// The offset sits in the last column, so in a product of these matrices the rightmost one acts
// first on a vertex.
Matrix4 Translation(const Vector3& t)
{
    return Matrix4(1.0, 0.0, 0.0, t.x, 0.0, 1.0, 0.0, t.y, 0.0, 0.0, 1.0, t.z, 0.0, 0.0, 0.0, 1.0);
}

// The matrix is taken by value, so the caller's copy keeps its translation.
Matrix4 WithoutTranslation(Matrix4 m)
{
    m.elem[0][3] = m.elem[1][3] = m.elem[2][3] = 0.0;
    return m;
}

} // namespace

void CirriformCloud::Draw(const FrameContext* context, Camera* camera, Camera* camera2, BillboardMatrixSource*,
                          ViewPositionSource* viewSource, bool passFlag, ThreadCameraStreamData* s)
{
    // Too thin to block the sun or to cast a shadow.
    if (context) {
        CrepuscularRays* rays = s->GetCrepuscularRays();
        ShadowMap* shadowMap = s->GetShadowMap();
        if ((rays && rays->IsDrawingOccluders()) || (shadowMap && shadowMap->IsRendering())) return;
    }
    CloudLayerTcsUserData* data = layer->FindStreamData(s);
    if (!data || !vertexBuffer || !indexBuffer) return;

    // Seen from inside the slab there is no sheet, only its fog.
    const bool wraps = layer->GetWrapAroundCamera();
    const Vector3 c = LocalCameraPosition(camera);
    const double base = layer->GetWorkingBaseAltitude();
    const double top = base + layer->GetThickness();
    // For a wrapping deck the centre is the camera itself, so the horizontal test below passes and
    // height alone decides. A deck in place gets its own centre here.
    double cx = c.x, cz = c.z;
    if (!wraps) layer->GetLayerPosition(&cx, &cz, s);
    const double halfLength = layer->GetBaseLength() * 0.5, halfWidth = layer->GetBaseWidth() * 0.5;
    const bool inside = c.x > cx - halfLength && c.x < cx + halfLength && c.z > cz - halfWidth && c.z < cz + halfWidth;
    // Both bounds are strict: a camera exactly at the base or the top still sees the sheet. It
    // also means that past this point a camera over or under the sheet is never between the two.
    if (inside && c.y > base && c.y < top) return;

    Renderer* renderer = s->GetRenderer();
    BillboardRenderingParameters* billboards = s->GetBillboardRenderingParameters();
    // Fog that is already on keeps its settings; fog turned on here is turned off again at the
    // end.
    const bool fogWasOff = !renderer->IsFogEnabled();
    if (fogWasOff) {
        const float rgba[4] = {fogColor.r, fogColor.g, fogColor.b, fogColor.a};
        renderer->EnableFog(true);
        renderer->ConfigureFog(billboards->GetFogDensity(), 1.0, 100000.0, rgba);
    }
    renderer->EnableBlending(kBlendSourceAlpha, kBlendOneMinusSourceAlpha, false);
    renderer->EnableDepthReads(true);
    // Depth is tested but not written, so nearer things hide the sheet while the transparent sheet
    // does not block what is drawn after it.
    renderer->EnableDepthWrites(false);
    renderer->EnableTexture2D(true);
    renderer->EnableLighting(false);
    // The sheet is seen from below and from above, so both sides must draw.
    renderer->EnableBackfaceCulling(false);

    Camera view(*camera2, true, false);
    double offsetU = 0.0, offsetV = 0.0;
    if (wraps) {
        // The sheet stays centred under (or over) the camera.
        const double height = c.y >= top ? top : base;
        // With a base of 8000 and a top of 8500, a camera at 1000 lifts the sheet by 7000, and one
        // at 10000 lowers it by 1500.
        const Matrix4 lift = Translation(layer->GetFrameUp(data) * (height - c.y));
        // Read from the right: the grid's local axes turn into world axes, the sheet moves up or
        // down, then the camera's rotation applies. With the translation cleared, the camera's
        // horizontal position drops out and the sheet travels with it.
        view.SetModelview(WithoutTranslation(camera2->GetModelview()) * lift * camera->GetInverseBasis4x4());
        if (animate && layer->fadeEdges && passFlag && viewSource) {
            Vector3 eye;
            viewSource->Get(&eye);
            const Vector3 v = ToLocal(camera->GetBasis3x3(), eye);
            // The sheet moves with the camera, so the texture slides instead. Only the fraction of
            // a tile is kept, with its sign: for a length of 100000, 250000 gives 0.5 and -30000
            // gives -0.3. The other axis is negated because the texture coordinate grows as z
            // falls.
            offsetU = std::fmod(v.x / layer->GetBaseLength(), 1.0);
            offsetV = std::fmod(-v.z / layer->GetBaseWidth(), 1.0);
        }
    } else {
        Vector3 position = worldPosition;
        // From above, the sheet stands at the top of the slab rather than at its base, as in the
        // wrapping case.
        if (c.y >= top) position += layer->GetFrameUp(data) * layer->GetThickness();
        view.SetModelview(camera2->GetModelview() * Translation(position) * camera->GetInverseBasis4x4());
    }
    renderer->SetModelviewMatrix(view.GetModelview());

    renderer->EnableTexture(texture, 0);
    CirrusShader* shader = s->GetCirrusShader();
    void* program = shader ? shader->GetShader() : nullptr;
    if (program) {
        renderer->BindShader(program);
        const bool prepare = renderer->IsOpenGL() || AlwaysPreparesConstants();
        // The preparation lasts until the end of this block, so the constants must be set inside
        // it; the draw call comes after it has closed.
        ScopedConstantPrep prep(renderer, prepare ? program : nullptr, false);
        const ShaderConstantWriter constants(renderer, program, shader->GetConstantLocations().GetLocations(),
                                             CirrusShaderConstantLocations::kNames);
        const float outputScale = context ? context->outputScale : 1.0f;
        constants.Set(CirrusShaderConstantLocations::kOutputScale, Vector4(outputScale, 0.0, 0.0, 1.0));
        constants.Set(CirrusShaderConstantLocations::kModelView, view.GetModelview());
        constants.Set(CirrusShaderConstantLocations::kModelViewProj, view.GetModelviewProjectionMatrix());
        constants.Set(CirrusShaderConstantLocations::kFogColorAndDensity,
                      Vector4(fogColor.r, fogColor.g, fogColor.b, billboards->GetFogDensity()));
        // The fourth component is the opacity of the whole sheet, for example 0.8 * 0.5 = 0.4, and
        // not the alpha of litColor.
        constants.Set(CirrusShaderConstantLocations::kLightingColor,
                      Vector4(litColor.r, litColor.g, litColor.b, alpha * fade));
        constants.Set(CirrusShaderConstantLocations::kTextureOffset, Vector4(offsetU, offsetV, 0.0, 0.0));
    }

    vertexBuffer->DrawIndexed(indexBuffer, true);
    renderer->UnbindShader();
    renderer->SetModelviewMatrix(RestoresFirstCamera() ? camera->GetModelview() : camera2->GetModelview());
    renderer->DisableBlending();
    if (fogWasOff) renderer->EnableFog(false);
}

} // namespace Welkara
