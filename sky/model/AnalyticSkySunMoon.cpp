// The sun and the moon of AnalyticSky: their billboards, glows and glares,
// made with the sky and drawn at the end of the sky pass on the sphere of
// radius halfSize around the camera; the sun's glare over the scene in the
// objects pass instead, when that measures how much of the sun is in sight.
#include "AnalyticSky.h"

#include "ColorConversion.h"
#include "Glare.h"
#include "GlareResources.h"
#include "RadiansToDegrees.h"
#include "StreamQuadSlot.h"
#include "core/BlendFactorCodes.h"
#include "core/ConfigValue.h"
#include "core/ScopedTimer.h"

#include <Welkara/Camera.h>
#include <Welkara/DefaultRandomNumberGenerator.h>
#include <Welkara/Extension/Billboard.h>
#include <Welkara/Extension/BillboardMatrixSource.h>
#include <Welkara/Extension/Configuration.h>
#include <Welkara/Extension/Ephemeris.h>
#include <Welkara/Extension/MathFunctions.h>
#include <Welkara/Extension/Renderer.h>
#include <Welkara/Extension/ToneMapper.h>
#include <Welkara/FrameContext.h>
#include <Welkara/ThreadCameraStreamData.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Welkara {

namespace {

// Takes the vector by value, so the ephemeris directions passed in stay as they are.
Vector3 Normalized(Vector3 v)
{
    v.Normalize();
    return v;
}

void PlaceAt(Billboard* billboard, const Vector3& position)
{
    const float xyz[3] = {static_cast<float>(position.x), static_cast<float>(position.y),
                          static_cast<float>(position.z)};
    billboard->SetPosition(xyz);
}

void PlaceAt(Glare* glare, const Vector3& position)
{
    const double xyz[3] = {position.x, position.y, position.z};
    glare->SetSourcePosition(xyz);
}

double Clamp01(double value)
{
    return std::min(1.0, std::max(0.0, value));
}

} // namespace

// Returns null when no quad slot can be had, so users of the billboards test for null. The size
// starts at an epsilon; the draw methods apply the real one when it differs from the last they
// set. DeleteSunAndMoon frees the result.
Billboard* AnalyticSky::MakeBillboard(const Color& colour)
{
    BillboardBufferSlot slot;
    bool spinLayout = false;
    if (!AllocateStreamQuad(stream, &slot, &spinLayout)) return nullptr;
    Billboard* billboard = new Billboard();
    billboard->Initialize(GetEpsilon(), GetEpsilon(), 0.0f, spinLayout, slot);
    billboard->SetColor(colour);
    return billboard;
}

// The glare is handed glareResources, which must therefore exist before this is called. Null means
// that no quad slot was available.
Glare* AnalyticSky::MakeGlare()
{
    BillboardBufferSlot slot;
    bool spinLayout = false;
    if (!AllocateStreamQuad(stream, &slot, &spinLayout)) return nullptr;
    return new Glare(glareResources, spinLayout, slot);
}

// A texture that fails to load leaves its billboards unmade, and the draw methods skip those.
// alphaBlendSunMoon picks the image files here and the blend factors in DrawSun and DrawMoon, so
// it has to keep its value once the textures are loaded.
void AnalyticSky::CreateSunAndMoon()
{
    if (!renderer) return;
    const char* sunFile = alphaBlendSunMoon ? "sun-RGBA.tga" : "sun.tga";
    if (renderer->LoadTextureFromFile(sunFile, &sunTexture, false, false, RendererObjectName("Welkara::Sun Texture")))
        sunBillboard = MakeBillboard(Color(1.0f, 1.0f, 1.0f, 1.0f));

    const char* glowFile = alphaBlendSunMoon ? "radial-glow-RGBA.tga" : "radial-glow.tga";
    if (renderer->LoadTextureFromFile(glowFile, &glowTexture, false, false, RendererObjectName("Welkara::Radial Texture"))) {
        const float sunGlow = static_cast<float>(sunGlowIntensity);
        const float moonGlow = static_cast<float>(moonGlowIntensity);
        // Both glows share one texture, which is released once, but each needs a billboard for its
        // own colour, size and position.
        sunGlowBillboard = MakeBillboard(Color(sunGlow, sunGlow, sunGlow, 1.0f));
        moonGlowBillboard = MakeBillboard(Color(moonGlow, moonGlow, moonGlow, 1.0f));
    }

    for (int n = 1; n <= SunMoonLayout::kMoonPhaseCount; ++n) {
        char file[32];
        // File numbers start at 1 and the arrays at 0, so moonday1.tga goes to index 0. Texture
        // and billboard share the index, which DrawMoon gets from the moon's age.
        std::snprintf(file, sizeof file, alphaBlendSunMoon ? "moonday%d-rgba.tga" : "moonday%d.tga", n);
        if (renderer->LoadTextureFromFile(file, &moonTextures[n - 1], false, false,
                                          RendererObjectName("Welkara::Moon Texture")))
            moonBillboards[n - 1] = MakeBillboard(Color(1.0f, 1.0f, 1.0f, 1.0f));
    }

    RandomNumberGenerator* random = context ? context->random : nullptr;
    if (!random) random = stream->GetRandomNumberGenerator();
    // Has to come before the two MakeGlare calls, which pass this pointer on.
    glareResources = new GlareResources(random, renderer, stream->GetGlareShader(), toneMapper);
    if (!ConfigBool("disable-sun-glare", false)) sunGlare = MakeGlare();
    if (!ConfigBool("disable-moon-glare", false)) moonGlare = MakeGlare();
}

void AnalyticSky::DeleteSunAndMoon()
{
    // The billboards go before the stream's provider, which outlives the sky.
    if (renderer) {
        if (sunTexture) renderer->ReleaseTexture(sunTexture);
        if (glowTexture) renderer->ReleaseTexture(glowTexture);
    }
    // Deleting null does nothing, so billboards that were never made need no test.
    delete sunBillboard;
    delete sunGlowBillboard;
    delete moonGlowBillboard;
    for (int n = 0; n < SunMoonLayout::kMoonPhaseCount; ++n) {
        if (renderer && moonTextures[n]) renderer->ReleaseTexture(moonTextures[n]);
        delete moonBillboards[n];
    }
    // The glares were given glareResources, so they go first; the resources then release their
    // textures before being deleted themselves.
    delete sunGlare;
    delete moonGlare;
    if (glareResources) glareResources->ReleaseTextures();
    delete glareResources;
}

// Keeps the hue of the light and drops its strength: scaling to unit length turns (3, 4, 0) into
// (0.6, 0.8, 0), and equal channels into about 0.577 each. Colours outside the RGB gamut have
// negative channels, which are cut to 0.
Vector3 AnalyticSky::BillboardTint(const Vector3& xyz) const
{
    Vector3 rgb = Normalized(ColorConversion::XYZToRGB(xyz, ColorConversion::CieRgbMatrix()));
    rgb = Vector3(std::max(0.0, rgb.x), std::max(0.0, rgb.y), std::max(0.0, rgb.z));
    return ColorConversion::DisplayClampLinear(rgb);
}

// Draws the glow, then the glare, then the disc on top. It must run before DrawMoon in a pass,
// because the moon's dimming reads the sun elevation stored here.
void AnalyticSky::DrawSun(bool geocentric, bool infraredMode, float outputScale, unsigned timeMs, Camera* camera,
                          const BillboardMatrixSource& matrixSource)
{
    ScopedTimer timer("SUN: Draw sun");
    Configuration::GetDouble("sun-width-degrees", sunWidthDegrees);
    const Vector3 horizon = Normalized(ephemeris->sunHorizon);
    // The clamp keeps a rounding error from pushing y past 1, where asin has no result. The
    // elevation comes from the horizon frame even in a geocentric pass, and is stored ahead of the
    // return below so that the moon has it when the sun is down. A y of 0.5 is 30 degrees.
    sunElevationDegrees = RadiansToDegrees(std::asin(std::max(-1.0, std::min(1.0, horizon.y))));
    const Vector3 position = (geocentric ? Normalized(ephemeris->sunGeocentric) : horizon) * halfSize;
    const double size = sunWidthDegrees * SunMoonLayout::kSunImageScale;
    // Skips disc, glow and glare together, so a sun that has set leaves no glare waiting for
    // DrawSunGlare. The geocentric frame has no horizon to test against.
    if (!drawSunBelowHorizon && !geocentric &&
        SunMoonLayout::IsSunBelowHorizon(sunElevationDegrees, sunWidthDegrees, viewHorizonAngle + horizonAngle))
        return;

    BillboardMatrixSource source = matrixSource;
    const int sourceFactor = alphaBlendSunMoon ? kBlendSourceAlpha : kBlendSourceColor;
    if (enableSunGlow && sunGlowBillboard) {
        double minimumAltitude = 0.0;
        Configuration::GetDouble("glare-minimum-altitude", minimumAltitude);
        // A minimum of 0 means no limit at all. Other values are compared with a height on the
        // sphere, not with an angle: with a halfSize of 1000, a sun 30 degrees up stands at 500.
        if (minimumAltitude == 0.0 || minimumAltitude < position.y) {
            if (infraredMode) sunGlowBillboard->SetColor(Color(1.0f, 1.0f, 1.0f, 1.0f));
            renderer->EnableBlending(sourceFactor, kBlendOne, false);
            PlaceAt(sunGlowBillboard, position);
            const double glowSize = infraredMode ? sunGlowSizeInfrared : sunGlowSize;
            // The normal and the infrared glow share this billboard, so a change of mode also
            // shows up here as a new size.
            if (glowSize != lastSunGlowSize) {
                sunGlowBillboard->SetAngularSize(glowSize);
                lastSunGlowSize = glowSize;
            }
            sunGlowBillboard->Draw(glowTexture, false, sunAlpha, outputScale, false, timeMs, camera, &source, stream);
        }
    }

    if (sunGlare && glareResources) {
        // The glare follows the light that reaches the observer, however
        // faint: a sun under the horizon sends none, and an eye adapted to
        // the dark sees no glare of it.
        sunGlare->SetLuminance(sunTransmitted.y);
        PlaceAt(sunGlare, position);
        // The objects pass draws this glare later, when the camera passed in, a local of Draw, no
        // longer exists. Its matrices are therefore copied; luminance and position are already
        // stored in the glare itself.
        if (sunGlareOverScene) {
            waitingSunGlare.waiting = true;
            waitingSunGlare.modelview = camera->GetModelview();
            waitingSunGlare.billboard = matrixSource.Get();
        } else if (glareResources->Begin()) {
            // No visibility is measured in this pass, so the sun counts as fully in sight. End
            // belongs to a Begin that succeeded.
            sunGlare->SetVisibleShare(1.0f);
            sunGlare->Draw(false, outputScale, timeMs, camera, matrixSource);
            glareResources->End();
        }
    }

    // Without alpha textures the glow follows the tone-mapped sunlight, held to at most 1: a glow
    // intensity of 2 and a mapped luminance of 0.7 make 1.4, which becomes 1.
    const double intensity =
        alphaBlendSunMoon ? 1.0 : Clamp01(sunGlowIntensity * toneMapper->ApplyWhiteLuminance(sunTransmitted.y));
    const float alpha = static_cast<float>(sunAlpha);
    if (!scatterSunColor) {
        const float i = static_cast<float>(intensity);
        if (sunGlowBillboard) sunGlowBillboard->SetColor(Color(i, i, i, alpha));
    } else {
        // Mixes white with the tint of the transmitted light. At an altitudeFactor of 0.25 a tint
        // of (1, 0.6, 0.2) becomes (1, 0.9, 0.8), and at 0 the sun is white. The disc takes this
        // colour as it is, the glow takes it times the intensity.
        const Vector3 c = Vector3(1.0, 1.0, 1.0) * (1.0 - altitudeFactor) + BillboardTint(sunTransmitted) * altitudeFactor;
        if (sunBillboard)
            sunBillboard->SetColor(Color(static_cast<float>(c.x), static_cast<float>(c.y), static_cast<float>(c.z), alpha));
        if (sunGlowBillboard) {
            const Vector3 glow = c * intensity;
            sunGlowBillboard->SetColor(
                Color(static_cast<float>(glow.x), static_cast<float>(glow.y), static_cast<float>(glow.z), alpha));
        }
    }

    if (!sunBillboard) return;
    // Set again because the glare was drawn since the glow chose its factors.
    renderer->EnableBlending(sourceFactor, kBlendOne, false);
    PlaceAt(sunBillboard, position);
    if (size != lastSunSize) {
        sunBillboard->SetAngularSize(size);
        lastSunSize = size;
    }
    sunBillboard->Draw(sunTexture, false, sunAlpha, outputScale, false, timeMs, camera, &source, stream);
}

// Finishes a glare that DrawSun put off, and returns true only if it was drawn. DrawSun has
// already set its position and luminance; this call adds how much of the sun is in sight.
bool AnalyticSky::DrawSunGlare(float visibleShare, float transmission, float outputScale, unsigned milliseconds,
                               Camera* camera)
{
    if (!waitingSunGlare.waiting) return false;
    // Cleared ahead of the checks, so one call uses up the waiting glare whether or not it can be
    // drawn. A further call does nothing until a sky pass leaves a new one.
    waitingSunGlare.waiting = false;
    if (!renderer || !camera || !sunGlare || !glareResources) return false;
    ScopedTimer timer("SUN: Draw glare");
    Camera skyCamera(*camera, true, false);
    // The glare's position was set in the frame of the sky pass, so that modelview is needed; the
    // scene's own would also apply the camera's position.
    skyCamera.SetModelview(waitingSunGlare.modelview);
    const BillboardMatrixSource matrixSource(waitingSunGlare.billboard);
    const bool fogWasOn = renderer->IsFogEnabled();
    renderer->EnableFog(false);
    // The glare lies over the objects, even those nearer than the sky. What they hide of the sun
    // enters through visibleShare, not through the depth test.
    renderer->EnableDepthReads(false);
    renderer->EnableDepthWrites(false);
    renderer->EnableLighting(false);
    sunGlare->SetVisibleShare(visibleShare, transmission);
    bool drawn = false;
    if (glareResources->Begin()) {
        drawn = sunGlare->Draw(false, outputScale, milliseconds, &skyCamera, matrixSource);
        glareResources->End();
    }
    // Depth is switched back on and blending off whatever their state before the call; fog returns
    // only if it was on.
    renderer->DisableBlending();
    renderer->EnableDepthReads(true);
    renderer->EnableDepthWrites(true);
    if (fogWasOn) renderer->EnableFog(true);
    return drawn;
}

// Uses two cameras: skyCamera draws in the sky's frame, while mainCamera serves only to orient the
// moon's image.
void AnalyticSky::DrawMoon(bool geocentric, float outputScale, unsigned timeMs, Camera* mainCamera,
                           Camera* skyCamera, const BillboardMatrixSource& matrixSource)
{
    ScopedTimer timer("Draw moon");
    Configuration::GetDouble("moon-width-degrees", moonWidthDegrees);
    const Vector3 position = Normalized(geocentric ? ephemeris->moonGeocentric : ephemeris->moonHorizon) * halfSize;
    const int phase = SunMoonLayout::MoonPhaseIndex(ephemeris->moonAge);
    // The sine makes the glow follow the phase, with moonAge as an angle: 0 at new moon, about
    // 0.71 at a quarter (pi / 2) and 1 at full moon (pi). Clamp01 turns a negative product into 0.
    const double intensity =
        Clamp01(std::sin(ephemeris->moonAge / 2.0) * toneMapper->ApplyWhiteLuminance(moonTransmitted.y));

    const int sourceFactor = alphaBlendSunMoon ? kBlendSourceAlpha : kBlendSourceColor;
    // With alpha textures the moon covers what is behind it in proportion to its alpha, where the
    // sun is added to it. Without them the moon is added too.
    const int destinationFactor = alphaBlendSunMoon ? kBlendOneMinusSourceAlpha : kBlendOne;
    BillboardMatrixSource source = matrixSource;
    if (enableMoonGlow && !geocentric && moonGlowBillboard) {
        renderer->EnableBlending(sourceFactor, destinationFactor, false);
        PlaceAt(moonGlowBillboard, position);
        if (moonGlowSize != lastMoonGlowSize) {
            moonGlowBillboard->SetAngularSize(moonGlowSize);
            lastMoonGlowSize = moonGlowSize;
        }
        moonGlowBillboard->Draw(glowTexture, false, moonAlpha, outputScale, false, timeMs, skyCamera, &source, stream);
    }

    if (moonGlare && glareResources) {
        // As the sun's: a thin crescent in twilight sends too little light
        // for a glare.
        moonGlare->SetLuminance(moonTransmitted.y);
        // Drawn at once, since only the sun's glare can be put off to the objects pass.
        if (glareResources->Begin()) {
            PlaceAt(moonGlare, position);
            moonGlare->Draw(false, outputScale, timeMs, skyCamera, matrixSource);
            glareResources->End();
        }
    }

    renderer->EnableBlending(sourceFactor, destinationFactor, false);
    // An age outside the lunar month (an ephemeris fault) selects no image.
    if (!SunMoonLayout::IsDrawablePhase(phase) || !moonBillboards[phase]) return;
    Billboard* moon = moonBillboards[phase];
    PlaceAt(moon, position);
    const double dimming = SunMoonLayout::MoonDimming(sunElevationDegrees, daylightMoonDimming);
    const float alpha = static_cast<float>(moonAlpha);
    if (!scatterMoonColor) {
        // Without scattered colour the image stays white and the daylight dimming goes into its
        // alpha.
        moon->SetColor(Color(1.0f, 1.0f, 1.0f, static_cast<float>(dimming)));
        const float glow = static_cast<float>(intensity * moonGlowIntensity);
        if (moonGlowBillboard) moonGlowBillboard->SetColor(Color(glow, glow, glow, static_cast<float>(dimming) * alpha));
    } else {
        // Here the dimming goes into the colour, and only into the tinted share. With a tint
        // channel of 1, altitudeFactor 0.5, moonBrightness 1 and dimming 0.4, the channel is 0.2 +
        // 0.5 = 0.7. At an altitudeFactor of 0 the moon is white and undimmed.
        const Vector3 c = BillboardTint(moonTransmitted) * (altitudeFactor * moonBrightness * dimming) +
                          Vector3(1.0, 1.0, 1.0) * (1.0 - altitudeFactor);
        moon->SetColor(Color(static_cast<float>(c.x), static_cast<float>(c.y), static_cast<float>(c.z), alpha));
        const Vector3 glow = c * (intensity * moonGlowIntensity);
        if (moonGlowBillboard)
            moonGlowBillboard->SetColor(
                Color(static_cast<float>(glow.x), static_cast<float>(glow.y), static_cast<float>(glow.z), alpha));
    }
    const double size = moonWidthDegrees * SunMoonLayout::kMoonImageScale;
    // Each phase has its own billboard, which starts at an epsilon size. A new phase must
    // therefore be sized even when the size itself has not changed.
    if (phase != lastSizedMoonPhase || size != lastMoonSize) {
        moon->SetAngularSize(size);
        lastSizedMoonPhase = phase;
        lastMoonSize = size;
    }
    // The moon's image needs an orientation of its own that depends on where the sun stands; glow
    // and glare make do with the shared one.
    BillboardMatrixSource orientation(GetMoonBillboardMatrix(geocentric, position, mainCamera));
    moon->Draw(moonTextures[phase], false, moonAlpha, outputScale, false, timeMs, skyCamera, &orientation, stream);
}

// A configured angle replaces the computed orientation altogether. Otherwise it follows from the
// two positions and the moon's age, and a null camera counts as right-handed.
Matrix4 AnalyticSky::GetMoonBillboardMatrix(bool geocentric, const Vector3& moonPosition, Camera* camera) const
{
    if (ConfigBool("override-moon-billboard-angle", false)) {
        double angle = 0.0;
        Configuration::GetDouble("moon-billboard-angle", angle);
        return SunMoonLayout::FixedMoonBillboardMatrix(angle);
    }
    // The sun is put in the same frame and on the same sphere as moonPosition, so that the two
    // points can be compared directly.
    const Vector3 sun = Normalized(geocentric ? ephemeris->sunGeocentric : ephemeris->sunHorizon) * halfSize;
    return SunMoonLayout::MoonBillboardMatrix(moonPosition, sun, ephemeris->moonAge,
                                              !camera || camera->IsRightHanded());
}

} // namespace Welkara
