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

// The translation fills the last column, so the matrix works on column vectors. PlaceSlab clears
// that same column to strip a translation.
Matrix4 Translation(const Vector3& t)
{
    return Matrix4(1.0, 0.0, 0.0, t.x, 0.0, 1.0, 0.0, t.y, 0.0, 0.0, 1.0, t.z, 0.0, 0.0, 0.0, 1.0);
}

// The part of a cell a point lies past the grid's snap, toward the camera.
double SnapOffset(double difference, double cell)
{
    // Without a cell size there is nothing to snap to. The whole difference is used, and fmod
    // never divides by zero, which would give NaN.
    if (cell <= 0.0) return difference;
    // fmod keeps the sign of the difference, so positive ones are moved down one cell and the
    // result stays from -cell to 0. With a cell of 1000, 2300 gives 300 and then -700, while -2300
    // gives -300. Both moved by whole cells, so the texture's pattern stays put in the world while
    // the slab follows the camera.
    double offset = std::fmod(difference, cell);
    if (difference > 0.0) offset -= cell;
    return offset;
}

} // namespace

// What one draw sees of the slab: the eye and the slab's centre in the
// camera's local frame, the height the surfaces are judged from, which of
// them the eye sees, and the shape the program takes.
struct StratusCloud::SlabView {
    // The eye in world coordinates; eye below is the same point in the camera's local frame, where
    // y is height.
    Vector3 viewPosition;
    Vector3 eye;
    Vector3 centre;
    // The working base altitude for a wrapping deck, otherwise the local height of the slab's
    // centre.
    double base = 0.0;
    bool wraps = false;
    // Set only for a deck that doesn't wrap; a wrapping deck has no side to stand beside.
    bool outside = false;
    bool top = false;
    bool bottom = false;
    // The edge fade's falloff, 0 for none.
    double edgeFade = 0.0;
    bool onlyFadeBottom = false;
    double scud = 0.0;
    Vector3 up;
};

// Settles what the eye sees first, then sets render state and light, places the slab, sets its
// shape and draws the surfaces. SetSlabShape needs the camera and position that PlaceSlab fills
// in, and both surfaces use the constants set before them.
void StratusCloud::Draw(const FrameContext* context, Camera* camera, Camera* camera2, BillboardMatrixSource*,
                        ViewPositionSource* viewSource, bool passFlag, ThreadCameraStreamData* s)
{
    CloudLayerTcsUserData* data = layer->FindStreamData(s);
    if (!data || gridDimension <= 1) return;
    SlabView view;
    // An eye inside the slab sees neither surface, so the draw ends here before any render state
    // is changed.
    if (!SeeSlab(camera, viewSource, data, s, &view)) return;
    // The fade needs a wrapping deck, the layer's own setting and the caller's flag together;
    // otherwise 0 turns it off.
    view.edgeFade = view.wraps && layer->fadeEdges && passFlag ? fadeFalloff : 0.0;
    view.onlyFadeBottom = ConfigBool("stratus-only-fade-bottom", false);
    view.scud = ConfigDouble("stratus-scud-thickness", 100.0) * UnitScale;
    view.up = layer->GetFrameUp(data);

    Renderer* renderer = s->GetRenderer();
    BillboardRenderingParameters* billboards = s->GetBillboardRenderingParameters();
    // Remembers whether this draw turned fog on, so that the end of the draw turns off only its
    // own fog.
    const bool fogWasOff = SetSlabState(renderer, billboards, view);

    StratusShader* shader = s->GetStratusShader();
    void* program = shader ? shader->GetShader() : nullptr;
    const bool prepare = program && renderer->IsOpenGL();
    ScopedConstantPrep prep(renderer, prepare ? program : nullptr, false);
    const ShaderConstantWriter constants(renderer, program, shader ? shader->GetConstantLocations().GetLocations() : nullptr,
                                         C::kNames);
    if (program) SetSlabLight(constants, context, camera, billboards, data->light.ambient, view);

    // A copy takes the slab's modelview, so camera2 keeps its own and can supply it again at the
    // end.
    Camera placed(*camera2, true, false);
    Vector3 modelPosition;
    PlaceSlab(camera, camera2, data, view, &placed, &modelPosition);
    renderer->SetModelviewMatrix(placed.GetModelview());
    if (program) {
        renderer->BindShader(program);
        SetSlabShape(constants, camera, placed, modelPosition, view);
    }
    // The top must come first, because drawing the base overwrites the up vector and displacement
    // constants that the top needs. With a positive thickness only one surface is seen; at
    // thickness 0 an eye exactly at the base height sees both.
    if (view.top) DrawSurface(true, renderer, program, constants, view);
    if (view.bottom) DrawSurface(false, renderer, program, constants, view);

    renderer->UnbindShader();
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    renderer->SetCurrentColor(white);
    if (fogWasOff) renderer->EnableFog(false);
    renderer->EnableDepthWrites(true);
    renderer->SetModelviewMatrix(camera2->GetModelview());
}

bool StratusCloud::SeeSlab(Camera* camera, ViewPositionSource* viewSource, CloudLayerTcsUserData* data,
                           ThreadCameraStreamData* s, SlabView* view) const
{
    view->viewPosition = camera->GetPosition();
    // A view source, when given, may replace the camera's position; everything below is judged
    // from the result.
    if (viewSource) viewSource->Get(&view->viewPosition);
    const Matrix3& basis = camera->GetBasis3x3();
    view->eye = ToLocal(basis, view->viewPosition);
    view->centre = ToLocal(basis, worldPosition);
    view->wraps = layer->GetWrapAroundCamera();
    view->base = layer->GetWorkingBaseAltitude();
    if (!view->wraps) {
        // The extent is tested in the deck's own frame, since the layer position and the sides are
        // measured along its axes.
        const Vector3 p = ToLocal(layer->GetFrameBasis(data), view->viewPosition);
        double cx = 0.0, cz = 0.0;
        layer->GetLayerPosition(&cx, &cz, s);
        const double halfX = layer->GetBaseLength() * 0.5, halfZ = layer->GetBaseWidth() * 0.5;
        // The comparisons are strict, so a point exactly on the border counts as outside.
        view->outside = !(p.x > cx - halfX && p.x < cx + halfX && p.z > cz - halfZ && p.z < cz + halfZ);
        view->base = view->centre.y;
    }
    const double eyeY = view->eye.y, h = view->base;
    // With a base of 1000 and a thickness of 200, an eye at 1200 or higher sees the top and one at
    // 1000 or lower sees the base. At 1100 it sees the base only from outside the deck's sides;
    // within them it sees nothing and Draw stops.
    view->top = eyeY >= h + slabThickness;
    view->bottom = eyeY <= h || (view->outside && eyeY < h + slabThickness);
    return view->top || view->bottom;
}

bool StratusCloud::SetSlabState(Renderer* renderer, BillboardRenderingParameters* billboards,
                                const SlabView& view) const
{
    // The top writes depth whatever the settings. The base does so only when the deck is denser
    // than the threshold and the setting allows it, so a thin base doesn't hide what is drawn
    // later behind it.
    const bool writeDepth =
        view.top || (layer->GetDensity() > ConfigDouble("stratus-write-depth-density-test", 0.9) &&
                     ConfigBool("stratus-always-write-depth", false));
    renderer->EnableBlending(kBlendSourceAlpha, kBlendOneMinusSourceAlpha, false);
    renderer->EnableDepthReads(true);
    renderer->EnableDepthWrites(writeDepth);
    renderer->EnableTexture2D(true);
    renderer->EnableLighting(false);
    // From beside the deck a surface may be seen from its back, so both faces are kept there.
    renderer->EnableBackfaceCulling(!view.outside);
    // Fog that is already on keeps its settings, and false tells Draw to leave it on afterwards.
    if (renderer->IsFogEnabled()) return false;
    const Color& fog = billboards->GetFogColor();
    const float rgba[4] = {fog.r, fog.g, fog.b, fog.a};
    renderer->EnableFog(true);
    renderer->ConfigureFog(billboards->GetFogDensity(), 1.0, 100000.0, rgba);
    return true;
}

void StratusCloud::SetSlabLight(const ShaderConstantWriter& constants, const FrameContext* context, Camera* camera,
                                BillboardRenderingParameters* billboards, const Color& ambient,
                                const SlabView& view) const
{
    const Color& fog = billboards->GetFogColor();
    // Without a frame context the output is left unscaled.
    const float outputScale = context ? context->outputScale : 1.0f;
    constants.Set(C::kFogColorAndDensity, Vector4(fog.r, fog.g, fog.b, billboards->GetFogDensity()));
    constants.Set(C::kOutputScale, Vector4(outputScale, 0.0, 0.0, 1.0));
    // An override colour takes the place of the deck's light scale; the two are not multiplied.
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
    // The last component is the edge fade. DrawSurface writes this constant again for each tile
    // when only the base may fade.
    constants.Set(C::kLayerSizeAndUnitScale, Vector4(slabLength, slabWidth, UnitScale, view.edgeFade));
    constants.Set(C::kInvBasis, camera->GetInverseBasis4x4());
    // The denser the deck, the less light the ground sends back: the factor is 1 at density 0,
    // about 0.78 at 0.5 and about 0.37 at 1. Densities above 1 count as 1.
    const double d = std::min(1.0, layer->GetDensity());
    const double ground = std::exp(-d * d);
    constants.Set(C::kGroundColor, Vector4(ambient.r * groundColorScale[0] * ground,
                                           ambient.g * groundColorScale[1] * ground,
                                           ambient.b * groundColorScale[2] * ground, 1.0));
}

// The slab in place, or kept under the camera snapped to the texture's
// repeat.
void StratusCloud::PlaceSlab(Camera* camera, Camera* camera2, CloudLayerTcsUserData* data, const SlabView& view,
                             Camera* placed, Vector3* modelPosition) const
{
    // Read from right to left, the vertices leave the deck's frame, move to the slab's world
    // position and then take the camera's view.
    if (!view.wraps) {
        placed->SetModelview(camera2->GetModelview() * Translation(worldPosition) *
                             layer->GetFrameMatrix(data).Inverse());
        *modelPosition = worldPosition;
        return;
    }
    // Only the horizontal offsets are snapped. The height difference is kept whole, so the slab
    // stays at its altitude as the eye climbs or sinks.
    const Vector3 offset(SnapOffset(view.centre.x - view.eye.x, cellX), layer->GetWorkingBaseAltitude() - view.eye.y,
                         SnapOffset(view.centre.z - view.eye.z, cellZ));
    const Vector3 worldOffset = ToWorld(offset, camera->GetBasis3x3());
    // The offset is already measured from the eye, so the camera's translation has to go or the
    // eye's position would be counted twice. Working relative to the eye also keeps the numbers
    // small and precise.
    Matrix4 rotation = camera2->GetModelview();
    rotation.elem[0][3] = rotation.elem[1][3] = rotation.elem[2][3] = 0.0;
    placed->SetModelview(rotation * Translation(worldOffset) * camera->GetInverseBasis4x4());
    *modelPosition = view.viewPosition + worldOffset;
}

void StratusCloud::SetSlabShape(const ShaderConstantWriter& constants, Camera* camera, const Camera& placed,
                                const Vector3& modelPosition, const SlabView& view) const
{
    const double extinction = ConfigDouble("stratus-extinction-factor", 1.0);
    const bool flatTops = ConfigBool("stratus-flat-tops", false);
    // The share of the thickness not taken by the scud, for a solid deck only: 500 thick with a
    // scud of 100 gives 0.8. A broken deck or one without thickness gets 0, which also avoids
    // dividing by zero.
    const double filled =
        layer->GetDensity() >= 1.0 && slabThickness > 0.0 ? (slabThickness - view.scud) / slabThickness : 0.0;
    constants.Set(C::kDisplacementVectorAndContrast, Vector4(view.up * view.scud, 1.0));
    constants.Set(C::kFadeAndDisplacementFactor, Vector4(alpha * fade, 1.0, std::min(1.0, layer->GetDensity()), 0.0));
    // Flat tops are made by passing a thickness of 0 here; the slab's real thickness still reaches
    // the program through DrawSurface.
    constants.Set(C::kUpVectorAndThickness, Vector4(view.up, flatTops ? 0.0 : slabThickness));
    constants.Set(C::kExtinctionFactor, Vector4(extinction, filled, 0.0, 1.0));
    constants.Set(C::kModelViewProj, placed.GetModelviewProjectionMatrix());
    constants.Set(C::kModelView, placed.GetModelview());
    constants.Set(C::kModelPos, Vector4(ToLocal(camera->GetBasis3x3(), modelPosition), 1.0));
    constants.Set(C::kCameraPos, Vector4(view.viewPosition, 1.0));
}

void StratusCloud::DrawSurface(bool top, Renderer* renderer, void* program, const ShaderConstantWriter& constants,
                               const SlabView& view) const
{
    for (int k = 0; k < kTileCount; ++k) {
        IndexBuffer* indices = top ? topIndexBuffers[k] : bottomIndexBuffers[k];
        VertexBuffer* vertices = tileVertexBuffers[k];
        // A tile may lack its texture or geometry: a wrapping deck makes a texture for tile 0
        // only, and an edge band without width gets none.
        if (!tileTextures[k] || !vertices || !indices || !vertices->GetHandle() || !indices->GetHandle()) continue;
        if (program) {
            if (top) {
                constants.Set(C::kLayerThicknessAndIsTop, Vector4(slabThickness, view.scud, slabThickness, 1.0));
            } else {
                // The third component is 1 when the base is drawn for an eye above it, which
                // happens only beside the deck, between base and top.
                constants.Set(C::kLayerThicknessAndIsTop,
                              Vector4(slabThickness, view.scud, view.eye.y > view.base ? 1.0 : 0.0, 0.0));
                // The base is drawn without thickness or displacement. This replaces what
                // SetSlabShape set, and the values stay until the next draw sets them again.
                constants.Set(C::kUpVectorAndThickness, Vector4(view.up, 0.0));
                constants.Set(C::kDisplacementVectorAndContrast, Vector4(0.0, 0.0, 0.0, 1.0));
            }
            // Sends the size constant again with no fade for the top and the view's fade for the
            // base.
            if (view.onlyFadeBottom)
                constants.Set(C::kLayerSizeAndUnitScale,
                              Vector4(slabLength, slabWidth, UnitScale, top ? 0.0 : view.edgeFade));
        }
        // Unit 0 holds the tile's own coverage, unit 1 the colour table that all tiles share.
        renderer->EnableTexture(tileTextures[k], 0);
        renderer->EnableTexture(colorTexture, 1);
        renderer->BindShader(program);
        renderer->DrawStrip(vertices->GetHandle(), indices->GetHandle(), 0, indices->GetCount(), vertices->GetCount(),
                            true, true);
    }
}

} // namespace Welkara
