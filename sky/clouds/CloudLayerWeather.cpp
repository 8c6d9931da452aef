// What a deck does to the weather at the camera: its precipitation, handed
// to the stream's precipitation manager, and the sandstorm's fog.
#include <Welkara/Extension/CloudDeck.h>

#include "LocalFrame.h"
#include "clouds/precipitation/EffectRange.h"
#include "core/ConfigValue.h"

#include <Welkara/CloudType.h>
#include <Welkara/Extension/BillboardRenderingParameters.h>
#include <Welkara/Extension/Cloud.h>
#include <Welkara/Extension/CloudLayerTcsUserData.h>
#include <Welkara/Extension/MathFunctions.h>
#include <Welkara/Extension/PrecipitationManager.h>
#include <Welkara/Extension/Renderer.h>
#include <Welkara/Extension/Sky.h>
#include <Welkara/PrecipitationType.h>
#include <Welkara/ThreadCameraStreamData.h>

#include <algorithm>
#include <cmath>

namespace Welkara {

namespace {

float Luminance(const Color& c)
{
    // Rec. 601 luma weights, which sum to 1, so white gives 1 and a grey gives its own level.
    return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
}

// 1 inside, falling smoothly to 0 over a margin at both ends of [low, high].
double EdgeFactor(double v, double low, double high, double margin, double f)
{
    // f comes in as the factor found so far, and each end can only lower it, so a call for x
    // chained into one for z keeps the smaller of the two, not their product. With low 0, high
    // 1000 and margin 100, a v of 50 is in the lower ramp, 500 in neither and 950 in the upper. A
    // margin of 0 leaves f alone for a v within the range.
    if (v < low + margin) f = std::min(f, SmoothStep(low, low + margin, v));
    if (v > high - margin) f = std::min(f, 1.0 - SmoothStep(high - margin, high, v));
    return f;
}

} // namespace

// Keeps an intensity and an effect range for each type, which UpdatePrecipitation passes on; types
// set earlier stay, so several can be active at once. None, or a type past Sleet, clears both maps
// and counts as success, while a refused range returns false before either map is touched.
bool CloudLayer::SetPrecipitation(int precipitationType, double intensity, double nearClip, double volumeRadius,
                                  bool flag)
{
    if (precipitationType <= PrecipitationType::None || precipitationType > PrecipitationType::Sleet) {
        precipitation.clear();
        precipitationRanges.clear();
        return true;
    }
    if (!IsEffectRangeSetting(nearClip, volumeRadius)) return false;
    // With 0.0 as the first argument a NaN ends up as 0, just as a negative intensity does.
    precipitation[precipitationType] = std::max(0.0, intensity);
    PrecipitationRange& range = precipitationRanges[precipitationType];
    range.nearClip = nearClip;
    range.volumeRadius = volumeRadius;
    range.flag = flag;
    return true;
}

// Nothing is sent to the manager when the stream has no data for this deck or the deck is hidden
// in it.
void CloudDeck::UpdatePrecipitation(Camera* camera, ThreadCameraStreamData* stream)
{
    ThreadCameraStreamData* s = ResolveStream(stream);
    CloudLayerTcsUserData* data = GetStreamData(s);
    if (!data || !data->visible) return;
    PrecipitationManager* manager = s->GetPrecipitationManager();
    if (!manager) return;
    const double edge = GetPrecipitationEdgeFactor(camera, 1.0, s);
    for (const auto& entry : precipitation) {
        // The edge factor is worked out once and shared by the types: a stored 0.8 with an edge
        // factor of 0.5 and a fade of 0.5 goes out as 0.2.
        manager->SetIntensity(entry.first, edge * entry.second * data->fade);
        // A lookup with find, unlike operator[], adds no default range for a type that has none.
        const auto range = precipitationRanges.find(entry.first);
        if (range != precipitationRanges.end())
            manager->SetEffectRange(entry.first, range->second.nearClip, range->second.volumeRadius,
                                    range->second.flag);
    }
}

// Goes from coarse tests to fine: 1 when edge fading does not apply, 0 above the deck's top or
// outside its rectangle, then a ramp across the footprint of one cloud. The scale stretches the
// sizes of deck and clouds about their centres but moves neither.
double CloudLayer::GetPrecipitationEdgeFactor(Camera* camera, double scale, ThreadCameraStreamData* stream)
{
    if (edgeFadeThreshold <= 0.0 || IsWrappedFlatLayer()) return 1.0;
    ThreadCameraStreamData* s = ResolveStream(stream);
    CloudLayerTcsUserData* data = GetStreamData(s);
    if (!data) return 1.0;
    if (!camera) camera = s->GetCamera();
    const Vector3 c = LocalCameraPosition(camera);
    if (c.y > baseAltitude + GetThickness()) return 0.0;
    double cx = 0.0, cz = 0.0;
    GetCenter(camera, data, &cx, &cz);
    if (std::fabs(c.x - cx) > baseLength * scale * 0.5 || std::fabs(c.z - cz) > baseWidth * scale * 0.5) return 0.0;

    // The first cloud above the camera decides.
    const Matrix3& basis = camera->GetBasis3x3();
    for (Cloud* cloud : data->clouds) {
        double sx = 0.0, sz = 0.0, sy = 0.0;
        cloud->GetSize(&sx, &sz, &sy);
        sx *= scale;
        sz *= scale;
        const Vector3 p = ToLocal(basis, cloud->worldPosition);
        const double left = p.x - sx * 0.5, right = p.x + sx * 0.5;
        const double front = p.z - sz * 0.5, back = p.z + sz * 0.5;
        if (c.x < left || c.x > right || c.z < front || c.z > back) continue;
        // The margin is a share of this cloud's own size: a threshold of 0.1 on a cloud 2000 wide
        // fades over the outer 200 at each side.
        double f = EdgeFactor(c.x, left, right, edgeFadeThreshold * sx, 1.0);
        f = EdgeFactor(c.z, front, back, edgeFadeThreshold * sz, f);
        return Clamp(f, 0.0, 1.0);
    }
    // Inside the deck's rectangle but within no cloud's footprint, nothing is faded.
    return 1.0;
}

// Answers yes or no from footprints alone: intensities are not looked at, and a point between
// clouds gets false where the edge factor gives 1. Only the top bounds the altitude, so a point
// far below the deck can still count.
bool CloudLayer::HasPrecipitationAt(double x, double y, double z, ThreadCameraStreamData* stream)
{
    if (precipitation.empty()) return false;
    ThreadCameraStreamData* s = ResolveStream(stream);
    CloudLayerTcsUserData* data = GetStreamData(s);
    if (!data || !data->visible) return false;
    const Vector3 p = ToLocal(GetFrameBasis(data), Vector3(x, y, z));
    if (p.y > baseAltitude + GetThickness()) return false;
    double cx = 0.0, cz = 0.0;
    GetCenter(nullptr, data, &cx, &cz);
    if (std::fabs(p.x - cx) > baseLength * 0.5 || std::fabs(p.z - cz) > baseWidth * 0.5) return false;
    const Matrix3& basis = s->GetCamera()->GetBasis3x3();
    for (Cloud* cloud : data->clouds) {
        double sx = 0.0, sz = 0.0, sy = 0.0;
        cloud->GetSize(&sx, &sz, &sy);
        const Vector3 c = ToLocal(basis, cloud->worldPosition);
        if (std::fabs(p.x - c.x) <= sx * 0.5 && std::fabs(p.z - c.z) <= sz * 0.5) return true;
    }
    return false;
}

bool CloudLayer::HasPrecipitationAtCamera(Camera* camera, ThreadCameraStreamData* stream)
{
    ThreadCameraStreamData* s = ResolveStream(stream);
    if (!camera && s) camera = s->GetCamera();
    if (!camera) return false;
    // Passed on in world axes, since HasPrecipitationAt turns the point into the local frame
    // itself.
    const Vector3& eye = camera->GetPosition();
    return HasPrecipitationAt(eye.x, eye.y, eye.z, s);
}

// Sets nothing until the last test is passed, so a camera outside the dust leaves the fog of sky,
// renderer and billboards as it was.
void CloudDeck::ApplyInCloudFog(Sky* sky, const FrameContext*, Camera* camera, ThreadCameraStreamData* stream)
{
    if (type != CloudType::Sandstorm) return;
    ThreadCameraStreamData* s = ResolveStream(stream);
    CloudLayerTcsUserData* data = GetStreamData(s);
    if (!data || !data->visible) return;
    if (!camera) camera = s->GetCamera();
    const Vector3 p = ToLocal(GetFrameBasis(data), camera->GetPosition());
    double cx = 0.0, cz = 0.0;
    GetCenter(camera, data, &cx, &cz);
    const double left = cx - baseLength * 0.5, right = cx + baseLength * 0.5;
    const double front = cz - baseWidth * 0.5, back = cz + baseWidth * 0.5;
    if (p.x < left || p.x > right || p.z < front || p.z > back) return;

    // The multiplier stretches the fog's height alone; the horizontal bounds stay the deck's.
    const double depth = GetThickness() * ConfigDouble("sandstorm-fog-altitude-multiplier", 1.0);
    const double top = depth + baseAltitude;
    const Color fog(static_cast<float>(ConfigDouble("sandstorm-fog-red", 0.0)),
                    static_cast<float>(ConfigDouble("sandstorm-fog-green", 0.0)),
                    static_cast<float>(ConfigDouble("sandstorm-fog-blue", 0.0)), 1.0f);
    double density = ConfigDouble("sandstorm-fog-density", 0.001);

    BillboardRenderingParameters* billboards = s->GetBillboardRenderingParameters();
    // Must be read before SetFogColor below replaces it, since the blend starts from this colour.
    const Color horizon = billboards->GetFogColor();
    Color light(1.0f, 1.0f, 1.0f, 1.0f);
    if (sky) sky->GetSunOrMoonLightColor(&light);
    light.Normalize();
    const float lightness = Luminance(light);

    // m: how far up through the dust the camera is; the fog thins toward the top.
    const double m = Clamp(1.0 - (top - p.y) / depth, 0.0, 1.0);
    // With a base at 100, a depth of 400 and the camera at 200, the top is 500, m is 0.25 and v is
    // 0.75.
    const double v = 1.0 - m;
    Color colour;
    if (ConfigBool("sandstorm-smooth-horizon-blend", true)) {
        colour = fog * static_cast<float>(v * lightness) + horizon * static_cast<float>(m);
    } else {
        const float horizonLightness = Luminance(horizon);
        const Color dust(static_cast<float>(ConfigDouble("sandstorm-dust-red", 0.0)) * horizonLightness,
                         static_cast<float>(ConfigDouble("sandstorm-dust-green", 0.0)) * horizonLightness,
                         static_cast<float>(ConfigDouble("sandstorm-dust-blue", 0.0)) * horizonLightness, 1.0f);
        colour = ConfigBool("sandstorm-light-fog", true)
                     ? fog * static_cast<float>(v * lightness) + dust * static_cast<float>(m)
                     : fog;
    }
    colour.a = 1.0f;

    // Here the margin is a share of the whole deck, not of a cloud. The camera is already known to
    // be within the rectangle, so a threshold of 0 leaves the edge factor at 1.
    double edge = EdgeFactor(p.x, left, right, edgeFadeThreshold * baseLength, 1.0);
    edge = EdgeFactor(p.z, front, back, edgeFadeThreshold * baseWidth, edge);
    density *= v * edge;

    if (p.y < baseAltitude || p.y > top) return;
    // The height of dust left above the camera, never negative after the test just before.
    if (sky) sky->SetFogDistanceOverride(top - p.y);
    Renderer* renderer = s->GetRenderer();
    const float rgba[4] = {colour.r, colour.g, colour.b, colour.a};
    renderer->EnableFog(true);
    renderer->ConfigureFog(density, 1.0, 100000.0, rgba);
    billboards->SetFogColor(colour);
    billboards->SetFogDensity(density);
}

} // namespace Welkara
