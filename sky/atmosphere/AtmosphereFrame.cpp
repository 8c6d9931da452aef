// The façade's per-frame passes: sky, objects, shadow map and environment map.
#include <Welkara/Atmosphere.h>

#include "AtmosphereTcsUserData.h"
#include "clouds/CloudLayerSorter.h"
#include "clouds/cumulus/CumulusCloudRenderingParameters.h"
#include "core/ConfigValue.h"
#include "core/Profiler.h"
#include "core/ScopedTimer.h"

#include <Welkara/AtmosphericConditions.h>
#include <Welkara/Color.h>
#include <Welkara/Extension/AtmosphereFromSpace.h>
#include <Welkara/Extension/BillboardMatrixSource.h>
#include <Welkara/Extension/BillboardRenderingParameters.h>
#include <Welkara/Extension/CloudDeck.h>
#include <Welkara/Extension/CloudPass.h>
#include <Welkara/Extension/Configuration.h>
#include <Welkara/Extension/CrepuscularRays.h>
#include <Welkara/Extension/EnvironmentMap.h>
#include <Welkara/Extension/Ephemeris.h>
#include <Welkara/Extension/LensFlare.h>
#include <Welkara/Extension/MathFunctions.h>
#include <Welkara/Extension/PrecipitationManager.h>
#include <Welkara/Extension/Renderer.h>
#include <Welkara/Extension/ScenePasses.h>
#include <Welkara/Extension/ShadowMap.h>
#include <Welkara/Extension/Sky.h>
#include <Welkara/Extension/SkyDrawingParameters.h>
#include <Welkara/Extension/ViewPositionSource.h>
#include <Welkara/MillisecondTimer.h>
#include <Welkara/ThreadCameraStreamData.h>
#include <Welkara/UnitScale.h>

#include <HalvanePlatform/Clock.h>
#include <HalvanePlatform/Mutex.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Welkara {

namespace {

// The frame-rate meter's readings, shared by every façade.
std::int64_t counterFrequency = 0;
// Taken at the end of every UpdateFrameRate call, so the next call measures from there.
std::int64_t previousCounter = 0;
// The clock second of the last measurement, which limits the meter to one new value a second.
std::int64_t lastMeasuredSecond = 0;

// Gives 0 without conditions or a timer. DriftWithWind takes a previous reading of 0 to mean that
// there was none.
unsigned CurrentMilliseconds(AtmosphericConditions* conditions)
{
    MillisecondTimer* timer = conditions ? conditions->GetMillisecondTimer() : nullptr;
    return timer ? timer->GetMilliseconds() : 0;
}

// The decks in drawing order: the sorter's list, else (no memory for a
// sorter) the conditions' table in handle order.
WkVector<CloudDeck*> LayersInDrawingOrder(AtmosphereTcsUserData* record, AtmosphericConditions* conditions)
{
    // The sorter must have been built and sorted for this frame; DrawObjects does so before
    // DrawDecks asks for the list.
    if (record && record->sorter) return record->sorter->GetLayers();
    WkVector<CloudDeck*> layers;
    for (const auto& entry : conditions->GetCloudLayers()) layers.push_back(CloudDeck::Of(entry.second));
    return layers;
}

// A pass of the decks for the stream's camera, in the sky's light on the
// clouds: the caller sets the light's direction, the clock and the flags.
CloudPass CloudPassFor(int kind, const AtmosphereTcsUserData* record, Sky* sky, const FrameContext* context,
                       Camera* camera, ViewPositionSource* view, ThreadCameraStreamData* stream)
{
    CloudPass pass;
    pass.pass = kind;
    sky->GetCloudLightColor(&pass.light.direct);
    // UpdateSkyLight stored this colour in the record, so the sky's light must have been updated
    // before a pass is made. The sky and the record must not be null here.
    pass.light.ambient = record->cloudAmbient;
    pass.sky = sky;
    pass.context = context;
    pass.camera = camera;
    // Culling follows the drawing camera by default; the shadow map puts the light's camera here
    // instead.
    pass.cullCamera = camera;
    pass.viewPosition = view;
    pass.stream = stream;
    return pass;
}

// The billboards' fog density at the viewer's altitude.
double BillboardFogDensity(const AtmosphericConditions& conditions)
{
    double scaleHeight = 8435.0;
    Configuration::GetDouble("atmosphere-scale-height-meters", scaleHeight);
    // Fog thins with height: at one scale height the factor is exp(-1), about 0.368, so a
    // visibility of 10000 gives 0.0001 * 0.368 = 0.0000368.
    double thinning = std::exp(-conditions.GetLocation().altitude / (scaleHeight * UnitScale));
    // From far out in space the exponential underflows to zero; this floor keeps the density above
    // zero.
    if (thinning <= 0.0) thinning = 1e-9;
    // Below zero altitude the exponential exceeds 1, and the cap keeps the fog no denser than the
    // visibility asks for.
    return (1.0 / conditions.GetVisibility()) * std::min(1.0, thinning);
}

// The crepuscular rays' strength and light for the objects pass.
void UpdateRays(CrepuscularRays* rays, float strength, double coverage, bool geocentric, Sky* sky, Camera* camera,
                ThreadCameraStreamData* stream)
{
    Color sunColor;
    if (sky) sky->GetSunColor(&sunColor);
    rays->SetStrength(strength);
    // Without a sky the rays are still updated, with no ephemeris and a default colour.
    rays->Update(sky ? sky->GetEphemeris() : nullptr, sunColor, geocentric, coverage, camera, stream);
}

// The fog of the precipitation around the camera, when it reduces the
// visibility: the renderer's, the billboards' and the sky's distance.
void FogFromPrecipitation(PrecipitationManager& precipitation, bool monochrome, Sky* sky,
                          ThreadCameraStreamData* stream)
{
    BillboardRenderingParameters* billboards = stream->GetBillboardRenderingParameters();
    Color fog = billboards->GetFogColor();
    // Green is copied to red and blue, which makes the fog grey at green's brightness.
    if (monochrome) fog.r = fog.b = fog.g;
    const double reduction = precipitation.GetVisibilityReduction();
    // Leaving here keeps what DrawDecks has just set: renderer fog off and no distance override.
    if (reduction <= 0.0) return;
    const float rgba[4] = {fog.r, fog.g, fog.b, fog.a};
    Renderer* renderer = stream->GetRenderer();
    renderer->EnableFog(true);
    renderer->ConfigureFog(reduction, 0.0, 0.0, rgba);
    billboards->SetFogColor(fog);
    billboards->SetFogDensity(reduction);
    // The reduction is a density and the sky wants a distance, hence the inverse: 0.002 becomes
    // 500. The return above also keeps this from dividing by zero.
    sky->SetFogDistanceOverride(1.0 / reduction);
}

// The clouds' fill at a fraction of the view's resolution. A small view
// keeps enough rows for its puffs' texture, and its fill is cheap anyway;
// the ray march, smooth by nature, keeps fewer, or a small view would march
// more rays than a large one.
void ReduceCloudResolution(Renderer* renderer)
{
    int puffDivisor = 1, rayMarchDivisor = 1, minimumHeight = 0, rayMarchMinimumHeight = 0;
    Configuration::GetInt("cloud-resolution-divisor", puffDivisor);
    Configuration::GetInt("volumetric-cloud-resolution-divisor", rayMarchDivisor);
    Configuration::GetInt("cloud-resolution-minimum-height", minimumHeight);
    Configuration::GetInt("volumetric-cloud-resolution-minimum-height", rayMarchMinimumHeight);
    int x = 0, y = 0, width = 0, height = 0;
    // Asks the renderer for the size, so the viewport has to be set before this runs.
    renderer->GetViewport(&x, &y, &width, &height);
    // The largest divisor that still leaves the minimum rows. With a height of 1080 and a minimum
    // of 300 it is 3, so a configured divisor of 4 is cut to 3. A view of 200 rows would give 0,
    // which is raised to 1, full resolution. A minimum of zero or less means no limit by rows.
    auto largest = [height](int minimum) {
        return minimum > 0 ? std::max(1, height / minimum) : Renderer::kMaxReducedResolution;
    };
    renderer->SetReducedResolution(std::min(puffDivisor, largest(minimumHeight)),
                                   std::min(rayMarchDivisor, largest(rayMarchMinimumHeight)));
}

// The light on rain and snow: the sun's or the moon's, at its brightest
// channel's scale, times "precipitation-direct-light", with the sky's.
Color PrecipitationLight(const CloudLight& light)
{
    float directScale = 1.0f;
    Configuration::GetFloat("precipitation-direct-light", directScale);
    // Works on a copy, so the pass's own light is unchanged. If the scaled colour is (1, 0.8, 0.6)
    // and the setting 0.5, the direct part is (0.5, 0.4, 0.3); an ambient of 0.2 per channel makes
    // it (0.7, 0.6, 0.5).
    Color p = light.direct;
    p.Normalize();
    p.r *= directScale;
    p.g *= directScale;
    p.b *= directScale;
    p = p + light.ambient;
    p.Clamp();
    return p;
}

// The fog the objects pass leaves, which the host's queries read.
void KeepFogState(Renderer& renderer, AtmosphereTcsUserData* record)
{
    double density = 0.0, start = 0.0, end = 0.0;
    float rgba[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    renderer.GetFog(&density, &start, &end, rgba);
    record->fogEnabled = renderer.IsFogEnabled();
    record->fogDensity = density;
    record->fogR = rgba[0];
    record->fogG = rgba[1];
    record->fogB = rgba[2];
}

// The façade's passes as an environment map calls them for its faces.
class FacadePasses final : public ScenePasses {
public:
    explicit FacadePasses(Atmosphere& owner) : owner_(owner) {}

    bool DrawSky(bool drawSkyBox, bool geocentric, double skyBoxSize, bool drawStars, bool clearDepth,
                 bool drawSunAndMoon, void* frameKey, double skyBoxOffsetAngle, double overcast,
                 ThreadCameraStreamData* stream) override
    {
        return owner_.DrawSky(drawSkyBox, geocentric, skyBoxSize, drawStars, clearDepth, drawSunAndMoon, frameKey,
                              skyBoxOffsetAngle, overcast, stream);
    }
    bool DrawObjects(bool drawQueuedObjects, bool drawPrecipitation, bool queuedObjectsReadDepth,
                     float crepuscularRays, bool queuedObjectsWriteDepth, void* frameKey, bool backfaceCullClockwise,
                     bool ignored, bool cloudDrawFlag, bool geocentric, ThreadCameraStreamData* stream) override
    {
        return owner_.DrawObjects(drawQueuedObjects, drawPrecipitation, queuedObjectsReadDepth, crepuscularRays,
                                  queuedObjectsWriteDepth, frameKey, backfaceCullClockwise, ignored, cloudDrawFlag,
                                  geocentric, stream);
    }

private:
    // Only borrowed. GetEnvironmentMap makes this object on its stack for a single call, so the
    // façade outlives it.
    Atmosphere& owner_;
};

} // namespace

// Frame keys belong to the default stream alone; for another stream the record gets null, as
// GetEnvironmentMap also drops its key there.
void Atmosphere::StoreFrameKey(AtmosphereTcsUserData* record, ThreadCameraStreamData* stream, void* frameKey)
{
    if (record) record->frameKey = stream == context_.defaultStream ? frameKey : nullptr;
}

// Runs one sky pass: push the camera to the renderer, update and cull if that is still due, light
// sky and clouds, then draw the sky. Returns false without a stream or with a negative box size.
// The update, cull and lighting steps feed each other, so their order matters.
bool Atmosphere::DrawSky(bool drawSkyBox, bool geocentric, double skyBoxSize, bool drawStars, bool clearDepth,
                         bool drawSunAndMoon, void* frameKey, double skyBoxOffsetAngle, double overcast,
                         ThreadCameraStreamData* stream)
{
    ThreadCameraStreamData* s = Resolve(stream);
    if (!s) return false;
    Camera* c = s->GetCamera();
    AtmosphereTcsUserData* record = GetStreamUserData(s);
    StoreFrameKey(record, s, frameKey);
    // Every way out from here on must clear this flag again, as the early return below does.
    s->SetInDrawSky(true);
    // Tells GenerateShadowMap that a sky pass came before it, so it restores the camera's culling
    // afterwards. DrawObjects clears it.
    record->skyDrawn = true;
    // Leaves before any renderer state is pushed, so there is nothing to pop.
    if (skyBoxSize < 0.0) {
        s->SetInDrawSky(false);
        return false;
    }
    if (s == context_.defaultStream && s->GetPrecipitationManager())
        s->GetPrecipitationManager()->SetFrameKey(frameKey);

    Renderer* renderer = s->GetRenderer();
    renderer->HeartBeat();
    renderer->PushAllState();
    PushCameraMatrices(c, s, true);
    PushViewport(renderer, c);
    PushDepthRange(renderer, c);
    s->SyncRendererContext();
    // UpdateSkyAndClouds and CullCloudLayersForStream return at once until this is set, so it has
    // to come before they are called below.
    record->rendererSynchronised = true;

    const double fogDensity = BillboardFogDensity(*context_.conditions);
    BillboardRenderingParameters* billboards = s->GetBillboardRenderingParameters();
    billboards->SetFogDensity(fogDensity);
    billboards->SetHazeDensity(BillboardRenderingParameters::kHazeAtVisibility * fogDensity);
    double hazeScaleHeight = 1500.0;
    Configuration::GetDouble("haze-scale-height-meters", hazeScaleHeight);
    billboards->SetHazeScaleHeight(hazeScaleHeight * UnitScale);

    float depthNear = 0.0f, depthFar = 1.0f;
    // Depth counts as reversed only when the camera supplies a range whose near value is the
    // larger, such as near 1 and far 0.
    renderer->SetReverseZ(c->GetDepthRange(depthNear, depthFar) && depthNear > depthFar);

    // A pass that draws nothing readies the frame (the update, the culling,
    // the sky's overcast and light, the clouds' light) for the frame's next
    // pass that draws, which draws the sky as readied behind the scene drawn
    // between them.
    const bool drawing = drawSkyBox || drawStars;
    // Read before the next line overwrites it. A pass with neither box nor stars leaves skyReady
    // true; the next drawing pass finds ready true, skips the preparation and sets skyReady false,
    // so the pass after that prepares again.
    const bool ready = drawing && record->skyReady;
    record->skyReady = !drawing;

    // The update and culling run once a frame: here unless the application
    // ran them itself since the last sky pass.
    if (!ready && !record->skyUpdated) UpdateSkyAndClouds(geocentric, s);
    if (!ready && !record->layersCulled) CullCloudLayersForStream(false, c, c, s);

    // Taken only here because UpdateSkyAndClouds above locks the same mutex for itself.
    Platform::ScopedLock lock(mutex_);
    renderer->UnbindShader();
    renderer->SetDefaultState();
    s->GetCumulusCloudRenderingParameters()->ResetRecompileCount();
    {
        ScopedTimer timer("Render Atmosphere / Draw Sky");
        Sky* sky = s->GetSky();
        // Comes before the horizon colour is read and the clouds are lit, as both depend on the
        // sky's updated light.
        if (sky && !ready) UpdateSkyLight(sky, overcast, record, s);
        if (sky) {
            Color horizon;
            sky->GetHorizonColor(&horizon, 0.0f, c);
            // The billboards fade into the horizon's colour. This is set even for a readied sky,
            // whose preparation is skipped.
            billboards->SetFogColor(horizon);
        }

        if (!ready) {
            // The lighting pass sees no fog.
            billboards->SetFogDensity(BillboardRenderingParameters::kNoFogDensity);
            // Needs the ambient colour that UpdateSkyLight has just stored in the record.
            UpdateCloudLighting(s);
            billboards->SetFogDensity(fogDensity);
        }
        if (clearDepth) renderer->ClearDepth(fogDensity);

        if (sky && (drawSkyBox || drawStars)) {
            SkyDrawingParameters parameters;
            parameters.drawingDisabled = 0;
            parameters.skyBoxSize = skyBoxSize;
            parameters.fog = false;
            parameters.darkSky = false;
            parameters.drawStars = drawStars;
            parameters.clearDepth = clearDepth;
            parameters.drawSunAndMoon = drawSunAndMoon;
            // The caller gives degrees and the sky takes radians, so 90 becomes about 1.571.
            parameters.skyBoxOffsetAngle = DegreesToRadians(skyBoxOffsetAngle);
            parameters.drawSkyBox = drawSkyBox;
            parameters.lightPollution = static_cast<float>(context_.conditions->GetLightPollution());
            parameters.outputScale = context_.outputScale;
            parameters.geocentric = geocentric;
            // The sun's glare waits for the objects pass, which finds how
            // much of the sun the scene leaves in sight; an environment
            // map's faces are no viewer's and take it with the sky.
            LensFlare* flare = s->GetLensFlare();
            const bool measured = !s->IsDrawingEnvironmentMap() && flare && flare->MeasuresSun();
            sky->SetSunGlareOverScene(measured);
            const unsigned now = CurrentMilliseconds(context_.conditions);
            sky->Draw(parameters, context_.random, now, c);
            // What the scene then draws over the sun is measured against the
            // sky as drawn here.
            if (measured) {
                BillboardMatrixSource matrixSource(c);
                flare->MarkSunUncovered(geocentric, context_.outputScale, now, c, &matrixSource);
            }
        }
        if (sky && atmosphereFromSpace_) DrawAtmosphereFromSpace(sky, s);
        if (Profiler* profiler = Profiler::Get()) profiler->Report();
        renderer->UnbindShader();
        renderer->PopAllState();
    }
    // Cleared at the end of every pass, so an update or culling the
    // application ran itself counts for this frame only.
    record->skyUpdated = false;
    record->layersCulled = false;
    s->SetInDrawSky(false);
    return true;
}

// Hands overcast, layer transmission, light pollution and turbidity to the sky before its Update.
// The clouds' ambient colour is read after it, for the lighting and drawing passes to use from the
// record.
void Atmosphere::UpdateSkyLight(Sky* sky, double overcast, AtmosphereTcsUserData* record,
                                ThreadCameraStreamData* stream)
{
    // Zero or a negative value switches overcast off, so a value from an earlier frame does not
    // linger.
    if (overcast > 0.0) {
        double ambient = 0.2, direct = 0.0;
        Configuration::GetDouble("stratus-light-transmission-ambient", ambient);
        Configuration::GetDouble("stratus-light-transmission-direct", direct);
        sky->SetOvercast(true);
        sky->SetOvercastParameters(overcast, ambient, direct);
    } else {
        sky->SetOvercast(false);
    }
    Camera* c = stream->GetCamera();
    for (const auto& entry : context_.conditions->GetCloudLayers())
        CloudDeck::Of(entry.second)->ComputeLightTransmission(sky, c, stream);
    sky->SetLightPollution(context_.conditions->GetLightPollution());
    sky->SetTurbidity(context_.conditions->GetTurbidity());
    sky->Update(context_.conditions->GetLocation().altitude);
    sky->GetCloudAmbientColor(&record->cloudAmbient);
}

// The caller has checked that atmosphereFromSpace_ exists; it is used here without a test.
void Atmosphere::DrawAtmosphereFromSpace(Sky* sky, ThreadCameraStreamData* stream)
{
    Vector3 sun;
    sky->GetSunPositionGeocentric(&sun);
    atmosphereFromSpace_->Draw(sun, Vector3(), context_.conditions->GetLocation().altitude, &context_,
                               stream->GetCamera(), stream);
}

// Brings the sun and moon, the wind drift and the layers up to the present. A host may call it
// ahead of DrawSky, which then does not repeat it; before the stream's first sky pass it does
// nothing.
void Atmosphere::UpdateSkyAndClouds(bool geocentric, ThreadCameraStreamData* stream)
{
    ThreadCameraStreamData* s = Resolve(stream);
    if (!context_.conditions || !s) return;
    AtmosphereTcsUserData* record = GetStreamUserData(s);
    if (!record->rendererSynchronised) return;
    Platform::ScopedLock lock(mutex_);
    Camera* c = s->GetCamera();
    if (Sky* sky = s->GetSky()) {
        if (Ephemeris* ephemeris = sky->GetEphemeris())
            ephemeris->Update(context_.conditions->GetTime(), context_.conditions->GetLocation(),
                              s->GetRenderer()->IsRightHanded());
    }
    // Moves the layers before they are tested for culling and sets the milliseconds that each
    // Update receives.
    DriftWithWind(record, s);
    for (const auto& entry : context_.conditions->GetCloudLayers()) {
        CloudDeck* layer = CloudDeck::Of(entry.second);
        // A culled layer is not updated this time, though the wind has already moved it.
        if (!layer->IsCulled(&context_, c, c, s)) layer->Update(geocentric, &context_, record->milliseconds, c, s);
    }
    record->skyUpdated = true;
}

// Applies the drift alone and does not mark the sky as updated, so the next DrawSky still runs its
// update. That update drifts only by the time passed since this call, as both share the record's
// last reading.
void Atmosphere::CatchUpWindDrift(ThreadCameraStreamData* stream)
{
    ThreadCameraStreamData* s = Resolve(stream);
    if (!context_.conditions || !s) return;
    Platform::ScopedLock lock(mutex_);
    DriftWithWind(GetStreamUserData(s), s);
}

void Atmosphere::DriftWithWind(AtmosphereTcsUserData* record, ThreadCameraStreamData* stream)
{
    record->milliseconds = CurrentMilliseconds(context_.conditions);
    // The first call has no earlier reading and must not move the clouds by the whole clock value.
    // After that, 5000 followed by 5016 gives 16 * 0.001 = 0.016 seconds.
    record->dt = record->previousMilliseconds == 0
                     ? 0.0
                     : static_cast<double>(record->milliseconds - record->previousMilliseconds) * 0.001;
    record->previousMilliseconds = record->milliseconds;
    context_.conditions->ApplyWindDrift(record->dt, *stream->GetCamera(), stream);
}

// A null camera means the stream's own, used both for the view and for culling.
void Atmosphere::CullCloudLayers(bool lock, Camera* camera, ThreadCameraStreamData* stream)
{
    ThreadCameraStreamData* s = Resolve(stream);
    if (!s) return;
    if (!camera) camera = s->GetCamera();
    CullCloudLayersForStream(lock, camera, camera, s);
}

// The two cameras differ only for the shadow map, which culls against the light's view while the
// eye's camera stays the viewer. Marks the layers as culled, so a caller that culled for another
// view must clear the mark.
void Atmosphere::CullCloudLayersForStream(bool lock, Camera* camera, Camera* cullCamera,
                                          ThreadCameraStreamData* stream)
{
    ThreadCameraStreamData* s = Resolve(stream);
    if (!s) return;
    AtmosphereTcsUserData* record = GetStreamUserData(s);
    if (!record->rendererSynchronised) return;
    // A null mutex means no locking, for callers that ask for none.
    Platform::ScopedLock guard(lock ? mutex_ : nullptr);
    for (const auto& entry : context_.conditions->GetCloudLayers())
        CloudDeck::Of(entry.second)->UpdateCullSet(camera, cullCamera, s);
    record->layersCulled = true;
}

// Runs a lighting pass over every layer in table order, as nothing is drawn in front of anything
// else here. Without a sky it returns and keeps a forced relight pending.
void Atmosphere::UpdateCloudLighting(ThreadCameraStreamData* stream)
{
    ThreadCameraStreamData* s = Resolve(stream);
    Sky* sky = s ? s->GetSky() : nullptr;
    if (!sky) return;
    AtmosphereTcsUserData* record = GetStreamUserData(s);
    Camera* c = s->GetCamera();
    // Straight up is the starting direction, should the query leave its outputs alone.
    float x = 0.0f, y = 1.0f, z = 0.0f;
    GetSunOrMoonPosition(&x, &y, &z, s);
    ViewPositionSource view(c);
    CloudPass lighting = CloudPassFor(CloudPass::kLighting, record, sky, &context_, c, &view, s);
    lighting.lightDirection = Vector3(x, y, z);
    lighting.forceRelight = record->forcedRelight;
    lighting.relightAll = context_.conditions->IsTimeToRelight();
    lighting.nowMs = CurrentMilliseconds(context_.conditions);
    for (const auto& entry : context_.conditions->GetCloudLayers()) CloudDeck::Of(entry.second)->Draw(lighting);
    // The request holds for one pass only, so it is cleared once every layer has seen it.
    record->forcedRelight = false;
}

// Only sets a flag. The work waits for the next lighting pass, and a drawing pass over a readied
// sky runs none, so the flag stays set through it.
void Atmosphere::ForceLightingRecompute(ThreadCameraStreamData* stream)
{
    if (AtmosphereTcsUserData* record = GetStreamUserData(Resolve(stream))) record->forcedRelight = true;
}

// Both matrices must have been set by the host. With just one, neither is sent and the renderer is
// told that none was supplied.
void Atmosphere::PushCameraMatrices(Camera* camera, ThreadCameraStreamData* stream, bool switchContext)
{
    ThreadCameraStreamData* s = Resolve(stream);
    if (!s || !camera) return;
    Renderer* renderer = s->GetRenderer();
    if (camera->HasModelview() && camera->HasProjection()) {
        // Only DrawSky asks for the context switch; the objects and shadow passes push matrices
        // without it.
        if (switchContext) s->SetRendererContext();
        renderer->SetModelviewMatrix(camera->GetModelview());
        renderer->SetProjectionMatrix(camera->GetProjection());
        renderer->SetModelviewSupplied(true);
    } else {
        renderer->SetModelviewSupplied(false);
    }
}

void Atmosphere::PushViewport(Renderer* renderer, Camera* camera)
{
    int x = 0, y = 0, w = 0, h = 0;
    if (camera->GetViewport(x, y, w, h)) {
        renderer->SetViewport(x, y, w, h);
        renderer->SetViewportSupplied(true);
    } else {
        // Clears the mark of an earlier camera, so the renderer does not take that one's viewport
        // for this camera's.
        renderer->SetViewportSupplied(false);
    }
}

void Atmosphere::PushDepthRange(Renderer* renderer, Camera* camera)
{
    // These defaults go unused unless the camera supplies a range; otherwise the renderer learns
    // that there is none.
    float zNear = 0.0f, zFar = 1.0f;
    if (camera->GetDepthRange(zNear, zFar)) {
        renderer->SetDepthRange(zNear, zFar);
        renderer->SetDepthRangeSupplied(true);
    } else {
        renderer->SetDepthRangeSupplied(false);
    }
}

// Draws the clouds, the host's queued objects, precipitation, rays and flare after the sky. It
// uses the light and the clock left in the record by the sky pass. Returns false only without a
// stream; without a sky the decks and precipitation are left out and the pass still counts as
// done.
bool Atmosphere::DrawObjects(bool drawQueuedObjects, bool drawPrecipitation, bool queuedObjectsReadDepth,
                             float crepuscularRays, bool queuedObjectsWriteDepth, void* frameKey,
                             bool backfaceCullClockwise, bool, bool cloudDrawFlag, bool geocentric,
                             ThreadCameraStreamData* stream)
{
    ThreadCameraStreamData* s = Resolve(stream);
    // Before Initialize there is no stream and nothing is drawn, as DrawSky says.
    if (!s) return false;
    Camera* c = s->GetCamera();
    AtmosphereTcsUserData* record = GetStreamUserData(s);
    StoreFrameKey(record, s, frameKey);
    s->SetInDrawObjects(true);
    // The camera's culling has now been used, so a later shadow map need not restore it.
    record->skyDrawn = false;
    // A sky readied before this pass belongs to the scene just finished; the next sky pass must
    // prepare its own.
    record->skyReady = false;
    ScopedTimer timer("Render Atmosphere / Draw Objects");
    PrecipitationManager* precipitation = s->GetPrecipitationManager();
    if (s == context_.defaultStream && precipitation) precipitation->SetFrameKey(frameKey);

    Renderer* renderer = s->GetRenderer();
    renderer->HeartBeat();
    const AtmosphericConditions::CloudLayerTable& layers = context_.conditions->GetCloudLayers();
    const double coverage = layers.empty() ? 0.0 : GetCloudCoverage(c, s);
    // Rays need gaps in a cloud cover, so with no layers or full coverage their strength is zero
    // and they are neither updated nor drawn.
    const float rays = layers.empty() || coverage >= 1.0 ? 0.0f : crepuscularRays;

    renderer->PushAllState();
    renderer->BackfaceCullClockwise(backfaceCullClockwise);
    renderer->UnbindShader();
    renderer->SetDefaultState();
    PushCameraMatrices(c, s, false);
    PushViewport(renderer, c);
    PushDepthRange(renderer, c);

    Sky* sky = s->GetSky();
    CrepuscularRays* raysObject = rays > 0.0f ? s->GetCrepuscularRays() : nullptr;
    if (raysObject) UpdateRays(raysObject, rays, coverage, geocentric, sky, c, s);

    Platform::ScopedLock lock(mutex_);
    // The list is built afresh each pass, so added or removed layers are picked up, and then
    // sorted for this camera. LayersInDrawingOrder reads it from DrawDecks.
    if (record->sorter) {
        record->sorter->BuildLayerList(layers, s);
        record->sorter->Sort(c, GetEnforceStrictWeakOrdering(), s);
    }
    if (sky) {
        ViewPositionSource view(c);
        CloudPass drawing = CloudPassFor(CloudPass::kDrawing, record, sky, &context_, c, &view, s);
        sky->GetDominantLightDirection(&drawing.lightDirection);
        drawing.lightDirection.Normalize();
        // Uses the reading of the last drift, so the layers are drawn for the same moment they
        // were updated to.
        drawing.nowMs = record->milliseconds;
        drawing.passFlag = cloudDrawFlag;
        DrawDecks(drawing, drawQueuedObjects, queuedObjectsReadDepth, queuedObjectsWriteDepth, raysObject, record);
        // Has to follow DrawDecks, which resets the intensities and lets the layers set them anew.
        if (drawPrecipitation && precipitation) precipitation->Draw(PrecipitationLight(drawing.light));
    }
    if (raysObject) raysObject->Draw(context_.outputScale, s);
    // Comes after the scene, so that what was drawn over the sun counts in its visibility.
    DrawLensFlare(geocentric, sky, c, s);
    renderer->UnbindShader();
    renderer->BackfaceCullClockwise(true);
    UpdateFrameRate(s);
    renderer->PopAllState();
    // Reads the fog after the pop, so the record holds what the renderer reports once the pushed
    // state is back.
    KeepFogState(*renderer, record);
    s->SetInDrawObjects(false);
    return true;
}

// Settles the fog first, then draws the decks in order with the queued objects in between or at
// the end. The stream, camera and sky are taken from the pass and must not be null.
void Atmosphere::DrawDecks(const CloudPass& drawing, bool drawQueuedObjects, bool queueReadsDepth,
                           bool queueWritesDepth, CrepuscularRays* rays, AtmosphereTcsUserData* record)
{
    ThreadCameraStreamData* s = drawing.stream;
    Camera* c = drawing.camera;
    Sky* sky = drawing.sky;
    Renderer* renderer = s->GetRenderer();
    PrecipitationManager* precipitation = s->GetPrecipitationManager();
    // Undoes what precipitation set in the last frame. FogFromPrecipitation switches it on again
    // only while the visibility is reduced.
    sky->SetFogDistanceOverride(0.0);
    renderer->EnableFog(false);
    if (precipitation) {
        precipitation->ResetIntensities();
        precipitation->ApplySettings();
    }
    const WkVector<CloudDeck*> sorted = LayersInDrawingOrder(record, context_.conditions);
    // A layer's precipitation is updated once a pass: here, ahead of the fog, when it is to
    // thicken it, or else in the drawing loop below.
    if (applyFogFromCloudPrecipitation_) {
        for (CloudDeck* layer : sorted)
            if (layer->HasPrecipitationAtCamera(c, s)) layer->UpdatePrecipitation(c, s);
    }
    if (precipitation) FogFromPrecipitation(*precipitation, precipitationFogMonochrome_, sky, s);
    // Every layer applies its fog before the first one is drawn, so all of them are drawn in the
    // same final fog.
    for (CloudDeck* layer : sorted) layer->ApplyInCloudFog(sky, &context_, c, s);

    const bool sortByLayer = ConfigBool("sort-clouds-by-layer", false);
    BillboardMatrixSource matrixSource(c);
    // Draws the queued renderables. With occluders set, the objects are also given to the rays as
    // things that block light; with clear set, the queue is emptied so nothing is drawn twice.
    auto drawQueue = [&](bool occluders, bool clear) {
        if (occluders && rays) rays->BeginOccluders(s);
        renderer->SortAndDrawRenderables(queueReadsDepth, queueWritesDepth, &context_, c, c, &matrixSource,
                                         drawing.viewPosition, true, s);
        if (occluders && rays) rays->DrawOccluders(&context_, c, s);
        if (clear) renderer->ClearRenderables();
    };
    // The faces of an environment map are left out and keep full resolution.
    if (!s->IsDrawingEnvironmentMap()) ReduceCloudResolution(renderer);
    for (CloudDeck* layer : sorted) {
        // A wrapped flat layer splits the queue: what is queued so far is drawn before it, and
        // what its own drawing queues comes right after. Sorting by layer does the same around
        // every deck. Only the draw before the layer feeds the rays.
        const bool between = drawQueuedObjects && (layer->IsWrappedFlatLayer() || sortByLayer);
        if (between) drawQueue(true, true);
        if (!applyFogFromCloudPrecipitation_ && layer->HasPrecipitationAtCamera(c, s))
            layer->UpdatePrecipitation(c, s);
        layer->UpdateFade(drawing.nowMs, s);
        layer->Draw(drawing);
        if (between) drawQueue(false, true);
    }
    // Takes whatever the loop left, which is the whole queue when no layer split it. The queue is
    // not cleared afterwards.
    if (drawQueuedObjects) drawQueue(true, false);
    // Back to full resolution, so the rays and the flare that follow are not drawn at the clouds'
    // reduced one.
    renderer->SetReducedResolution(1, 1);
}

void Atmosphere::DrawLensFlare(bool geocentric, Sky* sky, Camera* camera, ThreadCameraStreamData* stream)
{
    LensFlare* flare = stream->GetLensFlare();
    if (!flare) return;
    BillboardMatrixSource matrixSource(camera);
    const unsigned now = CurrentMilliseconds(context_.conditions);
    // Measured even when the flare itself is switched off, since the sun's glare below uses the
    // same visibility and transmission.
    flare->UpdateVisibility(geocentric, context_.outputScale, now, camera, &matrixSource);
    // An environment map's faces already got the glare with their sky.
    if (sky && !stream->IsDrawingEnvironmentMap())
        sky->DrawSunGlare(flare->GetSunVisibility(), flare->GetSunTransmission(), context_.outputScale, now,
                          camera);
    if (lensFlareEnabled_) flare->Draw(context_.outputScale, stream);
}

// Measures one frame a second, from the end of the last call to the start of this one. At 10000000
// counts a second, a difference of 166667 is about 0.01667 seconds, or 60 frames. The readings are
// shared, so a call for another stream or façade also starts a new interval.
void Atmosphere::UpdateFrameRate(ThreadCameraStreamData* stream)
{
    AtmosphereTcsUserData* record = GetStreamUserData(Resolve(stream));
    const std::int64_t now = Platform::SecondsSinceEpoch();
    // The frequency is zero only before the first call has stored it, when there is no earlier
    // counter to measure from.
    if (counterFrequency != 0) {
        const std::int64_t counter = Platform::PerformanceCounter();
        if (lastMeasuredSecond < now && record) {
            lastMeasuredSecond = now;
            record->framesPerSecond =
                1.0 / (static_cast<double>(counter - previousCounter) / static_cast<double>(counterFrequency));
        }
    }
    counterFrequency = Platform::PerformanceFrequency();
    // Stored on every call, not just on measuring ones, so the interval never spans several calls.
    previousCounter = Platform::PerformanceCounter();
}

// Renders the clouds from the light's side into a texture and returns it with the matrices for
// looking it up. Everything changed for that view, such as fog, haze, matrices and cull sets, is
// put back before returning. Returns false without a stream, a shadow map or a sky.
bool Atmosphere::GenerateShadowMap(void*& nativeTexture, Matrix4& lightViewProjection, Matrix4& shadowTextureMatrix,
                                   bool fitFlag, float ambientScale, bool moonCastsShadows, double fitValue,
                                   double shadowStrength, ThreadCameraStreamData* stream)
{
    ThreadCameraStreamData* s = Resolve(stream);
    if (!s) return false;
    ShadowMap* shadowMap = s->GetOrCreateShadowMap(&context_);
    Sky* sky = s->GetSky();
    if (!shadowMap || !sky) return false;
    Camera* c = s->GetCamera();
    AtmosphereTcsUserData* record = GetStreamUserData(s);
    Renderer* renderer = s->GetRenderer();
    renderer->PushAllState();
    renderer->UnbindShader();
    renderer->SetDefaultState();
    PushCameraMatrices(c, s, false);

    Vector3 sunDirection;
    sky->GetSunDirection(&sunDirection);
    sunDirection.Normalize();
    // Places the light's camera, so it has to run before that camera's matrices are read below.
    shadowMap->Update(sunDirection, fitFlag, fitValue, c, s);
    Camera* lightCamera = shadowMap->GetLightCamera();
    renderer->SetModelviewMatrix(lightCamera->GetModelview());
    renderer->SetProjectionMatrix(lightCamera->GetProjection());
    s->SyncRendererContext();
    s->GetCumulusCloudRenderingParameters()->ResetRecompileCount();

    // Seen from the sun the clouds are not fogged: no billboard fog and no
    // haze while the map is drawn.
    BillboardRenderingParameters* billboards = s->GetBillboardRenderingParameters();
    // Kept for restoring after the render, as the objects pass still needs the density the sky
    // pass set.
    const double billboardFogDensity = billboards->GetFogDensity();
    billboards->SetFogDensity(BillboardRenderingParameters::kNoFogDensity);
    Color haze;
    double hazeDensity = 0.0, hazeSecond = 0.0;
    sky->GetHaze(&haze, &hazeDensity, &hazeSecond);
    sky->SetHaze(Color(0.0f, 0.0f, 0.0f, 1.0f), 0.0, 1e-9);

    // The stream is in the shadow map from the cull on: the clouds are culled
    // against the light's view, and no haze of the eye's hides them there.
    s->SetInShadowMap(true);
    CullCloudLayersForStream(false, c, lightCamera, s);
    // The cull sets now fit the light's view, so they must not pass for the camera's in the next
    // sky pass.
    record->layersCulled = false;
    {
        Platform::ScopedLock lock(mutex_);
        shadowMap->SortLayers(c, GetEnforceStrictWeakOrdering(), s);
        renderer->ClearRenderables();
        Color clear;
        sky->GetCloudAmbientColor(&clear);
        clear.r *= ambientScale;
        clear.g *= ambientScale;
        clear.b *= ambientScale;
        // If the render cannot begin, no layer is drawn, but the steps after this block still
        // restore the state.
        if (shadowMap->BeginRender(clear, moonCastsShadows, shadowStrength, c, s)) {
            // The clouds are seen from the light's position, not from the eye.
            ViewPositionSource view(*shadowMap->GetLightPosition());
            CloudPass shadow = CloudPassFor(CloudPass::kDrawing, record, sky, &context_, c, &view, s);
            shadow.lightDirection = sunDirection;
            // Replaces the light on the clouds that CloudPassFor filled in with the sun's own
            // colour.
            sky->GetSunColor(&shadow.light.direct);
            shadow.nowMs = record->milliseconds;
            shadow.cullCamera = lightCamera;
            shadow.allowEdgeFade = false;
            // As in DrawDecks, a wrapped flat layer has the queue drawn and emptied on both sides
            // of it, which keeps the order of the layers.
            for (CloudDeck* layer : shadowMap->GetSortedLayers()) {
                const bool wrapped = layer->IsWrappedFlatLayer();
                if (wrapped) {
                    shadowMap->DrawQueuedObjects(c, lightCamera, false, s);
                    renderer->ClearRenderables();
                }
                layer->Draw(shadow);
                if (wrapped) {
                    shadowMap->DrawQueuedObjects(c, lightCamera, false, s);
                    renderer->ClearRenderables();
                }
            }
            shadowMap->DrawQueuedObjects(c, lightCamera, true, s);
            renderer->ClearRenderables();
        }
        s->SetInShadowMap(false);
        shadowMap->EndRender(s);
        renderer->UnbindShader();
        billboards->SetFogDensity(billboardFogDensity);
        sky->SetHaze(haze, hazeDensity, hazeSecond);
    }
    renderer->SetModelviewMatrix(c->GetModelview());
    renderer->SetProjectionMatrix(c->GetProjection());
    renderer->PopAllState();

    nativeTexture = renderer->GetNativeTexture(shadowMap->GetTextureHandle(s));
    lightViewProjection = lightCamera->GetModelviewProjectionMatrix();
    Matrix4 bias;
    renderer->GetTextureBiasMatrix(&bias);
    // The bias is applied to the matrix before any transposing; the transposed forms would have to
    // be multiplied the other way round.
    shadowTextureMatrix = bias.Multiply(lightViewProjection);
    // Direct3D callers get both matrices transposed, as the last step.
    if (renderer->IsDirect3D()) {
        lightViewProjection.Transpose();
        shadowTextureMatrix.Transpose();
    }
    // Between a sky pass and its objects pass the clouds must be culled for the camera again, or
    // the objects pass would draw the light's selection.
    if (record->skyDrawn) {
        s->SyncRendererContext();
        s->GetCumulusCloudRenderingParameters()->ResetRecompileCount();
        CullCloudLayers(false, c, s);
        // CullCloudLayers has just set the mark. Cleared, it lets the next sky pass cull for its
        // own frame.
        record->layersCulled = false;
    }
    return true;
}

// Renders the map's faces through this façade's own DrawSky and DrawObjects, then puts the fog
// back as the host's view had it. The restoring runs whether or not the rendering succeeded, and
// its result is returned last.
bool Atmosphere::GetEnvironmentMap(void*& nativeTexture, int facesPerCall, bool textureFormatFlag,
                                   std::uint64_t key, bool drawObjects, bool drawSunAndMoon, bool geocentric,
                                   ThreadCameraStreamData* stream)
{
    ThreadCameraStreamData* s = Resolve(stream);
    if (!s) return false;
    // Only the default stream uses keys; zero is passed for any other.
    if (s != context_.defaultStream) key = 0;
    Renderer* renderer = s->GetRenderer();
    AtmosphereTcsUserData* record = GetStreamUserData(s);
    renderer->PushAllState();
    // Every objects pass for a face stores its fog in this record. Keeping the values lets
    // GetFogSettings go on reporting the main view's fog.
    const bool keptFogEnabled = record->fogEnabled;
    const double keptFog[4] = {record->fogDensity, record->fogR, record->fogG, record->fogB};
    double density = 0.0, start = 0.0, end = 0.0;
    float rgba[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // The renderer's own fog is kept apart from the record's, as the two can differ.
    renderer->GetFog(&density, &start, &end, rgba);
    const bool fogOn = renderer->IsFogEnabled();

    EnvironmentMap* map = nullptr;
    FacadePasses passes(*this);
    const bool rendered = s->RenderEnvironmentMap(map, &passes, &nativeTexture, facesPerCall, textureFormatFlag, key,
                                                  drawObjects, drawSunAndMoon, geocentric);

    record->fogEnabled = keptFogEnabled;
    record->fogDensity = keptFog[0];
    record->fogR = keptFog[1];
    record->fogG = keptFog[2];
    record->fogB = keptFog[3];
    // Restored while the state is still pushed; configuring comes before switching, so the final
    // on or off is the kept one.
    renderer->ConfigureFog(density, start, end, rgba);
    renderer->EnableFog(fogOn);
    renderer->PopAllState();
    return rendered;
}

} // namespace Welkara
