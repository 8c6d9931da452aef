// Drawing a particle stratocumulus deck: the draw pass takes the light and
// queues the deck; the renderable draw sorts the blocks far to near and
// draws each with its edge and distance fades.
#include "StratocumulusParticleCloudLayer.h"

#include "StratocumulusParticleCloud.h"
#include "clouds/CloudLayerCullSet.h"
#include "clouds/LocalFrame.h"
#include "clouds/stratiform/SheetDistance.h"
#include "core/ConfigValue.h"
#include "core/SkyLight.h"

#include <Welkara/AtmosphericConditions.h>
#include <Welkara/Extension/BillboardRenderingParameters.h>
#include <Welkara/Extension/CloudLayerTcsUserData.h>
#include <Welkara/Extension/MathFunctions.h>
#include <Welkara/Extension/MetaballRenderingParameters.h>
#include <Welkara/Extension/Renderer.h>
#include <Welkara/Extension/ShadowMap.h>
#include <Welkara/FrameContext.h>
#include <Welkara/ThreadCameraStreamData.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace Welkara {

namespace {

Matrix4 Translation(const Vector3& t)
{
    return Matrix4(1.0, 0.0, 0.0, t.x, 0.0, 1.0, 0.0, t.y, 0.0, 0.0, 1.0, t.z, 0.0, 0.0, 0.0, 1.0);
}

// The puff texture's shading, weighted by its density: a puff coloured white
// draws at this share of white (0.7 at its base to 1 at its top).
constexpr double kPuffShading = 0.85;

// What the light on the deck's top is multiplied by, for the strength of the
// sun's or the moon's light (its brightest channel). A sunlit cloud top is
// among the brightest things in view: in full light (the sun's, also low at
// dawn) it is lifted past the puffs' shading, so that the top is white but
// toward the puffs' bases, where at white it stayed a light grey under the
// clear sky over it. Dim light, the moon's (0.3), lights it at the
// underside's shade: a moonlit top shows about as bright as the underside,
// without a glow.
float TopLightLift(float strength)
{
    const double full = SmoothStep(0.5, 1.0, strength);
    const double shade = StratocumulusParticleCloud::kUndersideShade;
    return static_cast<float>(shade + (1.0 / kPuffShading - shade) * full);
}

} // namespace

bool StratocumulusParticleCloudLayer::DrawPass(const CloudPass& pass)
{
    ThreadCameraStreamData* s = ResolveStream(pass.stream);
    if (!IsEnabledFor(s)) return true;
    StratocumulusParticleCloudLayerTcsUserData* record = GetStreamRecord(s);
    CloudLayerTcsUserData* data = GetStreamData(s);
    if (!record || !data) return false;
    if (pass.forceRelight) record->relight = true;
    if (pass.pass != CloudPass::kDrawing) return true;
    if (data->cullSet && data->cullSet->IsCulled()) {
        data->cullSet->ClearCulled();
        return false;
    }

    // The deck's own colour, while in force, replaces both lights below.
    record->topLit = !hasOverrideColor;
    if (hasOverrideColor) {
        record->lightColor = pass.light.direct;
    } else {
        TakeLight(pass.light.direct, pass.context, s, record);
    }
    s->GetMetaballRenderingParameters()->SetLightDirection(pass.lightDirection);
    if (pass.lightDirection.Dot(record->lastLightDirection) < relightThreshold) {
        record->lastLightDirection = pass.lightDirection;
        record->relight = true;
    }
    s->GetRenderer()->AddRenderable(this);
    return true;
}

void StratocumulusParticleCloudLayer::TakeLight(const Color& light, const FrameContext* context,
                                                ThreadCameraStreamData* s,
                                                StratocumulusParticleCloudLayerTcsUserData* record)
{
    Color diffuse(light.r * diffuseScale, light.g * diffuseScale, light.b * diffuseScale, 1.0f);
    diffuse.Normalize();
    Color ambient(0.0f, 0.0f, 0.0f, 1.0f);
    if (const FrameContext* frame = context ? context : GetFrameContext()) {
        const double altitude = frame->conditions ? frame->conditions->GetLocation().altitude : 0.0;
        GetAmbientLight(s, altitude, frame->atmosphereHeight, &ambient);
    }
    const float a = ambientBlend;
    record->lightColor = Color(ambient.r * a + diffuse.r * (1.0f - a), ambient.g * a + diffuse.g * (1.0f - a),
                               ambient.b * a + diffuse.b * (1.0f - a), diffuse.a);
    // The deck's top has the sun and the sky's share in full, in their
    // colour, no brighter than white over its three channels, and lifted by
    // the light's strength; the blend above is what is left of them under
    // the deck.
    Color top(diffuse.r + ambient.r * a, diffuse.g + ambient.g * a, diffuse.b + ambient.b * a, 1.0f);
    const float level = std::max(1.0f, (top.r + top.g + top.b) / 3.0f);
    const float lift = TopLightLift(std::max({light.r, light.g, light.b})) / level;
    record->topLightColor = Color(top.r * lift, top.g * lift, top.b * lift, 1.0f);
}

void StratocumulusParticleCloudLayer::Draw(const FrameContext* context, Camera* camera, Camera* camera2,
                                           BillboardMatrixSource* matrixSource, ViewPositionSource*, bool allowFade,
                                           ThreadCameraStreamData* stream)
{
    ThreadCameraStreamData* s = ResolveStream(stream);
    StratocumulusParticleCloudLayerTcsUserData* record = FindStreamRecord(s);
    CloudLayerTcsUserData* data = GetStreamData(s);
    if (!record || !data || !camera) return;
    if (!camera2) camera2 = camera;
    Renderer* renderer = s->GetRenderer();
    MetaballRenderingParameters* metaballs = s->GetMetaballRenderingParameters();
    BillboardRenderingParameters* billboards = s->GetBillboardRenderingParameters();
    metaballs->SetCameraPosition(camera->GetPosition());

    billboards->SetNoSpinTerm(puffGradient);
    billboards->SetSpinParameter(0.0f);
    billboards->SetSpinEnabled(false);
    billboards->SetFlattening(voxelFlattening);
    billboards->SetPuffsBlendedByAlpha(true);

    // Far blocks first.
    const Vector3& eye = *metaballs->GetCameraPosition();
    WkVector<std::pair<double, StratocumulusParticleCloud*>> keyed;
    keyed.reserve(record->clouds.size());
    for (StratocumulusParticleCloud* cloud : record->clouds)
        keyed.emplace_back((cloud->GetCenter() - eye).SquaredLength(), cloud);
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& x, const auto& y) { return y.first < x.first; });
    for (std::size_t i = 0; i < keyed.size(); ++i) record->clouds[i] = keyed[i].second;
    StratocumulusParticleCloud::resortCount = 0;

    const Vector3 viewPoint =
        wrapAroundCamera ? LocalCameraPosition(camera) : Vector3(data->centerX, 0.0, data->centerZ);
    const double fadeLength = ConfigDouble("stratocumulus-particles-distance-fade-length", 0.0);
    const double fadeMinimum = ConfigDouble("stratocumulus-particles-distance-fade-min", 0.5);
    const ShadowMap* shadowMap = s->GetShadowMap();
    const bool shadowPass = shadowMap && shadowMap->IsRendering();
    const Matrix3& frame = GetFrameBasis(data);
    CloudLight puffLight = data->light;
    puffLight.direct = record->lightColor;
    for (StratocumulusParticleCloud* cloud : record->clouds) {
        if (record->relight) cloud->MarkForRecompile();
        // The block's centre has sunk with the earth's curvature already.
        const Vector3& p = cloud->GetCenter();
        Camera placed(*camera2);
        placed.MultiplyModelview(Translation(p));
        renderer->SetModelviewMatrix(placed.GetModelview());
        const double edge = GetCloudEdgeFade(cloud, viewPoint, allowFade, data);
        const double distance =
            shadowPass ? 1.0
                       : GetDistanceFade((p - camera->GetPosition()).SquaredLength(), cloud->GetSize(), fadeLength,
                                         fadeMinimum);
        cloud->Draw(data->fade * alpha * edge * distance, frame, puffLight,
                    record->topLit ? &record->topLightColor : nullptr, context, camera, &placed, matrixSource, s);
        renderer->SetModelviewMatrix(camera2->GetModelview());
    }

    record->relight = false;
    billboards->SetNoSpinTerm(0.0);
    billboards->SetSpinEnabled(true);
    billboards->SetFlattening(1.0f);
    billboards->SetPuffsBlendedByAlpha(false);
}

double StratocumulusParticleCloudLayer::GetCloudEdgeFade(StratocumulusParticleCloud* cloud, const Vector3& view,
                                                         bool allowFade, CloudLayerTcsUserData* data)
{
    if (!(wrapAroundCamera || cloudWrapping) || !fadeEdges || !allowFade) return 1.0;
    const double s = cloud->GetSize();
    const Vector3 p = ToLocal(GetFrameBasis(data), cloud->GetCenter());
    const double hl = baseLength * 0.5, hw = baseWidth * 0.5;
    const double t = std::min({1.0, (view.x + hl - (p.x + s)) / hl, (p.x - s - (view.x - hl)) / hl,
                               (view.z + hw - (p.z + s)) / hw, (p.z - s - (view.z - hw)) / hw});
    const double l = Clamp(1.0 - t, 0.0, 1.0);
    return 1.0 - std::pow(l, 5.0);
}

double StratocumulusParticleCloudLayer::GetDistanceFade(double squaredDistance, double blockSize, double fadeLength,
                                                       double minimum)
{
    if (fadeLength <= 0.0) return 1.0;
    const double reach = blockSize * fadeLength;
    return std::max(minimum, std::min(1.0, squaredDistance / (reach * reach)));
}

Vector3* StratocumulusParticleCloudLayer::GetWorldPosition(Vector3* out, ThreadCameraStreamData* stream)
{
    ThreadCameraStreamData* s = ResolveStream(stream);
    CloudLayerTcsUserData* data = GetStreamData(s);
    if (!data) return out;
    *out = ToWorld(Vector3(data->centerX, baseAltitude, data->centerZ), s->GetCamera()->GetBasis3x3());
    return out;
}

Vector3* StratocumulusParticleCloudLayer::GetSortPosition(Vector3* out, Camera* camera,
                                                          ThreadCameraStreamData* stream)
{
    GetNearestPlanePoint(&out->x, &out->y, &out->z, camera, stream);
    return out;
}

double StratocumulusParticleCloudLayer::PlaneDistance(const Vector3& eye, const Vector3& point, double planeHeight,
                                                      const Matrix4& modelview, bool rightHanded, bool byScreenDepth,
                                                      ThreadCameraStreamData* stream)
{
    return SheetDistance(eye, point, planeHeight, stream->GetCamera()->GetBasis3x3(), modelview, rightHanded,
                         byScreenDepth);
}

double StratocumulusParticleCloudLayer::GetDistance(const Vector3* cameraPosition, const Vector3* sortPosition,
                                                    const Matrix4* modelview, bool rightHanded, bool byScreenDepth,
                                                    Camera*, ThreadCameraStreamData* stream)
{
    ThreadCameraStreamData* s = ResolveStream(stream);
    if (ConfigBool("stratocumulus-force-planar-sort", false) || wrapAroundCamera) {
        const Matrix3& basis = s->GetCamera()->GetBasis3x3();
        Vector3 world;
        GetWorldPosition(&world, s);
        const double base = ToLocal(basis, world).y;
        const double y = ToLocal(basis, *cameraPosition).y;
        if (base < y && y < base + thickness) return 0.0;
        return std::min(PlaneDistance(*cameraPosition, *sortPosition, base, *modelview, rightHanded, byScreenDepth, s),
                        PlaneDistance(*cameraPosition, *sortPosition, base + thickness, *modelview, rightHanded,
                                      byScreenDepth, s));
    }
    if (byScreenDepth) {
        const double z = modelview->MultiplyVector3(*sortPosition).z;
        return rightHanded ? -z : z;
    }
    return (*sortPosition - *cameraPosition).Length();
}

} // namespace Welkara
