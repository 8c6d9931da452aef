// The volumetric stratocumulus deck's settings, its per-stream records and
// programs, its geometric questions and the wind.
#include "StratocumulusCloudLayer.h"

#include "StratocumulusCloudLayerTcsUserData.h"
#include "StratocumulusDeckMakers.h"
#include "StratocumulusShaders.h"
#include "clouds/CloudLayerLimits.h"
#include "clouds/LocalFrame.h"
#include "core/BoundedSetting.h"
#include "core/ConfigValue.h"

#include <Welkara/Extension/Cloud.h>
#include <Welkara/Extension/CloudLayerTcsUserData.h>
#include <Welkara/Extension/MathFunctions.h>
#include <Welkara/Extension/Renderer.h>
#include <Welkara/ThreadCameraStreamData.h>
#include <Welkara/UnitScale.h>

#include <algorithm>
#include <cmath>

namespace Welkara {

StratocumulusCloudLayer::StratocumulusCloudLayer(const FrameContext* context)
    : CloudDeck(context), Renderable(true), fullRelightThreshold(std::cos(DegreesToRadians(1.0))),
      relightThreshold(std::cos(DegreesToRadians(0.1)))
{
    SetFill(Fill::kRayMarch);
    // These have no default of their own: the configuration supplies them.
    for (const char* key :
         {"stratocumulus-voxel-dimension", "stratocumulus-light-sampling-distance",
          "stratocumulus-multiple-scattering-term", "stratocumulus-droplet-size", "stratocumulus-skylight-term",
          "stratocumulus-droplets-per-cubic-cm", "stratocumulus-albedo", "stratocumulus-jitter",
          "stratocumulus-extinction-probability", "stratocumulus-transition-probability",
          "stratocumulus-vapor-probability", "stratocumulus-initial-evolve", "stratocumulus-max-size",
          "stratocumulus-fade-falloff", "stratocumulus-generation-model"})
        RequireSetting(key);
    // Configured lengths are multiplied by UnitScale here, once, so the fields hold scaled units;
    // plain ratios and probabilities are taken as they are.
    voxelDimension = ConfigDouble("stratocumulus-voxel-dimension", 0.0) * UnitScale;
    lightSamplingDistance = ConfigDouble("stratocumulus-light-sampling-distance", 0.0) * UnitScale;
    multipleScatteringTerm = ConfigDouble("stratocumulus-multiple-scattering-term", 0.0);
    dropletSize = ConfigDouble("stratocumulus-droplet-size", 0.0) * UnitScale;
    skylightTerm = ConfigDouble("stratocumulus-skylight-term", 0.0);
    // A count per volume scales by the inverse cube: at a UnitScale of 0.5, a density of 100 would
    // become 100 / 0.125 = 800.
    dropletDensity = ConfigDouble("stratocumulus-droplets-per-cubic-cm", 0.0) / (UnitScale * UnitScale * UnitScale);
    albedo = ConfigDouble("stratocumulus-albedo", 0.0);
    jitter = ConfigDouble("stratocumulus-jitter", 0.0) * UnitScale;
    // Not in the required list above, like the light exponent and the wind switch, so these three
    // have working fallbacks.
    inscatteringTerm = ConfigDouble("stratocumulus-inscattering-term", 0.75);
    extinctionProbability = ConfigDouble("stratocumulus-extinction-probability", 0.0);
    transitionProbability = ConfigDouble("stratocumulus-transition-probability", 0.0);
    vaporProbability = ConfigDouble("stratocumulus-vapor-probability", 0.0);
    // Each step walks the whole grid as the deck seeds: 46341 never ended.
    initialEvolutionSteps = BoundedConfigInt("stratocumulus-initial-evolve", initialEvolutionSteps, 0, 100);
    maxSize = ConfigDouble("stratocumulus-max-size", 0.0) * UnitScale;
    fadeFalloff = ConfigDouble("stratocumulus-fade-falloff", 0.0);
    lightExponent = ConfigDouble("stratocumulus-light-exponent", 1.0);
    updateCloudsWithWind = ConfigBool("update-stratocumulus-clouds-with-wind", false);
}

// Only looks and never creates. The cast is unchecked, so whatever is kept as this deck's user
// data must be the record type that GetStreamRecord makes.
StratocumulusCloudLayerTcsUserData* StratocumulusCloudLayer::FindStreamRecord(ThreadCameraStreamData* stream) const
{
    if (!stream) return nullptr;
    return static_cast<StratocumulusCloudLayerTcsUserData*>(FindUserData(stream));
}

// Makes the record on the first request for a stream and returns the same one afterwards; a null
// stream gives null.
StratocumulusCloudLayerTcsUserData* StratocumulusCloudLayer::GetStreamRecord(ThreadCameraStreamData* stream)
{
    if (!stream) return nullptr;
    StratocumulusCloudLayerTcsUserData* record = FindStreamRecord(stream);
    if (record) return record;
    record = new StratocumulusCloudLayerTcsUserData(this, stream);
    if (record) KeepUserData(stream, record);
    return record;
}

void StratocumulusCloudLayer::DeleteClouds(ThreadCameraStreamData* stream)
{
    ThreadCameraStreamData* s = ResolveStream(stream);
    // Asks whether a renderer exists before using it, so that deleting does not bring one into
    // being.
    if (s && s->GetRendererIfCreated()) {
        // Out of the renderer's queue and registrations too, so that neither
        // keeps the deck once it is gone.
        RenderableListener* listener = s->GetRenderer()->GetRenderableListener();
        if (listener && HasListener(listener)) {
            listener->RenderableBeingDeleted(this);
            RemoveListener(listener);
        }
    }
    // Runs last, once the listener has let go of the deck.
    CloudDeck::DeleteClouds(stream);
}

// A refused length never reaches the base setter. An accepted one above maxSize is cut, not
// refused: with a maxSize of 20000, 30000 is stored as 20000.
bool StratocumulusCloudLayer::SetBaseLength(double length)
{
    // Every deck's rule first (clamping alone would take NaN, infinities and
    // 1e9 for the maximum); within it the volume is held to its largest side,
    // which bounds its voxel grid.
    return DeckLimits::IsBaseSize(length) && CloudLayer::SetBaseLength(std::min(maxSize, length));
}

// Follows the same rule as SetBaseLength, so both sides of the grid stay bounded.
bool StratocumulusCloudLayer::SetBaseWidth(double width)
{
    return DeckLimits::IsBaseSize(width) && CloudLayer::SetBaseWidth(std::min(maxSize, width));
}

bool StratocumulusCloudLayer::HasPrecipitationAtCamera(Camera* camera, ThreadCameraStreamData* stream)
{
    return IsCameraUnderPrecipitation(camera, stream);
}

// Tests from cheap to costly in the deck's local frame: first the height range, then the
// footprint, and the single clouds only if both hold.
bool StratocumulusCloudLayer::IsInsideCloud(double x, double y, double z, ThreadCameraStreamData* stream)
{
    ThreadCameraStreamData* s = ResolveStream(stream);
    CloudLayerTcsUserData* data = GetStreamData(s);
    if (!data) return false;
    const Vector3 p = ToLocal(GetFrameBasis(data), Vector3(x, y, z));
    // Both height limits are inclusive: a base of 1000 and a thickness of 200 let 1000 and 1200
    // through.
    if (p.y < baseAltitude || p.y > baseAltitude + thickness || !IsOverFootprint(p, data)) return false;
    // A deck that goes with the camera counts as cloud throughout its slab, without asking about
    // single clouds.
    return wrapAroundCamera || IsInsideCloudBox(&p, s, data);
}

// Moves the deck by a world-space displacement. Cloud positions, originShift and noiseOffset take
// it as given, while layerOffset and the stream's centre and altitude need it in local axes;
// mixing the two would send the deck the wrong way wherever the axes differ.
void StratocumulusCloudLayer::ApplyWindDisplacement(double dx, double dy, double dz, ThreadCameraStreamData* stream)
{
    ThreadCameraStreamData* s = ResolveStream(stream);
    CloudLayerTcsUserData* data = GetStreamData(s);
    if (!data) return;
    const Vector3 d(dx, dy, dz);
    const Vector3 local = ToLocal(s->GetCamera()->GetBasis3x3(), d);
    const bool wrapping = wrapAroundCamera || cloudWrapping;
    // The clouds are not what is drawn, so moving them matters to questions about coverage and
    // position, at the cost of a walk over all of them.
    if (updateCloudsWithWind) {
        for (Cloud* cloud : data->clouds) {
            cloud->SetWorldPosition(cloud->worldPosition + d);
            if (wrapping) cloud->layerOffset += local;
        }
    }
    // A wrapping deck keeps its centre and gathers the drift in originShift; any other deck moves
    // its centre and altitude instead.
    if (wrapping) {
        originShift += d;
    } else {
        data->centerX += local.x;
        data->centerZ += local.z;
        data->altitude += local.y;
    }
    // The noise drifts in both cases. Like originShift, this offset belongs to the deck and not to
    // the stream's data.
    noiseOffset += d;
}

// Null when no stream can be resolved or the stream has no shaders to give.
void* StratocumulusCloudLayer::GetShader(ThreadCameraStreamData* stream)
{
    ThreadCameraStreamData* s = ResolveStream(stream);
    StratocumulusShaders* shaders = s ? s->GetStratocumulusShaders() : nullptr;
    // Nothing in the library draws in high dynamic range.
    return shaders ? shaders->GetShader() : nullptr;
}

// The shaders are kept by the stream, not by this deck, so a pointer taken earlier from GetShader
// must not be used after this.
void StratocumulusCloudLayer::ReleaseShader(ThreadCameraStreamData* stream)
{
    if (ThreadCameraStreamData* s = ResolveStream(stream)) s->DeleteStratocumulusShaders();
}

Vector3* StratocumulusCloudLayer::GetWorldPosition(Vector3* out, ThreadCameraStreamData* stream)
{
    ThreadCameraStreamData* s = ResolveStream(stream);
    CloudLayerTcsUserData* data = GetStreamData(s);
    // Without stream data the caller's vector keeps its old value, so it should hold something
    // sensible beforehand.
    if (!data) return out;
    *out = ToWorld(Vector3(data->centerX, baseAltitude, data->centerZ), s->GetCamera()->GetBasis3x3());
    return out;
}

// Sorts by a near point rather than the centre, which can be far away while the camera is right
// beside a wide deck.
Vector3* StratocumulusCloudLayer::GetSortPosition(Vector3* out, Camera* camera, ThreadCameraStreamData* stream)
{
    GetNearestPlanePoint(&out->x, &out->y, &out->z, camera, stream);
    return out;
}

// Gives either the depth along the view axis or the straight-line distance. A point at (30, 0,
// -40) in a right-handed view, with the camera at its origin, has a depth of 40 and a distance of
// 50.
double StratocumulusCloudLayer::GetDistance(const Vector3* cameraPosition, const Vector3* sortPosition,
                                            const Matrix4* modelview, bool rightHanded, bool byScreenDepth, Camera*,
                                            ThreadCameraStreamData*)
{
    if (byScreenDepth) {
        const double z = modelview->MultiplyVector3(*sortPosition).z;
        // Right-handed views look down negative z, so the sign is turned to make points ahead
        // positive.
        return rightHanded ? -z : z;
    }
    return (*sortPosition - *cameraPosition).Length();
}

// Lets callers make this deck through the base type, without needing its class definition.
CloudLayer* MakeStratocumulusCloudLayer(const FrameContext* context)
{
    return new StratocumulusCloudLayer(context);
}

} // namespace Welkara
