// What a stratus deck does to the light and the air around it: the overcast
// sky under a dense deck, and the fog inside and near the layer.
#include "StratusCloudLayer.h"

#include "StratusCloud.h"
#include "clouds/LocalFrame.h"
#include "core/ConfigValue.h"

#include <Welkara/Extension/BillboardRenderingParameters.h>
#include <Welkara/Extension/CloudLayerTcsUserData.h>
#include <Welkara/Extension/MathFunctions.h>
#include <Welkara/Extension/PrecipitationManager.h>
#include <Welkara/Extension/Renderer.h>
#include <Welkara/Extension/Sky.h>
#include <Welkara/ThreadCameraStreamData.h>
#include <Welkara/UnitScale.h>

#include <algorithm>

namespace Welkara {

namespace {

// The fog the renderer draws with and the billboards take.
void SetFog(ThreadCameraStreamData* s, double density, const Color& colour)
{
    // The renderer and the billboards are given the same colour and density. They have to agree,
    // because ApplyInCloudFog compares against the billboards' density and the slab's draw takes
    // its fog from them.
    const float rgba[4] = {colour.r, colour.g, colour.b, colour.a};
    Renderer* renderer = s->GetRenderer();
    renderer->EnableFog(true);
    renderer->ConfigureFog(density, 1.0, 100000.0, rgba);
    BillboardRenderingParameters* billboards = s->GetBillboardRenderingParameters();
    billboards->SetFogColor(colour);
    billboards->SetFogDensity(density);
}

} // namespace

void StratusCloudLayer::ComputeLightTransmission(Sky* sky, Camera* camera, ThreadCameraStreamData* stream)
{
    ThreadCameraStreamData* s = ResolveStream(stream);
    CloudLayerTcsUserData* data = GetStreamData(s);
    if (!sky || !data || !data->visible || !wrapAroundCamera) return;
    // A density exactly at the threshold doesn't make the sky overcast.
    if (density <= ConfigDouble("stratus-overcast-threshold", 0.5)) return;
    if (!camera) camera = s->GetCamera();
    const double y = LocalCameraPosition(camera).y;
    const double top = baseAltitude + thickness;
    if (y >= top) return;
    // Grows from 0 at the top to 1 at the base and below. With a base of 1000 and a thickness of
    // 200, a camera at 1150 gets 0.25. A deck without thickness gives 1 at once, since the camera
    // is already known to be under it.
    const double below = thickness > 0.0 ? Clamp((top - y) / thickness, 0.0, 1.0) : 1.0;
    sky->SetOvercast(true);
    // The overcast strength follows the deck's fade, so it comes and goes with the deck, while the
    // two light shares depend on density alone. By default, density 0.8 gives 0.16 ambient and 0
    // direct.
    sky->SetOvercastParameters(data->fade * below * alpha * density,
                               density * ConfigDouble("stratus-light-transmission-ambient", 0.2),
                               density * ConfigDouble("stratus-light-transmission-direct", 0.0));
}

void StratusCloudLayer::ApplyInCloudFog(Sky* sky, const FrameContext*, Camera* camera, ThreadCameraStreamData* stream)
{
    ThreadCameraStreamData* s = ResolveStream(stream);
    CloudLayerTcsUserData* data = GetStreamData(s);
    if (!sky || !data || !data->visible) return;
    if (!camera) camera = s->GetCamera();
    const Vector3 p = ToLocal(GetFrameBasis(data), camera->GetPosition());
    // Beside the deck nothing is changed, not even for precipitation.
    if (!IsWithinDeck(p, data)) return;

    const double scud = ConfigDouble("stratus-scud-thickness", 100.0) * UnitScale;
    const double base = baseAltitude, top = baseAltitude + thickness;
    const Color fog(static_cast<float>(ConfigDouble("stratus-fog-red", 0.7)),
                    static_cast<float>(ConfigDouble("stratus-fog-green", 0.7)),
                    static_cast<float>(ConfigDouble("stratus-fog-blue", 0.7)), 1.0f);
    const double fogDensity = ConfigDouble("stratus-fog-density", 0.005);
    // 1 at the base, 0 at the top.
    const float f = thickness > 0.0 ? static_cast<float>(Clamp((top - p.y) / thickness, 0.0, 1.0))
                                    : (p.y < base ? 1.0f : 0.0f);

    BillboardRenderingParameters* billboards = s->GetBillboardRenderingParameters();
    // Read before SetFog can replace it below. When the sky is overcast, as
    // ComputeLightTransmission may have made it, the overcast ambient colour is used instead.
    Color horizon = billboards->GetFogColor();
    if (sky->GetOvercast()) sky->GetOvercastAmbientColor(&horizon);
    Color light;
    sky->GetSunOrMoonLightColor(&light);
    light.Normalize();
    // The weights add up to 1 and give a single brightness for all three channels, so the light
    // dims the fog without lending it its hue.
    const float brightness = 0.299f * light.r + 0.587f * light.g + 0.114f * light.b;
    Color colour = fog;
    if (ConfigBool("stratus-light-fog", true)) {
        // Cubing keeps the horizon colour close to the base: halfway up, 0.5 becomes 0.125, so the
        // lit fog colour still makes up seven eighths.
        const float g = f * f * f;
        colour = Color((1.0f - g) * fog.r * brightness + g * horizon.r, (1.0f - g) * fog.g * brightness + g * horizon.g,
                       (1.0f - g) * fog.b * brightness + g * horizon.b, 1.0f);
    }
    colour.a = 1.0f;

    // The distance runs from the camera up to the scud's upper edge: with a top of 1200 and a scud
    // of 100, a camera at 1000 gets 300.
    if (p.y >= base - scud && p.y <= top + scud) sky->SetFogDistanceOverride(top + scud - p.y);
    PrecipitationManager* precipitationManager = s->GetPrecipitationManager();
    const double v = precipitationManager ? precipitationManager->GetVisibilityReduction() : 0.0;
    // Precipitation fogs the view even when there is no slab, so it comes before the slab is
    // looked up. A reduction of 0.002 sets the distance to 500, replacing the one set above.
    if (v > 0.0) {
        SetFog(s, v, colour);
        sky->SetFogDistanceOverride(1.0 / v);
    }

    StratusCloud* cloud = GetStratusCloud(s);
    if (!cloud) return;
    const double a = cloud->GetFogFactorAt(camera->GetPosition(), s);
    if (a <= 0.001) return;
    const double fade = data->fade;
    // The stronger of precipitation and cloud fog is scaled by the fade. At fade 0.5 with no
    // precipitation, factor 1 and density 0.005 it comes to about 0.0025. The tiny last term keeps
    // the density above zero as the deck fades out.
    const double d = fade * std::max(v, a * fogDensity) + (1.0 - fade) * 1e-9;
    // Other effects may have fogged the view more this frame already.
    if (d > billboards->GetFogDensity()) SetFog(s, d, colour);
}

} // namespace Welkara
