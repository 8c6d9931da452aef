/*
 * Builds a camera stream's sky at construction, then answers colour and direction queries from the
 * light state kept in its members. Configuration is read first, because the box geometry takes its
 * size and resolution from it and the colour queries take their gammas. A light query starts from
 * XYZ members such as sunTransmitted, tone maps them, converts them to RGB and clamps with the
 * current model's inverse gamma. Sky and horizon colours go through colorModel instead, which is
 * handed the same tone mapper and is told of gamma changes separately. Without a renderer the
 * geometry is skipped, and the colour queries still work.
 */
#include "AnalyticSky.h"

#include "ColorConversion.h"
#include "SkyShaders.h"
#include "Stars.h"
#include "core/BoundedSetting.h"
#include "core/ConfigValue.h"
#include "core/SkyObjectFactories.h"

#include <Welkara/Camera.h>
#include <Welkara/Extension/BillboardRenderingParameters.h>
#include <Welkara/Extension/Configuration.h>
#include <Welkara/Extension/Ephemeris.h>
#include <Welkara/Extension/IndexBuffer.h>
#include <Welkara/Extension/MathFunctions.h>
#include <Welkara/Extension/Renderer.h>
#include <Welkara/Extension/ToneMapper.h>
#include <Welkara/Extension/VertexBuffer.h>
#include <Welkara/ThreadCameraStreamData.h>
#include <Welkara/UnitScale.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

namespace Welkara {

namespace {

// Colours are raised to 1 / gamma: zero, negative, infinite or NaN gammas
// would make every colour infinite or NaN.
bool IsUsableGamma(double gamma)
{
    // The last test catches gammas so small that their inverse overflows: 1e-310 is positive and
    // finite, yet 1 / 1e-310 is infinite. NaN already fails the first comparison.
    return gamma > 0.0 && std::isfinite(gamma) && std::isfinite(1.0 / gamma);
}

} // namespace

AnalyticSky::AnalyticSky(const FrameContext* context, ThreadCameraStreamData* cameraStream)
    : context(context), stream(cameraStream)
{
    // Outward normals in the face order of the switch in FillFace: top, bottom, -z, +z, +x, -x.
    // The two must change together.
    faceNormals[0] = Vector3(0.0, 1.0, 0.0);
    faceNormals[1] = Vector3(0.0, -1.0, 0.0);
    faceNormals[2] = Vector3(0.0, 0.0, -1.0);
    faceNormals[3] = Vector3(0.0, 0.0, 1.0);
    faceNormals[4] = Vector3(1.0, 0.0, 0.0);
    faceNormals[5] = Vector3(-1.0, 0.0, 0.0);

    ephemeris = new Ephemeris();
    if (stream) {
        renderer = stream->GetRenderer();
        toneMapper = stream->GetToneMapper();
    }
    // From here on toneMapper is not null, so the colour methods use it unchecked. ownToneMapper
    // is set only when the sky made the mapper itself, which tells the destructor whether to
    // delete it.
    if (!toneMapper) toneMapper = ownToneMapper = new ToneMapper();

    // Must precede BuildSkyBox, which divides by rows - 1 and rows - 2 and takes its lengths from
    // skyBoxSize.
    ReadConfiguration();
    BuildSkyBox();
    FillTwilightTable();

    // A negative value is kept as a marker: GetHorizonColor then asks the camera or the renderer
    // for the field of view. Zero or more is taken as degrees and stored in radians, so 60 becomes
    // about 1.047.
    horizonColorFov = ConfigDouble("average-horizon-color-fov", -1.0);
    if (horizonColorFov >= 0.0) horizonColorFov = DegreesToRadians(horizonColorFov);
    // Taken at every query of the horizon's colour: 2147483647 hung the frame.
    horizonColorSamples = BoundedConfigInt("average-horizon-color-num-samples", horizonColorSamples, 1, 256);

    if (stream) CreateSunAndMoon();
    if (stream) stars = new Stars(ephemeris, glareResources, stream);
    // The returned shaders are not kept. The argument 1 selects the simple set, the same number
    // UsesSimplePreethamShader asks with.
    if (stream) stream->GetSkyShaders(simpleShader ? 1 : 0);
    FeedColorModel();
}

AnalyticSky::~AnalyticSky()
{
    // Without a renderer these arrays still hold the nulls they were initialised with, and
    // deleting null does nothing. The positions come from new[] and so need delete[].
    for (int face = 0; face < kFaceCount; ++face) {
        delete faceVertexBuffers[face];
        delete[] facePositions[face];
    }
    delete indexBuffer;
    // The stars were constructed with the ephemeris, so they are deleted before it.
    delete stars;
    DeleteSunAndMoon();
    delete ephemeris;
    // Null when the tone mapper came from the stream; that one is not this sky's to delete.
    delete ownToneMapper;
    twilightTable.clear();
}

void RegisterAnalyticSky(SkyObjectFactories& factories)
{
    // Nothing here keeps the pointer, so whoever calls createSky owns the sky it returns.
    factories.createSky = [](const FrameContext* context, ThreadCameraStreamData* stream) -> Sky* {
        return new AnalyticSky(context, stream);
    };
}

void AnalyticSky::ReadConfiguration()
{
    Configuration::GetDouble("sky-box-size", skyBoxSize);
    // The vertical offset below is multiplied by UnitScale too. Both must stay in the same unit,
    // as horizonAngle is made from their ratio.
    skyBoxSize *= UnitScale;
    rows = cols = BoundedConfigInt("sky-box-resolution", kDefaultResolution, kMinResolution, kMaxResolution);
    Configuration::GetDouble("default-turbidity", turbidity);
    Configuration::GetDouble("sun-width-degrees", sunWidthDegrees);
    Configuration::GetDouble("moon-width-degrees", moonWidthDegrees);
    Configuration::GetDouble("max-skylight-luminance", maxSkylightLuminance);
    float yOffset = 0.0f;
    Configuration::GetFloat("sky-box-y-offset", yOffset);
    skyBoxYOffset = yOffset * UnitScale;
    Configuration::GetBool("disable-per-cloud-fog", disablePerCloudFog);
    Configuration::GetDouble("starlight-scale", starlightScale);
    Configuration::GetDouble("moon-brightness", moonBrightness);
    Configuration::GetBool("sky-blend-enable", blendSky);
    Configuration::GetBool("sun-moon-alpha-blend", alphaBlendSunMoon);
    Configuration::GetBool("enable-sun-glow", enableSunGlow);
    Configuration::GetBool("enable-moon-glow", enableMoonGlow);
    Configuration::GetDouble("sun-glow-size", sunGlowSize);
    Configuration::GetDouble("moon-glow-size", moonGlowSize);
    Configuration::GetDouble("sun-glow-intensity", sunGlowIntensity);
    Configuration::GetDouble("moon-glow-intensity", moonGlowIntensity);
    Configuration::GetDouble("sun-glow-size-infrared", sunGlowSizeInfrared);
    Configuration::GetBool("force-monochrome-ambient", forceMonochromeAmbient);
    Configuration::GetDouble("daylight-moon-dimming", daylightMoonDimming);

    // The angle by which the vertical offset lifts the box, seen from the centre toward the middle
    // of a side face. An offset of 50 on a box of 1000 gives atan2(50, 500), about 0.0997 radians
    // or 5.7 degrees. Both lengths must have been read and scaled by now.
    horizonAngle = std::atan2(skyBoxYOffset, skyBoxSize * 0.5);
    // A gamma that is not a positive number leaves the default.
    double gamma = 0.0;
    // The exponent 1 / gamma is what is stored, so a configured 2.2 becomes about 0.4545. The two
    // sky models keep separate exponents.
    if (Configuration::GetDouble("sky-box-gamma-preetham", gamma) && IsUsableGamma(gamma))
        inverseGammaPreetham = 1.0 / gamma;
    if (Configuration::GetDouble("sky-box-gamma-hosek", gamma) && IsUsableGamma(gamma)) inverseGammaHosek = 1.0 / gamma;
    Configuration::GetBool("draw-sun-below-horizon", drawSunBelowHorizon);
    Configuration::GetBool("scatter-sun-color", scatterSunColor);
    Configuration::GetBool("scatter-moon-color", scatterMoonColor);
    Configuration::GetBool("sky-simple-shader", simpleShader);
}

void AnalyticSky::BuildSkyBox()
{
    rowStep = skyBoxSize / (rows - 1);
    // On the side faces row 0 lies at the bottom edge and the other rows - 1 rows share the upper
    // half, which leaves rows - 2 gaps there. This is why rows may not fall below 3.
    upperRowStep = (skyBoxSize / 2.0) / (rows - 2);
    colStep = skyBoxSize / (cols - 1);
    halfSize = skyBoxSize / 2.0;
    // Each of the rows - 1 strips takes 2 * cols indices, and each of the rows - 2 joins takes 2
    // more. With 32 rows and columns that is 31 * 64 + 30 * 2 = 2044, the same as 33 * 31 * 2 - 2.
    indexCount = (cols + 1) * (rows - 1) * 2 - 2;
    if (!renderer) return;

    indexBuffer = new IndexBuffer(indexCount, RendererObjectName("Sky::IndexBuffer"), renderer, false);
    if (indexBuffer) FillIndices();
    for (int face = 0; face < kFaceCount; ++face) {
        faceVertexBuffers[face] = new VertexBuffer(rows * cols, RendererObjectName("Sky::VertexBuffer"), renderer, false);
        // A failed allocation gives null instead of throwing, and FillFace then leaves the face
        // unfilled.
        facePositions[face] = new (std::nothrow) float[static_cast<size_t>(rows) * cols * 3];
        FillFace(face);
    }
}

void AnalyticSky::FillIndices()
{
    if (!indexBuffer->Lock()) return;
    unsigned* indices = indexBuffer->GetIndices();
    if (indices) {
        const int vertexCount = rows * cols;
        int idx = 0;
        auto put = [&](int value) {
            // Stops a write past the buffer if the count in BuildSkyBox and the loops below ever
            // disagree; the surplus index is dropped with a message.
            if (idx >= indexCount) {
                std::printf("idx >= nIndices\n");
                return;
            }
            indices[idx++] = static_cast<unsigned>(value);
        };
        for (int strip = 0; strip < rows - 1; ++strip) {
            if (!((strip + 1) * cols < vertexCount)) std::printf("((strip + 1) * cols < nVerts)==false\n");
            for (int c = 0; c < cols; ++c) {
                put(strip * cols + c);
                put((strip + 1) * cols + c);
            }
            if (strip < rows - 2) {
                // Degenerate pair joining this row's strip to the next.
                put(idx > 0 ? static_cast<int>(indices[idx - 1]) : 0);
                // The next strip begins with this same index, so the triangles across the join
                // have no area. The join adds two indices, an even number, so the winding of the
                // next strip is unchanged. Strip k therefore starts at index k * (2 * cols + 2).
                put((strip + 1) * cols);
            }
        }
    }
    // Reached even when GetIndices gave null, because the lock was taken.
    indexBuffer->Unlock();
}

void AnalyticSky::FillFace(int face)
{
    VertexBuffer* buffer = faceVertexBuffers[face];
    float* positions = facePositions[face];
    // The value for no strip above the band, set first so that the early returns below leave it in
    // place.
    firstAboveBandStrip[face] = rows - 1;
    if (!buffer || !positions || !buffer->Lock()) return;
    Vertex* vertices = buffer->GetVertices();
    if (vertices) {
        const double h = halfSize;
        for (int r = 0; r < rows; ++r) {
            // Row 0 goes down to -h and row 1 starts just above the horizon. With h = 500 and 32
            // rows the step is 16.67, so row 1 is at 1, row 2 at 17.67 and row 31 at 501.
            const double side = r == 0 ? -h : (r - 1) * upperRowStep + 1.0;
            for (int c = 0; c < cols; ++c) {
                const double across = c * colStep - h;
                Vector3 p;
                switch (face) {
                // The top face lies at the height of the side faces' last row but one: with h =
                // 500 and 32 rows, 500 - 16.67 + 1 = 484.3, which is also 29 * 16.67 + 1. Changing
                // the side formula means changing this one.
                case 0: p = Vector3(across, h - upperRowStep + 1.0, r * rowStep - h); break;
                case 1: p = Vector3(across, -h, r * rowStep - h); break;
                case 2: p = Vector3(across, side, -h); break;
                case 3: p = Vector3(across, side, h); break;
                case 4: p = Vector3(h, side, across); break;
                default: p = Vector3(-h, side, across); break;
                }
                const int i = r * cols + c;
                positions[i * 3 + 0] = static_cast<float>(p.x);
                positions[i * 3 + 1] = static_cast<float>(p.y);
                positions[i * 3 + 2] = static_cast<float>(p.z);
                Vector3 n = p;
                n.Normalize();
                Vertex& v = vertices[i];
                v.x = static_cast<float>(p.x);
                // Only the drawn vertex gets the vertical offset. The kept positions and the
                // elevation sine in u are taken without it.
                v.y = static_cast<float>(p.y + skyBoxYOffset);
                v.z = static_cast<float>(p.z);
                v.w = 1.0f;
                v.SetColor(Color(1.0f, 0.0f, 0.0f, 1.0f));
                // Directions at or below the horizon are held at a tiny positive sine, so u is
                // never zero or negative.
                v.SetUV(static_cast<float>(std::max(n.y, 1e-10)), 0.0f);
            }
        }
    }
    buffer->Unlock();
    // The positions were not written in this case, so the band test below must not read them.
    if (!vertices) return;

    // The program rebuilds each vertex's direction from the sine of its
    // elevation (the u above) and interpolates it across the flat face; the
    // directions above the band's top form a convex cone, so a strip whose
    // vertices all lie in it has no pixel in the band. A hair of margin
    // covers the rounding of the interpolation.
    const double bandTop = kHorizonBandSine * 1.01;
    auto aboveBand = [&](int r) {
        for (int c = 0; c < cols; ++c) {
            Vector3 n(positions[(r * cols + c) * 3], positions[(r * cols + c) * 3 + 1],
                      positions[(r * cols + c) * 3 + 2]);
            n.Normalize();
            // Written as a negated comparison so that a NaN counts as not above the band, which
            // keeps its strip out of the lighter path.
            if (!(n.y >= bandTop)) return false;
        }
        return true;
    };
    // Strip s spans rows s and s + 1, so both must be above the band for the search to step down.
    // With h = 500 and 32 rows, a side face has row 1 at a sine of at most 0.002 and row 2 at
    // 0.025 or more, so it ends at 2. The top face ends at 0 and the bottom face stays at 31.
    int first = rows - 1;
    while (first > 0 && aboveBand(first - 1) && aboveBand(first)) --first;
    firstAboveBandStrip[face] = first;
}

bool AnalyticSky::UsesSimplePreethamShader() const
{
    if (!simpleShader || !stream) return false;
    SkyShaders* shaders = stream->GetSkyShaders(1);
    return shaders && shaders->GetShader(Preetham, false) != nullptr;
}

// Only stores the values; OvercastShare applies them while overcast is set. An amount of 0.75 with
// a transmission of 0.2 lets through 0.75 * 0.2 + 0.25 = 0.4 of the light.
void AnalyticSky::SetOvercastParameters(double amount, double ambientTransmission, double directTransmission)
{
    overcastAmount = amount;
    overcastAmbientTransmission = ambientTransmission;
    overcastDirectTransmission = directTransmission;
}

void AnalyticSky::SetHaze(const Color& color, double distance, double density)
{
    hazeColor = color;
    hazeDistance = distance;
    hazeDensity = density;
}

void AnalyticSky::GetHaze(Color* color, double* distance, double* density)
{
    if (color) *color = hazeColor;
    if (distance) *distance = hazeDistance;
    if (density) *density = hazeDensity;
}

// Density comes before distance here, the reverse of SetHaze and GetHaze. Both are doubles, so a
// swapped call still compiles. Unlike in GetHaze, the three pointers must not be null.
void AnalyticSky::GetHazeParameters(Color* color, double* density, double* distance) const
{
    // Zero means no override. A positive distance goes with the renderer's fog density, a negative
    // one with density 1, and both use the renderer's fog colour. Without a renderer the colour is
    // black and a positive distance gets density 0.
    if (fogDistanceOverride != 0.0) {
        Color fogColor(0.0f, 0.0f, 0.0f, 1.0f);
        double fogDensity = 0.0;
        if (renderer) {
            double start = 0.0, end = 0.0;
            float rgba[4] = {0.0f, 0.0f, 0.0f, 1.0f};
            renderer->GetFog(&fogDensity, &start, &end, rgba);
            fogColor = Color(rgba[0], rgba[1], rgba[2], rgba[3]);
        }
        *color = fogColor;
        *density = fogDistanceOverride > 0.0 ? fogDensity : 1.0;
        *distance = fogDistanceOverride;
    } else if (hazeDistance != 0.0) {
        *color = hazeColor;
        *density = hazeDensity;
        *distance = hazeDistance;
    } else {
        *color = Color(1.0f, 1.0f, 1.0f, 1.0f);
        *density = 0.0;
        *distance = 1e20;
    }
}

double AnalyticSky::GetInverseGamma() const
{
    return skyModel == HosekWilkie ? inverseGammaHosek : inverseGammaPreetham;
}

double AnalyticSky::GetSkyBoxGamma() const
{
    return 1.0 / GetInverseGamma();
}

bool AnalyticSky::SetSkyBoxGamma(double gamma)
{
    if (!IsUsableGamma(gamma)) return false;
    // Changes the exponent of the current sky model only; the other model keeps its own.
    if (skyModel == HosekWilkie) inverseGammaHosek = 1.0 / gamma;
    else inverseGammaPreetham = 1.0 / gamma;
    // colorModel is given the exponents apart from the members DisplayClamp reads. Without this
    // call the sky's colours and the light colours could use different gammas.
    colorModel.SetInverseGammas(inverseGammaPreetham, inverseGammaHosek);
    return true;
}

Vector3 AnalyticSky::DisplayClamp(const Vector3& rgb) const
{
    return ColorConversion::DisplayClamp(rgb, GetInverseGamma());
}

Color AnalyticSky::ToDisplayColor(Vector3 xyz, const Matrix3& matrix) const
{
    // Works on the by-value copy, so the caller's light state stays untouched. Tone mapping comes
    // before the matrix because it acts on XYZ.
    toneMapper->Apply(xyz);
    const Vector3 rgb = DisplayClamp(ColorConversion::XYZToRGB(xyz, matrix));
    return Color(static_cast<float>(rgb.x), static_cast<float>(rgb.y), static_cast<float>(rgb.z), 1.0f);
}

// Writes through out without a null check and returns the same pointer, as do the other getters of
// this form below.
Color* AnalyticSky::GetAmbientColor(Color* out)
{
    *out = ambientColor;
    return out;
}

Color* AnalyticSky::GetCloudAmbientColor(Color* out)
{
    *out = cloudAmbientColor;
    return out;
}

Color* AnalyticSky::GetSunColor(Color* out)
{
    *out = ToDisplayColor(sunTransmitted * ConfigDouble("sun-luminance-scale", 0.5),
                          ColorConversion::CieRgbMatrix());
    return out;
}

Color AnalyticSky::DirectLightColor(const Vector3& sun, const Vector3& moon) const
{
    Vector3 s = sun * ConfigDouble("sun-luminance-scale", 0.5);
    Vector3 m = moon * ConfigDouble("moon-luminance-scale", 0.5);
    // Sun and moon are tone mapped separately and added afterwards, so the sum can exceed what
    // either gives alone; DisplayClamp brings it back into range.
    toneMapper->Apply(s);
    toneMapper->Apply(m);
    const Matrix3& cie = ColorConversion::CieRgbMatrix();
    Vector3 rgb;
    if (ConfigBool("moon-monochromatic", false)) {
        const Vector3 moonRgb = ColorConversion::XYZToRGB(m, cie);
        // The weights add up to 1, so a moon that is already grey keeps its level. An RGB of (0.2,
        // 0.4, 0.6) becomes about 0.363 in all three channels.
        const double grey = 0.299 * moonRgb.x + 0.587 * moonRgb.y + 0.114 * moonRgb.z;
        rgb = ColorConversion::XYZToRGB(s, cie) + Vector3(grey, grey, grey);
    } else {
        rgb = ColorConversion::XYZToRGB(s + m, cie);
    }
    rgb = DisplayClamp(rgb);
    return Color(static_cast<float>(rgb.x), static_cast<float>(rgb.y), static_cast<float>(rgb.z), 1.0f);
}

Color* AnalyticSky::GetSunOrMoonLightColor(Color* out)
{
    *out = DirectLightColor(sunTransmitted, moonTransmitted);
    return out;
}

Color* AnalyticSky::GetCloudLightColor(Color* out)
{
    *out = DirectLightColor(sunTransmittedGround, moonTransmittedGround);
    return out;
}

Color AnalyticSky::GetOvercastAmbientColor() const
{
    const double y = sunZenithLuminance / 3.0 * 1000.0;
    // Turns luminance y with chromaticity (0.31, 0.316) into XYZ. For y = 3000 this gives about
    // (2943, 3000, 3551).
    const Vector3 xyz(y / 0.316 * 0.31, y, y / 0.316 * (1.0 - 0.31 - 0.316));
    return ToDisplayColor(xyz, ColorConversion::SrgbMatrix());
}

Color* AnalyticSky::GetOvercastAmbientColor(Color* out)
{
    *out = GetOvercastAmbientColor();
    return out;
}

Color* AnalyticSky::GetSkyColorAt(Color* out, const Vector3& direction, double zenithOffset)
{
    *out = SkyColorAt(direction, zenithOffset);
    return out;
}

Vector3* AnalyticSky::GetSunDirection(Vector3* out)
{
    *out = ephemeris ? ephemeris->sunHorizon : Vector3(0.0, 1.0, 0.0);
    return out;
}

Vector3* AnalyticSky::GetSunPositionGeocentric(Vector3* out)
{
    *out = ephemeris ? ephemeris->sunGeocentric : Vector3(1.0, 0.0, 0.0);
    return out;
}

Vector3* AnalyticSky::GetDominantLightDirection(Vector3* out)
{
    // The brighter light is picked by the squared length of its transmitted XYZ, before tone
    // mapping. The comparison is strict, so a tie, including both being zero, goes to the moon.
    if (!ephemeris) *out = Vector3(0.0, 1.0, 0.0);
    else if (moonTransmitted.SquaredLength() < sunTransmitted.SquaredLength()) *out = ephemeris->sunHorizon;
    else *out = ephemeris->moonHorizon;
    return out;
}

Color AnalyticSky::SkyColorAt(const Vector3& direction, double zenithOffset) const
{
    if (infrared) return Color(0.0f, 0.0f, 0.0f, 1.0f);
    // Clouds inside the conditions' fog, or drawn without fog of their own,
    // take the colour the billboards fade to.
    if (conditionsFog || disablePerCloudFog) {
        // With no stream or no billboard parameters this falls through to the sky colour with haze
        // below.
        if (BillboardRenderingParameters* billboards = stream ? stream->GetBillboardRenderingParameters() : nullptr)
            return billboards->GetFogColor();
    }
    SkyColorModel::Haze haze;
    GetHazeParameters(&haze.color, &haze.density, &haze.distance);
    return colorModel.SkyColorAt(direction, zenithOffset, *toneMapper, haze);
}

Color* AnalyticSky::GetHorizonColor(Color* out, float elevationDegrees, Camera* camera)
{
    // A configured field of view wins over the camera's, and the camera's over the renderer's
    // cached one. A camera without a projection also falls back to the renderer, and with neither
    // source the value is 0.
    double fov = horizonColorFov;
    if (fov < 0.0) {
        fov = 0.0;
        if (camera && camera->HasProjection()) fov = camera->GetVerticalFOV();
        else if (renderer) renderer->GetCachedFOV(&fov);
    }
    const double azimuth = camera ? SkyColorModel::HorizonAzimuthDegrees(*camera) : 0.0;
    *out = colorModel.GetAverageHorizonColor(azimuth, elevationDegrees, fov, horizonColorSamples,
                                             viewHorizonAngle + horizonAngle, *toneMapper);
    return out;
}

} // namespace Welkara
