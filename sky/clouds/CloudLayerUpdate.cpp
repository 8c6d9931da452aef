// A deck's per-frame work: the update (placement, wrapping, curvature,
// visible fraction and growth) and the two-pass draw.
#include <Welkara/Extension/CloudDeck.h>

#include "CloudLayerCullSet.h"
#include "core/RunJobs.h"
#include "LocalFrame.h"

#include <Welkara/AtmosphericConditions.h>
#include <Welkara/Extension/Cloud.h>
#include <Welkara/Extension/CloudLayerTcsUserData.h>
#include <Welkara/Extension/CloudPass.h>
#include <Welkara/Extension/Configuration.h>
#include <Welkara/Extension/MathFunctions.h>
#include <Welkara/Extension/MetaballRenderingParameters.h>
#include <Welkara/Extension/Sky.h>
#include <Welkara/FrameContext.h>
#include <Welkara/ThreadCameraStreamData.h>

#include <cmath>

namespace Welkara {

namespace {

// A cloud last lit by a light more than 5 degrees from the present one (the
// time set anew, a light that jumped) would show the light of another hour:
// the relight budget, which spreads the relights of a light that moves
// slowly over frames, does not hold it back.
const double kStaleLightCosine = std::cos(DegreesToRadians(5.0));
// Fewer relit clouds than this are lit on the drawing thread: handing them
// to the host's threads would gain less than it costs.
constexpr std::size_t kLeastCloudsForJobs = 32;

} // namespace

void CloudDeck::Update(bool geocentric, const FrameContext* context, unsigned nowMs, Camera* camera,
                        ThreadCameraStreamData* stream)
{
    ThreadCameraStreamData* s = ResolveStream(stream);
    CloudLayerTcsUserData* data = GetStreamData(s);
    if (!data || !data->visible) return;
    if (!camera) camera = s->GetCamera();
    ApplyGeocentricAdjustment(geocentric, camera, data);
    WrapClouds(geocentric, camera, data);
    ApplyEarthCurvature(geocentric, context, camera, data);
    UpdateCloudVisibility(camera, context, data);
    if (!growthAnimation) return;

    // A few growth steps per frame, taking the clouds in turn.
    int budget = 10;
    Configuration::GetInt("max-cellular-automata-updates-per-frame", budget);
    const int count = static_cast<int>(data->clouds.size());
    if (growthCursor >= count) growthCursor = 0;
    RandomNumberGenerator* generator = GetRandomNumberGenerator();
    int grown = 0;
    for (int i = 0; i < count && grown < budget; ++i) {
        Cloud* cloud = data->clouds[growthCursor];
        if (++growthCursor >= count) growthCursor = 0;
        if (cloud->UpdateGrowth(nowMs, false, generator, s->GetBillboardBufferProvider(), s)) ++grown;
    }
}

void CloudDeck::UpdateCloudVisibility(Camera*, const FrameContext* context, CloudLayerTcsUserData* data)
{
    if (!visibleFractionSet || !visibleFractionChanged) return;
    visibleFractionChanged = false;
    AtmosphericConditions* conditions = context ? context->conditions : nullptr;
    MillisecondTimer* timer = conditions ? conditions->GetMillisecondTimer() : nullptr;
    for (Cloud* cloud : data->clouds) {
        if (cloud->randomValue > visibleFraction) cloud->Hide(timer, context);
        else cloud->Show(timer, context);
    }
}

bool CloudDeck::Draw(const CloudPass& pass)
{
    CloudPass own = pass;
    own.light = DeckLight(pass.light);
    if (CloudLayerTcsUserData* data = GetStreamData(ResolveStream(pass.stream))) data->light = own.light;
    return DrawPass(own);
}

CloudLight CloudDeck::DeckLight(const CloudLight& light) const
{
    if (!hasOverrideColor) return light;
    const auto overridden = [this](const Color& colour) {
        Color out(static_cast<float>(overrideColor.x), static_cast<float>(overrideColor.y),
                  static_cast<float>(overrideColor.z), 1.0f);
        if (multiplyOverrideColor) {
            out.r *= colour.r;
            out.g *= colour.g;
            out.b *= colour.b;
        }
        return out;
    };
    CloudLight own = light;
    own.direct = overridden(light.direct);
    if (overrideReach == OverrideReach::kDirectAndAmbient) own.ambient = overridden(light.ambient);
    if (overrideReach == OverrideReach::kDirectAndAmbientFromDirect) own.ambient = overridden(own.direct);
    return own;
}

bool CloudDeck::DrawPass(const CloudPass& pass)
{
    ThreadCameraStreamData* s = ResolveStream(pass.stream);
    CloudLayerTcsUserData* data = GetStreamData(s);
    if (!data || !data->cullSet) return false;
    CloudLayerCullSet* cullSet = data->cullSet;
    // The drawing pass consumes the culling result: a deck whose set is not
    // updated again counts as visible.
    if (cullSet->IsCulled()) {
        if (pass.pass == CloudPass::kDrawing) cullSet->ClearCulled();
        return false;
    }
    if (!data->visible) return true;
    Camera* camera = pass.camera ? pass.camera : s->GetCamera();
    s->GetMetaballRenderingParameters()->SetLightDirection(pass.lightDirection);

    // A light point above the deck's top centre, one diagonal toward the light.
    double cx = 0.0, cz = 0.0;
    GetCenter(camera, data, &cx, &cz);
    const double diagonal = std::sqrt(baseLength * baseLength + baseWidth * baseWidth);
    const Vector3 lightPosition =
        ToWorld(Vector3(cx, baseAltitude + thickness, cz), camera->GetBasis3x3()) + pass.lightDirection * diagonal;

    bool forceRelight = pass.forceRelight;
    if (pass.sky && pass.sky->GetSkyBoxGamma() != data->lastSkyGamma) {
        data->lastSkyGamma = pass.sky->GetSkyBoxGamma();
        forceRelight = true;
    }
    const bool changed = CollectClouds(pass, forceRelight, data);
    if (pass.pass == CloudPass::kLighting && !changed) return false;

    if (!SetupDrawState(pass.pass, &lightPosition, &pass.light.direct, s)) {
        data->drawnOnce = true;
        return true;
    }
    const Vector3 viewPosition = wrapAroundCamera ? LocalCameraPosition(camera) : Vector3(cx, 0.0, cz);
    LightOrQueueClouds(pass, forceRelight, lightPosition, viewPosition, camera, data);
    FinishDrawState(pass.pass);
    data->drawnOnce = true;
    return true;
}

bool CloudDeck::CollectClouds(const CloudPass& pass, bool forceRelight, CloudLayerTcsUserData* data)
{
    bool relightAll = pass.relightAll;
    if (data->relightPending) {
        data->relightPending = false;
        relightAll = true;
    }
    WkVector<Cloud*>& collected = data->visibleClouds;
    if (collected.empty() && collected.capacity() < 1024) collected.reserve(1024);
    collected.clear();
    ThreadCameraStreamData* s = data->stream;
    data->cullSet->ResizeBits(s);
    std::vector<bool>& culledBits = data->cullSet->GetBits();
    const bool drawing = pass.pass == CloudPass::kDrawing;
    bool changed = forceRelight;
    for (std::size_t i = 0; i < data->clouds.size(); ++i) {
        Cloud* cloud = data->clouds[i];
        cloud->PrepareForPass(pass.pass, s);
        const bool culled = culledBits[i];
        if (!drawing || !culled || data->preInitClouds) {
            collected.push_back(cloud);
            if (forceRelight) {
                cloud->lightingDirty = true;
                cloud->needsRelight = true;
            } else if (relightAll) {
                if (cloud->NeedsRelight(&pass.lightDirection, s) || (cloud->lightingDirty && !culled)) {
                    cloud->needsRelight = true;
                    changed = true;
                }
            }
        }
        if (drawing) culledBits[i] = false;
    }
    data->preInitClouds = false;
    return changed;
}

void CloudDeck::LightOrQueueClouds(const CloudPass& pass, bool forceRelight, const Vector3& lightPosition,
                                    const Vector3& viewPosition, Camera* camera, CloudLayerTcsUserData* data)
{
    ThreadCameraStreamData* s = data->stream;
    const bool lighting = pass.pass == CloudPass::kLighting;
    const Vector3* lightDirection = &pass.lightDirection;
    int count = 0;
    // The lighting pass takes the clouds' lighting apart and runs it for
    // them all at once: a deck's clouds are lit each from its own voxels
    // alone, and when the sun has moved a degree a thousand of them are lit
    // in one frame.
    defersLighting = lighting;
    WkVector<Cloud*>& lit = data->litClouds;
    lit.clear();
    for (Cloud* cloud : data->visibleClouds) {
        cloud->fade = data->fade;
        cloud->alpha = GetEdgeFade(cloud, &viewPosition, pass.allowEdgeFade, data) * alpha;
        if (lighting && !cloud->needsRelight) continue;
        if (lighting && count >= relightBudget && data->drawnOnce &&
            cloud->litLightDirection.Dot(*lightDirection) >= kStaleLightCosine)
            continue;
        if (!cloud->UpdateForPass(pass.pass, &lightPosition, lightDirection, &pass.light.direct, forceRelight,
                                  pass.sky, pass.passFlag, camera, s))
            continue;
        if (lighting) {
            cloud->MarkLit(lightDirection);
            cloud->needsRelight = false;
            lit.push_back(cloud);
        }
        ++count;
    }
    defersLighting = false;
    // The host's threads, when it lends any (a deck drawn without a context
    // takes its own atmosphere's).
    const FrameContext* host = pass.context ? pass.context : context;
    JobRunner* runner = host && lit.size() >= kLeastCloudsForJobs ? host->jobs : nullptr;
    RunJobs(runner, lit.size(), [&lit](std::size_t i) { lit[i]->LightDeferred(); });
}

} // namespace Welkara
