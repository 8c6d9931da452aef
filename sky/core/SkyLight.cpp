/*
 * Answers light queries for a camera stream by asking its sky and converting the result.
 * Directions are turned from the sky's axes by the camera's basis; colours pass through GetLight,
 * which normalises them and calls BlendSpaceLighting above the atmosphere. The sun and moon query
 * fades toward one colour shared by the whole process.
 */
#include "SkyLight.h"

#include "ConfigValue.h"

#include <Welkara/Camera.h>
#include <Welkara/Color.h>
#include <Welkara/Extension/MathFunctions.h>
#include <Welkara/Extension/Sky.h>
#include <Welkara/ThreadCameraStreamData.h>
#include <Welkara/Vector3.h>

namespace Welkara {

namespace {

Color topOfAtmosphereColor(1.0f, 0.96f, 0.94f, 1.0f);

Sky* SkyOf(ThreadCameraStreamData* stream)
{
    return stream ? stream->GetSky() : nullptr;
}

// One of the sky's colours, normalised and above the atmosphere faded toward
// the colour of space.
bool GetLight(ThreadCameraStreamData* stream, Color* (Sky::*query)(Color*), const Color& space, double altitude,
              double atmosphereHeight, Color* out)
{
    Sky* sky = SkyOf(stream);
    if (!sky || !out) return false;
    Color c;
    (sky->*query)(&c);
    // Normalised before the fade, because doing it afterwards could undo the dimming toward black.
    c.Normalize();
    // c is both input and output here, which works because each channel is read before it is
    // overwritten.
    if (altitude > atmosphereHeight) BlendSpaceLighting(&c, space, c, altitude, atmosphereHeight);
    *out = c;
    return true;
}

} // namespace

bool GetWorldLightDirection(ThreadCameraStreamData* stream, bool dominant, Vector3* out)
{
    Sky* sky = SkyOf(stream);
    if (!sky || !out) return false;
    Vector3 local;
    if (dominant) sky->GetDominantLightDirection(&local);
    else sky->GetSunDirection(&local);
    local.Normalize();
    *out = local * stream->GetCamera()->GetBasis3x3();
    return true;
}

bool GetAmbientLight(ThreadCameraStreamData* stream, double altitude, double atmosphereHeight, Color* out)
{
    return GetLight(stream, &Sky::GetAmbientColor, Color(0.0f, 0.0f, 0.0f, 1.0f), altitude, atmosphereHeight, out);
}

bool GetSunOrMoonLight(ThreadCameraStreamData* stream, double altitude, double atmosphereHeight, Color* out)
{
    return GetLight(stream, &Sky::GetSunOrMoonLightColor, topOfAtmosphereColor, altitude, atmosphereHeight, out);
}

void BlendSpaceLighting(Color* out, const Color& target, const Color& color, double altitude,
                        double atmosphereHeight)
{
    // Read once, on the first call; later configuration changes have no effect.
    static const double fadeout = ConfigDouble("space-lighting-fadeout", 0.5);
    const double h = atmosphereHeight;
    // m is the share of the original colour. With a height of 100 and a fadeout of 0.5, altitude
    // 100 gives 50 / 50 = 1, altitude 125 gives 0.5, and 150 or more gives 0. Alpha is not
    // blended.
    const float m = static_cast<float>(Clamp((h * fadeout + h - altitude) / (fadeout * h), 0.0, 1.0));
    out->r = m * color.r + (1.0f - m) * target.r;
    out->g = m * color.g + (1.0f - m) * target.g;
    out->b = m * color.b + (1.0f - m) * target.b;
}

const Color& GetTopOfAtmosphereColor()
{
    return topOfAtmosphereColor;
}

void LoadTopOfAtmosphereColor()
{
    Configuration::GetFloat("atmosphere-color-at-top-red", topOfAtmosphereColor.r);
    Configuration::GetFloat("atmosphere-color-at-top-green", topOfAtmosphereColor.g);
    Configuration::GetFloat("atmosphere-color-at-top-blue", topOfAtmosphereColor.b);
    topOfAtmosphereColor.Normalize();
}

} // namespace Welkara
