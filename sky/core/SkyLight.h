#pragma once
// The sky's light for a camera stream in world terms: what the façade's light
// queries report and what the pieces below it read of them. Directions are
// unit vectors in world axes; colours are normalised and, above the
// atmosphere's height, faded toward space. Each returns false, leaving its
// output, without a stream or a sky.
namespace Welkara {

class Color;
class ThreadCameraStreamData;
class Vector3;

// Toward the sun, or toward the brighter of sun and moon (dominant).
bool GetWorldLightDirection(ThreadCameraStreamData* stream, bool dominant, Vector3* out);
// The sky's ambient light, fading to black above the atmosphere.
bool GetAmbientLight(ThreadCameraStreamData* stream, double altitude, double atmosphereHeight, Color* out);
// The sun's or the moon's light, fading to the top-of-atmosphere colour above
// the atmosphere.
bool GetSunOrMoonLight(ThreadCameraStreamData* stream, double altitude, double atmosphereHeight, Color* out);

// The colour up to the atmosphere's height, the target from
// "space-lighting-fadeout" (0.5) of that height above it, blended between.
void BlendSpaceLighting(Color* out, const Color& target, const Color& color, double altitude,
                        double atmosphereHeight);
// The sun's light above the atmosphere: "atmosphere-color-at-top-red",
// "-green" and "-blue" (1, 0.96, 0.94) normalised, read by
// LoadTopOfAtmosphereColor.
const Color& GetTopOfAtmosphereColor();
void LoadTopOfAtmosphereColor();

} // namespace Welkara
