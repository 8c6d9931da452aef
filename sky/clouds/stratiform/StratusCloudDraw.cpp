// Drawing the stratus slab: its top seen from above, its base from below,
// tile by tile with the stratiform program.
#include "StratusCloud.h"

#include "StratusShader.h"
#include "clouds/LocalFrame.h"
#include "core/BlendFactorCodes.h"
#include "core/ConfigValue.h"
#include "core/ShaderConstantWriter.h"

#include <Welkara/Camera.h>
#include <Welkara/Extension/CloudDeck.h>
#include <Welkara/Extension/BillboardRenderingParameters.h>
#include <Welkara/Extension/CloudLayerTcsUserData.h>
#include <Welkara/Extension/IndexBuffer.h>
#include <Welkara/Extension/Renderer.h>
#include <Welkara/Extension/ScopedConstantPrep.h>
#include <Welkara/Extension/VertexBuffer.h>
#include <Welkara/Extension/ViewPositionSource.h>
#include <Welkara/FrameContext.h>
#include <Welkara/ThreadCameraStreamData.h>
#include <Welkara/UnitScale.h>

#include <cmath>

namespace Welkara {

namespace {

using C = StratusShaderConstants;

Matrix4 Translation(const Vector3& t)
{
    return Matrix4(1.0, 0.0, 0.0, t.x, 0.0, 1.0, 0.0, t.y, 0.0, 0.0, 1.0, t.z, 0.0, 0.0, 0.0, 1.0);
}

// The part of a cell a point lies past the grid's snap, toward the camera.
double SnapOffset(double difference, double cell)
{
    if (cell <= 0.0) return difference;
    double offset = std::fmod(difference, cell);
    if (difference > 0.0) offset -= cell;
    return offset;
}

} // namespace

void StratusCloud::Draw(const FrameContext* context, Camera* camera, Camera* camera2, BillboardMatrixSource*,
                        ViewPositionSource* viewSource, bool passFlag, ThreadCameraStreamData* s)
{
    CloudLayerTcsUserData* data = layer->FindStreamData(s);
    if (!data || gridDimension <= 1) return;
    const bool onlyFadeBottom = ConfigBool("stratus-only-fade-bottom", false);
    Vector3 viewPosition = camera->GetPosition();
    if (viewSource) viewSource->Get(&viewPosition);
    const Matrix3& basis = camera->GetBasis3x3();
    const Vector3 eye = ToLocal(basis, viewPosition);
    const Vector3 c = ToLocal(basis, worldPosition);

    // Which surfaces the eye sees.
    const bool wraps = layer->GetWrapAroundCamera();
    bool outside = false;
    double h = layer->GetWorkingBaseAltitude();
    if (!wraps) {
        const Vector3 p = ToLocal(layer->GetFrameBasis(data), viewPosition);
        double cx = 0.0, cz = 0.0;
        layer->GetLayerPosition(&cx, &cz, s);
        const double halfX = layer->GetBaseLength() * 0.5, halfZ = layer->GetBaseWidth() * 0.5;
        outside = !(p.x > cx - halfX && p.x < cx + halfX && p.z > cz - halfZ && p.z < cz + halfZ);
        h = c.y;
    }
    const bool drawTop = eye.y >= h + slabThickness;
    const bool drawBottom = eye.y <= h || (outside && eye.y < h + slabThickness);
    if (!drawTop && !drawBottom) return;

    Renderer* renderer = s->GetRenderer();
    BillboardRenderingParameters* billboards = s->GetBillboardRenderingParameters();
    const bool writeDepth = drawTop || (layer->GetDensity() > ConfigDouble("stratus-write-depth-density-test", 0.9) &&
                                        ConfigBool("stratus-always-write-depth", false));
    renderer->EnableBlending(kBlendSourceAlpha, kBlendOneMinusSourceAlpha, false);
    renderer->EnableDepthReads(true);
    renderer->EnableDepthWrites(writeDepth);
    renderer->EnableTexture2D(true);
    renderer->EnableLighting(false);
    renderer->EnableBackfaceCulling(!outside);
    const Color& fog = billboards->GetFogColor();
    const bool fogWasOff = !renderer->IsFogEnabled();
    if (fogWasOff) {
        const float rgba[4] = {fog.r, fog.g, fog.b, fog.a};
        renderer->EnableFog(true);
        renderer->ConfigureFog(billboards->GetFogDensity(), 1.0, 100000.0, rgba);
    }

    StratusShader* shader = s->GetStratusShader();
    void* program = shader ? shader->GetShader() : nullptr;
    const bool prepare = program && renderer->IsOpenGL();
    ScopedConstantPrep prep(renderer, prepare ? program : nullptr, false);
    const ShaderConstantWriter constants(renderer, program, shader ? shader->GetConstantLocations().GetLocations() : nullptr,
                                         C::kNames);
    const float outputScale = context ? context->outputScale : 1.0f;
    const Color& ambient = data->light.ambient;
    const double edgeFade = wraps && layer->fadeEdges && passFlag ? fadeFalloff : 0.0;
    if (program) {
        constants.Set(C::kFogColorAndDensity, Vector4(fog.r, fog.g, fog.b, billboards->GetFogDensity()));
        constants.Set(C::kOutputScale, Vector4(outputScale, 0.0, 0.0, 1.0));
        Color tint;
        if (billboards->GetColorOverride(&tint)) {
            constants.Set(C::kCloudTint, Vector4(tint.r, tint.g, tint.b, tint.a));
        } else {
            constants.Set(C::kCloudTint, Vector4(deckLightScale, deckLightScale, deckLightScale, 1.0));
        }
        constants.Set(C::kLightDirection, Vector4(lightDirection, 1.0));
        constants.Set(C::kSunColor, Vector4(sunColor[0], sunColor[1], sunColor[2], 1.0));
        constants.Set(C::kSkyColor, Vector4(ambient.r * skyColorScale[0], ambient.g * skyColorScale[1],
                                            ambient.b * skyColorScale[2], 1.0));
        constants.Set(C::kLayerSizeAndUnitScale, Vector4(slabLength, slabWidth, UnitScale, edgeFade));
        constants.Set(C::kInvBasis, camera->GetInverseBasis4x4());
        const double d = std::min(1.0, layer->GetDensity());
        const double ground = std::exp(-d * d);
        constants.Set(C::kGroundColor, Vector4(ambient.r * groundColorScale[0] * ground,
                                               ambient.g * groundColorScale[1] * ground,
                                               ambient.b * groundColorScale[2] * ground, 1.0));
    }

    // The slab in place, or kept under the camera snapped to the texture's
    // repeat.
    Camera view(*camera2, true, false);
    Vector3 modelPosition;
    if (wraps) {
        const Vector3 offset(SnapOffset(c.x - eye.x, cellX), layer->GetWorkingBaseAltitude() - eye.y,
                             SnapOffset(c.z - eye.z, cellZ));
        const Vector3 worldOffset = ToWorld(offset, basis);
        Matrix4 rotation = camera2->GetModelview();
        rotation.elem[0][3] = rotation.elem[1][3] = rotation.elem[2][3] = 0.0;
        view.SetModelview(rotation * Translation(worldOffset) * camera->GetInverseBasis4x4());
        modelPosition = viewPosition + worldOffset;
    } else {
        view.SetModelview(camera2->GetModelview() * Translation(worldPosition) *
                          layer->GetFrameMatrix(data).Inverse());
        modelPosition = worldPosition;
    }
    renderer->SetModelviewMatrix(view.GetModelview());

    const double scud = ConfigDouble("stratus-scud-thickness", 100.0) * UnitScale;
    const double extinction = ConfigDouble("stratus-extinction-factor", 1.0);
    const bool flatTops = ConfigBool("stratus-flat-tops", false);
    const double filled = layer->GetDensity() >= 1.0 && slabThickness > 0.0 ? (slabThickness - scud) / slabThickness : 0.0;
    const Vector3 up = layer->GetFrameUp(data);
    if (program) {
        renderer->BindShader(program);
        constants.Set(C::kDisplacementVectorAndContrast, Vector4(up * scud, 1.0));
        constants.Set(C::kFadeAndDisplacementFactor,
                      Vector4(alpha * fade, 1.0, std::min(1.0, layer->GetDensity()), 0.0));
        constants.Set(C::kUpVectorAndThickness, Vector4(up, flatTops ? 0.0 : slabThickness));
        constants.Set(C::kExtinctionFactor, Vector4(extinction, filled, 0.0, 1.0));
        constants.Set(C::kModelViewProj, view.GetModelviewProjectionMatrix());
        constants.Set(C::kModelView, view.GetModelview());
        constants.Set(C::kModelPos, Vector4(ToLocal(basis, modelPosition), 1.0));
        constants.Set(C::kCameraPos, Vector4(viewPosition, 1.0));
    }

    auto drawSurface = [&](bool top) {
        for (int k = 0; k < kTileCount; ++k) {
            IndexBuffer* indices = top ? topIndexBuffers[k] : bottomIndexBuffers[k];
            VertexBuffer* vertices = tileVertexBuffers[k];
            if (!tileTextures[k] || !vertices || !indices || !vertices->GetHandle() || !indices->GetHandle()) continue;
            if (program) {
                if (top) {
                    constants.Set(C::kLayerThicknessAndIsTop, Vector4(slabThickness, scud, slabThickness, 1.0));
                } else {
                    constants.Set(C::kLayerThicknessAndIsTop,
                                  Vector4(slabThickness, scud, eye.y > h ? 1.0 : 0.0, 0.0));
                    constants.Set(C::kUpVectorAndThickness, Vector4(up, 0.0));
                    constants.Set(C::kDisplacementVectorAndContrast, Vector4(0.0, 0.0, 0.0, 1.0));
                }
                if (onlyFadeBottom)
                    constants.Set(C::kLayerSizeAndUnitScale,
                                  Vector4(slabLength, slabWidth, UnitScale, top ? 0.0 : edgeFade));
            }
            renderer->EnableTexture(tileTextures[k], 0);
            renderer->EnableTexture(colorTexture, 1);
            renderer->BindShader(program);
            renderer->DrawStrip(vertices->GetHandle(), indices->GetHandle(), 0, indices->GetCount(),
                                vertices->GetCount(), true, true);
        }
    };
    if (drawTop) drawSurface(true);
    if (drawBottom) drawSurface(false);

    renderer->UnbindShader();
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    renderer->SetCurrentColor(white);
    if (fogWasOff) renderer->EnableFog(false);
    renderer->EnableDepthWrites(true);
    renderer->SetModelviewMatrix(camera2->GetModelview());
}

} // namespace Welkara
