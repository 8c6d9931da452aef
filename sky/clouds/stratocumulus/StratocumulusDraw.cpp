// Drawing a volumetric stratocumulus deck: the draw pass builds the deck's
// box in eye space and takes the light; the renderable draw relights the
// volume where the light moved and ray-marches it over the box's faces with
// the stratocumulus program.
#include "StratocumulusCloudLayer.h"

#include "StratocumulusClearance.h"
#include "StratocumulusCloudLayerTcsUserData.h"
#include "StratocumulusShaders.h"
#include "clouds/LocalFrame.h"
#include "core/BlendFactorCodes.h"
#include "core/ConfigValue.h"
#include "core/ShaderConstantWriter.h"

#include <Welkara/Extension/BillboardRenderingParameters.h>
#include <Welkara/Extension/CloudLayerTcsUserData.h>
#include <Welkara/Extension/IndexBuffer.h>
#include <Welkara/Extension/MathFunctions.h>
#include <Welkara/Extension/Renderer.h>
#include <Welkara/Extension/VertexBuffer.h>
#include <Welkara/Extension/ViewPositionSource.h>
#include <Welkara/FrameContext.h>
#include <Welkara/ThreadCameraStreamData.h>
#include <Welkara/UnitScale.h>
#include <Welkara/Vector4.h>

#include <cmath>

namespace Welkara {

namespace {

using C = StratocumulusShaderConstantLocations;

// Each channel raised to the exponent; alpha kept.
Color Power(const Color& c, double exponent)
{
    // Negative channels are clamped to zero first, since pow of a negative base with a fractional
    // exponent is NaN.
    auto p = [exponent](float v) { return static_cast<float>(std::pow(std::max(0.0f, v), exponent)); };
    return Color(p(c.r), p(c.g), p(c.b), c.a);
}

Vector4 Rgba(const Color& c)
{
    return Vector4(c.r, c.g, c.b, c.a);
}

// Four indices make one quad, a face of the box. The 48 indices hold twelve such strips, six for
// each side the faces can be seen from.
constexpr int kStripLength = 4;
// Strips of the faces seen from inside follow those seen from outside.
constexpr int kInsideStrips = 24;

} // namespace

// Prepares the record for the renderable's Draw, which the renderer calls later from its queue:
// the box, the light colour and the light direction must all be in the record by then. Passes
// other than the drawing one succeed without touching the box or the queue.
bool StratocumulusCloudLayer::DrawPass(const CloudPass& pass)
{
    ThreadCameraStreamData* s = ResolveStream(pass.stream);
    StratocumulusCloudLayerTcsUserData* record = GetStreamRecord(s);
    if (!record) return false;
    // Taken before the pass and enabled checks, so a relight asked for in another pass, or while
    // the deck is off, stays pending until the volume is next lit.
    if (pass.forceRelight) record->forceRelight = true;
    if (pass.pass != CloudPass::kDrawing) return true;
    // A deck switched off (or faded out) for the stream shows nothing.
    if (!IsEnabledFor(s)) return true;
    Camera* camera = pass.camera ? pass.camera : s->GetCamera();
    Camera* cullCamera = pass.cullCamera ? pass.cullCamera : camera;
    UpdateBox(pass.context, camera, cullCamera, pass.viewPosition, s);

    Color colour = Power(pass.light.direct, lightExponent);
    colour.Normalize();
    record->lightColor = colour;

    // The façade hands the light in world axes.
    record->worldLightDirection = pass.lightDirection;
    record->objectLightDirection = ToLocal(GetFrameBasis(GetStreamData(s)), pass.lightDirection);
    s->GetRenderer()->AddRenderable(this);
    return true;
}

// Writes the eight corners in eye space with their texture coordinates, and keeps in the record
// what ComputeTexCoords needs to map eye space back into the box. A wrapping deck is built
// relative to the camera, other decks around their own centre.
void StratocumulusCloudLayer::UpdateBox(const FrameContext*, Camera* camera, Camera* camera2,
                                        ViewPositionSource* viewSource, ThreadCameraStreamData* stream)
{
    ThreadCameraStreamData* s = ResolveStream(stream);
    StratocumulusCloudLayerTcsUserData* record = GetStreamRecord(s);
    CloudLayerTcsUserData* data = GetStreamData(s);
    if (!record || !data) return;
    const Matrix3& frame = GetFrameBasis(data);
    double cx = data->centerX, cz = data->centerZ, base = baseAltitude;
    Matrix4 modelview = camera2->GetModelview();
    // Cleared on each update, so a deck that does not wrap carries no offsets over from a time
    // when it did.
    record->originTexCoords = Vector3();
    record->boxViewOffset = Vector3();
    record->boxCameraHeight = 0.0;

    if (wrapAroundCamera) {
        // The box goes with the viewer; the volume stays where the camera's
        // travel and the wind put it.
        const Vector3& eye = camera->GetPosition();
        // The new position is expressed in the previous camera basis, the one lastCameraPosition
        // was stored in, so the difference is pure movement and turning the camera adds none. The
        // basis and position are therefore refreshed after this line, not before it.
        record->accumulatedCameraOffset += ToLocal(record->cameraBasis, eye) - record->lastCameraPosition;
        record->cameraBasis = camera->GetBasis3x3();
        record->lastCameraPosition = ToLocal(record->cameraBasis, eye);
        const Vector3 shift = ToLocal(frame, originShift);
        const Vector3& moved = record->accumulatedCameraOffset;
        // Travel less wind becomes a fraction of the deck: 10000 moved along x with a shift of
        // 2000 on a base length of 40000 gives 0.2. A flat deck gets no height offset, which
        // avoids a division by zero.
        record->originTexCoords = Vector3((moved.x - shift.x) / baseLength, thickness > 0.0 ? shift.y / thickness : 0.0,
                                          (moved.z - shift.z) / baseWidth);
        Vector3 view = eye;
        if (viewSource) viewSource->Get(&view);
        const Vector3 offset = ToLocal(frame, view - eye);
        // The box is centred opposite the view offset, and ComputeTexCoords adds the same offset
        // back, so the two cancel and the corners still map to 0 and 1.
        cx = -offset.x;
        cz = -offset.z;
        record->boxViewOffset = offset;
        record->boxCameraHeight = ToLocal(frame, eye).y;
        // Heights become relative to the camera: a base at 1000 seen from a height of 1500 lies at
        // -500.
        base = baseAltitude - record->boxCameraHeight;
        // The corners are already relative to the camera, so just the rotation may remain; a
        // translation left in would apply the camera's position twice.
        modelview.elem[0][3] = modelview.elem[1][3] = modelview.elem[2][3] = 0.0;
    }
    // Stored before the vertices are written, because ComputeTexCoords inverts this matrix for
    // every corner below.
    record->boxModelview = modelview;

    VertexBuffer* vertices = record->boxVertices;
    if (!vertices || !vertices->Lock()) return;
    Vertex* out = vertices->GetVertices();
    const double hl = baseLength * 0.5, hw = baseWidth * 0.5, top = base + thickness;
    // Corners 0 to 3 lie on the +z side and 4 to 7 repeat them on the -z side. The index buffer
    // refers to corners by these numbers, so the order must not change on its own.
    const Vector3 corners[StratocumulusCloudLayerTcsUserData::kBoxVertexCount] = {
        {cx - hl, base, cz + hw}, {cx - hl, top, cz + hw}, {cx + hl, top, cz + hw}, {cx + hl, base, cz + hw},
        {cx - hl, base, cz - hw}, {cx - hl, top, cz - hw}, {cx + hl, top, cz - hw}, {cx + hl, base, cz - hw}};
    // The fade goes into all four channels alike, which suits the premultiplied blending that Draw
    // sets up.
    const float k = static_cast<float>(data->fade * alpha);
    for (int i = 0; i < StratocumulusCloudLayerTcsUserData::kBoxVertexCount; ++i) {
        Vertex& v = out[i];
        const Vector3 eyePoint = modelview.MultiplyVector3(ToWorld(corners[i], frame));
        v.x = static_cast<float>(eyePoint.x);
        v.y = static_cast<float>(eyePoint.y);
        v.z = static_cast<float>(eyePoint.z);
        v.w = 1.0f;
        v.SetColor(Color(k, k, k, k));
        const Vector3 tc = ComputeTexCoords(eyePoint, record);
        // A vertex has room for two texture coordinates, so length and height travel as the UV and
        // width in the angle.
        v.SetUV(static_cast<float>(tc.x), static_cast<float>(tc.y));
        v.SetAngle(static_cast<float>(tc.z));
    }
    vertices->Unlock();
}

// Undoes the box's modelview and scales the result to the box, 0 to 1 along each axis. For a deck
// centred at 0 with a base length of 10000, a local x of 2500 gives (2500 + 5000) / 10000 = 0.75.
// The answer holds for the eye space of the last UpdateBox, so that must have run first; the zero
// vector gives the eye's own place.
Vector3 StratocumulusCloudLayer::ComputeTexCoords(const Vector3& eyePoint, StratocumulusCloudLayerTcsUserData* record)
{
    CloudLayerTcsUserData* data = GetStreamData(record->stream);
    Vector3 world = record->boxModelview.Inverse().MultiplyVector3(eyePoint);
    if (!wrapAroundCamera) world -= originShift;
    const Vector3 p = ToLocal(GetFrameBasis(data), world);
    const double height = thickness > 0.0 ? thickness : 1.0;
    if (wrapAroundCamera) {
        const Vector3& view = record->boxViewOffset;
        // Puts back the view offset and camera height that UpdateBox took out, so a corner at the
        // base returns a height of 0.
        return Vector3((p.x + view.x) / baseLength + 0.5, (p.y + record->boxCameraHeight - baseAltitude) / height,
                       (p.z + view.z) / baseWidth + 0.5);
    }
    return Vector3((p.x - (data->centerX - baseLength * 0.5)) / baseLength, (p.y - baseAltitude) / height,
                   (p.z - (data->centerZ - baseWidth * 0.5)) / baseWidth);
}

// Brings the volume's light up to date, then marches it over the box faces left by the last
// DrawPass. The early returns all come before the first renderer state is changed, so a deck that
// cannot draw leaves that state alone.
void StratocumulusCloudLayer::Draw(const FrameContext* context, Camera*, Camera* camera2, BillboardMatrixSource*,
                                   ViewPositionSource*, bool allowFade, ThreadCameraStreamData* stream)
{
    ThreadCameraStreamData* s = ResolveStream(stream);
    StratocumulusCloudLayerTcsUserData* record = FindStreamRecord(s);
    StratocumulusShaders* shaders = s ? s->GetStratocumulusShaders() : nullptr;
    void* program = shaders ? shaders->GetShader() : nullptr;
    if (!program || !record || !camera2) return;
    VertexBuffer* vertices = record->boxVertices;
    IndexBuffer* indices = record->boxIndices;
    if (!vertices || !indices || !vertices->GetHandle() || !indices->GetHandle()) return;

    int first = 0, end = 0;
    // The changed slices must reach the texture before it is bound for the march, or the deck
    // would show the light of an earlier direction.
    ComputeLighting(record, &first, &end);
    UploadSlices(record, first, end);
    // The volume comes with its clearance texture, or neither is there.
    if (!record->volumeTexture || !record->clearanceTexture) return;

    Renderer* renderer = s->GetRenderer();
    renderer->EnableDepthReads(ConfigBool("stratocumulus-read-depth", true));
    // The deck is translucent, so it must not write depth that would hide what is drawn behind it
    // afterwards.
    renderer->EnableDepthWrites(false);
    renderer->EnableTexture2D(false);
    renderer->EnableTexture3D(true);
    renderer->EnableLighting(false);
    renderer->EnableBackfaceCulling(true);
    // The source factor is one because the colours arrive already multiplied by their alpha; a
    // source-alpha factor would darken the edges twice.
    renderer->EnableBlending(kBlendOne, kBlendOneMinusSourceAlpha, false);
    renderer->Enable3DTexture(record->volumeTexture, 0);
    renderer->Enable3DTexture(record->noiseVolume, 1);
    renderer->Enable3DTexture(record->clearanceTexture, 2);
    renderer->BindShader(program);
    WriteConstants(record, program, &shaders->GetConstantLocations(), context, camera2, allowFade, s);

    const Vector3 eye = ComputeTexCoords(Vector3(), record);
    // With backface culling on, the outer faces vanish once the eye is within the box, so the
    // strips wound for the inside are drawn instead. An eye exactly on a face counts as outside.
    const bool inside = eye.x > 0.0 && eye.x < 1.0 && eye.y > 0.0 && eye.y < 1.0 && eye.z > 0.0 && eye.z < 1.0;
    const Matrix4& projection = camera2->GetProjection();
    // A last row of 0, 0, 0, 1 leaves w at 1, the mark of a projection without perspective
    // division.
    const bool orthographic = projection.elem[3][0] == 0.0 && projection.elem[3][1] == 0.0 &&
                              projection.elem[3][2] == 0.0 && projection.elem[3][3] == 1.0;
    // From above or below an orthographic view (the shadow map's) sees only
    // the base and the top.
    const int strips = orthographic ? 2 : 6;
    for (int k = 0; k < strips; ++k) {
        // Strip 2 starts at index 8 seen from outside and at 8 + 24 = 32 from inside. The base and
        // top must stay the first two strips of each set, as an orthographic view stops after
        // them.
        renderer->DrawStrip(vertices->GetHandle(), indices->GetHandle(), kStripLength * k + (inside ? kInsideStrips : 0),
                            kStripLength, StratocumulusCloudLayerTcsUserData::kBoxVertexCount, true, true);
    }

    renderer->UnbindShader();
    renderer->EnableTexture3D(false);
    renderer->EnableDepthWrites(true);
    renderer->DisableTexture(0);
    renderer->DisableTexture(1);
    renderer->DisableTexture(2);
    renderer->EnableBackfaceCulling(false);
}

// Fills the program's constants from the deck's settings and the record. Lengths that the march
// uses as steps or offsets are divided by the volume's extent, so they are in texture coordinates.
// The program must already be bound, and the box and light must come from the current DrawPass.
void StratocumulusCloudLayer::WriteConstants(StratocumulusCloudLayerTcsUserData* record, void* program,
                                             StratocumulusShaderConstantLocations* locations,
                                             const FrameContext* context, Camera* camera2, bool allowFade,
                                             ThreadCameraStreamData* s)
{
    Renderer* renderer = s->GetRenderer();
    const ShaderConstantWriter constants(renderer, program, locations->GetLocations(), C::kNames);
    const double sigma = ExtinctionCoefficient();
    const Vector3& light = record->objectLightDirection;
    const Vector3 extent(gridX * voxelDimension, gridY * voxelDimension, gridZ * voxelDimension);
    // Converts a length along each axis to a fraction of the volume: 100 along an extent of 12800
    // gives about 0.0078. An axis without extent gives 0 instead of dividing by zero.
    auto perExtent = [&extent](const Vector3& v) {
        return Vector4(extent.x > 0.0 ? v.x / extent.x : 0.0, extent.y > 0.0 ? v.y / extent.y : 0.0,
                       extent.z > 0.0 ? v.z / extent.z : 0.0, 1.0);
    };
    Vector3 lightTexCoords(gridX * light.x, gridY * light.y, gridZ * light.z);
    lightTexCoords.Normalize();

    constants.Set(C::kOutputScale, Vector4(context ? context->outputScale : 1.0, 0.0, 0.0, 1.0));
    constants.Set(C::kProjectionMatrix, camera2->GetProjection());
    constants.Set(C::kExtinctionCoefficient, Vector4(sigma, sigma, sigma, 1.0));
    // The last component is the light scattered over one light step, spread evenly over the sphere
    // by 4 pi. With sigma 0.01, a step of 100 and an albedo of 0.9 it is 0.9 / 12.57, about 0.072.
    constants.Set(C::kLightObjectDirAndConstTerm,
                  Vector4(light, sigma * lightSamplingDistance * albedo / (4.0 * Pi())));
    // The last component is the share of light lost over one light step by exponential extinction:
    // a sigma of 0.01 over 100 gives 1 - exp(-1), about 0.63.
    constants.Set(C::kLightWorldDirAndExtinction,
                  Vector4(record->worldLightDirection, 1.0 - std::exp(-sigma * lightSamplingDistance)));
    constants.Set(C::kCameraTexCoords, Vector4(ComputeTexCoords(Vector3(), record), 1.0));
    constants.Set(C::kLightTexCoords, Vector4(lightTexCoords, 1.0));
    constants.Set(C::kRoundCenter, Vector4(GetRoundCenter(), 1.0));

    Color tint;
    // An override tint replaces sun, sky and multiple scattering together and is used as given,
    // without the light exponent. Otherwise the ambient light is raised to the exponent here,
    // while the record's light colour already was in DrawPass.
    if (s->GetBillboardRenderingParameters()->GetColorOverride(&tint)) {
        constants.Set(C::kLightColor, Rgba(tint));
        constants.Set(C::kSkyLightColor, Rgba(tint * static_cast<float>(skylightTerm)));
        constants.Set(C::kMultipleScatteringTerm, Rgba(tint * static_cast<float>(multipleScatteringTerm)));
    } else {
        const Color sky = Power(GetStreamData(s)->light.ambient, lightExponent);
        constants.Set(C::kLightColor, Rgba(record->lightColor));
        constants.Set(C::kSkyLightColor, Rgba(sky * static_cast<float>(skylightTerm)));
        constants.Set(C::kMultipleScatteringTerm, Rgba(record->lightColor * static_cast<float>(multipleScatteringTerm)));
    }
    // Edges fade when both the deck and the caller allow it; either one alone turns the flag to 0.
    const double f = fadeEdges && allowFade ? 1.0 : 0.0;
    constants.Set(C::kFadeFlag, Vector4(f, f, fadeFalloff, 1.0));
    constants.Set(C::kVoxelDimensions, Vector4(extent, 1.0));
    constants.Set(C::kViewSampleDimensions, perExtent(Vector3(1.0, 1.0, 1.0)));
    constants.Set(C::kLightSampleDimensions,
                  perExtent(Vector3(lightSamplingDistance, lightSamplingDistance, lightSamplingDistance)));
    // The offset is kept in world axes, so it is turned into the deck's frame before the division
    // by the deck's own axes.
    constants.Set(C::kNoiseOffset, perExtent(ToLocal(GetFrameBasis(GetStreamData(s)), noiseOffset)));
    constants.Set(C::kJitter, perExtent(Vector3(jitter, jitter, jitter)));
    constants.Set(C::kOriginTexCoords, Vector4(record->originTexCoords, 1.0));
    const BillboardRenderingParameters* billboards = s->GetBillboardRenderingParameters();
    const Color& fog = billboards->GetFogColor();
    constants.Set(C::kFogColorAndDensity, Vector4(fog.r, fog.g, fog.b, billboards->GetFogDensity()));
    constants.Set(C::kUnitScale, Vector4(UnitScale, 0.0, 0.0, 1.0));
    // A sample's smoothed cloud draws on voxels up to 0.6 light steps and
    // one voxel of filtering away, and is filtered itself; the filtered
    // clearance may exceed its voxel's by one, and a point lies up to half a
    // voxel from its voxel's centre.
    const double margin = 3.0 + 0.6 * (voxelDimension > 0.0 ? lightSamplingDistance / voxelDimension : 0.0);
    // Both clearance limits are passed as lengths, not voxels. With voxels of 100 and a light step
    // of 250 the margin is 3 + 0.6 x 2.5 = 4.5 voxels, or 450.
    constants.Set(C::kClearance, Vector4(kMaxClearance * voxelDimension, margin * voxelDimension, 0.0, 1.0));
}

} // namespace Welkara
