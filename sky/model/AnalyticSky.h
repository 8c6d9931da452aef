#pragma once
// The sky model of one camera stream: sun and moon light from the solar
// spectrum through the atmosphere, the Preetham and Hosek-Wilkie sky models
// fed with it, the sky-box geometry and the ephemeris. Light is CIE XYZ in
// doubles; display colours are tone mapped, converted to RGB and clamped with
// the inverse gamma of the current sky model.
#include "SkyColorModel.h"
#include "SolarSpectrum.h"
#include "SunMoonLayout.h"

#include <Welkara/Color.h>
#include <Welkara/Extension/Sky.h>
#include <Welkara/Matrix4.h>
#include <Welkara/Vector3.h>

#include <unordered_map>

namespace Welkara {

class Billboard;
class BillboardMatrixSource;
struct FrameContext;
class Glare;
class GlareResources;
class IndexBuffer;
class Matrix3;
class Renderer;
struct SkyObjectFactories;
class Stars;
class ThreadCameraStreamData;
class ToneMapper;
class VertexBuffer;

class AnalyticSky : public Sky {
public:
    static constexpr int kFaceCount = 6;
    // The sine of elevation under which the sky program runs the colour
    // evenly to the horizon's (kHorizonBand in SkyProgram.glsl).
    static constexpr double kHorizonBandSine = 0.01;

    // Reads the sky configuration and builds the sky box through the stream's
    // renderer. Either argument may be null (no geometry without a stream).
    AnalyticSky(const FrameContext* context, ThreadCameraStreamData* stream);
    AnalyticSky(const AnalyticSky&) = delete;
    AnalyticSky& operator=(const AnalyticSky&) = delete;
    ~AnalyticSky() override;

    void Update(double altitude) override;
    void SetTurbidity(double value) override { turbidity = value; }
    void SetOvercastParameters(double amount, double ambientTransmission, double directTransmission) override;
    void SetFogDistanceOverride(double distance) override { fogDistanceOverride = distance; }
    void SetHaze(const Color& color, double distance, double density) override;
    void GetHaze(Color* color, double* distance, double* density) override;
    // Draws the sky box behind the scene with the sky program (or its
    // per-vertex colours without one, or black in infrared), then gives back
    // the render state it changed. Always true.
    bool Draw(const SkyDrawingParameters& parameters, RandomNumberGenerator* unused, unsigned milliseconds,
              Camera* camera) override;
    // Sends the frame's sky-program constants; without a program, refreshes
    // the sky-box vertex colours instead.
    void ComputeSkyConstants(float outputScale);
    // The no-program path: sky colour per sky-box vertex, redone only when
    // what the colours depend on changed: the light, the haze, the sky model,
    // its display gamma or whether tone mapping is on.
    void ComputeSkyBoxColors();
    // The sky box's modelview before the camera's inverse basis: the camera's
    // rotation, lifted by the view's horizon angle and scaled to an overridden
    // sky-box size.
    Matrix4 SkyBoxModelview(const Camera& camera, const SkyDrawingParameters& parameters) const;
    // Whether the frame shows stars: a dark, clear sky outside infrared.
    bool StarsVisible(const SkyDrawingParameters& parameters) const;
    void SetLightPollution(double amount) override { lightPollution = amount; }

    // The sun billboard with its glow and glare, on the sphere of radius
    // halfSize around the camera; skipped when wholly below the drawn horizon
    // and "draw-sun-below-horizon" is off.
    void DrawSun(bool geocentric, bool infrared, float outputScale, unsigned timeMs, Camera* camera,
                 const BillboardMatrixSource& matrixSource);
    // The moon's phase image turned toward the sun, dimmed in daylight, with
    // its glow and glare. The main camera gives the handedness, the sky
    // camera the view.
    void DrawMoon(bool geocentric, float outputScale, unsigned timeMs, Camera* mainCamera, Camera* skyCamera,
                  const BillboardMatrixSource& matrixSource);
    // The sun's glare left out of the last sky pass, over the scene at the
    // share of the sun in sight: with the view and billboard matrices that
    // pass had, no depth test and no fog. False when no glare waits.
    void SetSunGlareOverScene(bool over) override { sunGlareOverScene = over; }
    bool DrawSunGlare(float visibleShare, float transmission, float outputScale, unsigned milliseconds,
                      Camera* camera) override;
    // Orientation of the moon billboard: its lit side toward the sun, or the
    // fixed turn of "moon-billboard-angle" with "override-moon-billboard-angle".
    Matrix4 GetMoonBillboardMatrix(bool geocentric, const Vector3& moonPosition, Camera* camera) const;
    // CIE RGB of an XYZ light scaled to unit length, without negative
    // components, within [0, 1]: the sun and moon tints.
    Vector3 BillboardTint(const Vector3& xyz) const;

    Color* GetAmbientColor(Color* out) override;
    Color* GetCloudAmbientColor(Color* out) override;
    Color* GetSunOrMoonLightColor(Color* out) override;
    Color* GetCloudLightColor(Color* out) override;
    Color* GetSunColor(Color* out) override;
    Vector3* GetDominantLightDirection(Vector3* out) override;
    Vector3* GetSunDirection(Vector3* out) override;
    Vector3* GetSunPositionGeocentric(Vector3* out) override;
    Color* GetHorizonColor(Color* out, float elevationDegrees, Camera* camera) override;
    Color* GetSkyColorAt(Color* out, const Vector3& direction, double zenithOffset) override;
    Color* GetOvercastAmbientColor(Color* out) override;
    double GetOvercastAmount() const override { return overcast ? overcastAmount : 0.0; }
    double GetOvercastDirectShare() const override { return OvercastShare(overcastDirectTransmission); }
    double GetOvercastAmbientShare() const override { return OvercastShare(overcastAmbientTransmission); }
    Ephemeris* GetEphemeris() override { return ephemeris; }
    bool SetSkyBoxGamma(double gamma) override;
    double GetSkyBoxGamma() const override;

    Color GetOvercastAmbientColor() const;
    // The share of a light the overcast lets through where it covers the sky
    // with this transmission and none where it leaves the sky open.
    double OvercastShare(double transmission) const
    {
        return overcast ? overcastAmount * transmission + (1.0 - overcastAmount) : 1.0;
    }
    // Black in infrared; the stream's billboard fog colour under the
    // conditions' fog or with "disable-per-cloud-fog" (when there is a
    // stream); else the sky in the direction, through the haze.
    Color SkyColorAt(const Vector3& direction, double zenithOffset) const override;
    // The effective fog or haze: the fog override, else the haze, else none
    // (white, density 0, distance 1e20).
    void GetHazeParameters(Color* color, double* density, double* distance) const;

    // Linear RGB lifted to no negative component, scaled into [0, 1], then
    // raised to the current model's inverse gamma.
    Vector3 DisplayClamp(const Vector3& rgb) const;
    double GetInverseGamma() const;

    // Steps of Update, in its order.
    void ComputeSunLight(double altitude);
    void ComputeMoonLight(double altitude);
    void ComputeZenithValues(double altitude);
    void UpdateToneMapperAdaptation();
    void ComputeAmbientColors();
    double GetMoonLuminanceFactor() const;
    double GetNightSkyLuminance() const;
    // Twilight luminance at a whole solar elevation; 0 (and remembered) off the table.
    double TwilightLuminance(int elevationDegrees);

    // The stream's tone mapper (the sky's own without a stream), which the
    // update adapts and every colour of the sky, its glare and the stream's
    // other users read.
    ToneMapper* GetToneMapper() const { return toneMapper; }
    const SkyColorModel& GetColorModel() const { return colorModel; }
    ThreadCameraStreamData* GetStream() const { return stream; }

    // Light state (XYZ), read by the drawing and by tests.
    Vector3 sunTransmitted, moonTransmitted;
    Vector3 sunTransmittedGround, moonTransmittedGround;
    Vector3 sunScattered, moonScattered;
    Vector3 sunScatteredGround, moonScatteredGround;
    Color ambientColor{0.0f, 0.0f, 0.0f, 1.0f};
    Color cloudAmbientColor{0.0f, 0.0f, 0.0f, 1.0f};

    double turbidity = 2.0;
    double lastSunTurbidity = 0.0, lastMoonTurbidity = 0.0;
    double lastSunElevationSine = 0.0, lastMoonZenithAngle = 0.0, lastMoonPhase = -1.0;
    // The light also depends on the observer's altitude.
    double lastSunAltitude = 0.0, lastMoonAltitude = 0.0;
    bool lightChanged = true;
    bool lastSunOvercast = false, lastMoonOvercast = false;
    double lastSunOvercastAmount = 0.0, lastMoonOvercastAmount = 0.0;
    // The haze the sky-box vertex colours were last computed with.
    double lastFogDistance = -1.0, lastFogDensity = -1.0;
    // The rest of what they were computed with.
    struct SkyBoxColorInputs {
        Color hazeColor{-1.0f, -1.0f, -1.0f, -1.0f};
        int skyModel = -1;
        double inverseGamma = -1.0;
        bool toneMappingOff = false;
        bool operator==(const SkyBoxColorInputs& o) const
        {
            return hazeColor == o.hazeColor && skyModel == o.skyModel && inverseGamma == o.inverseGamma &&
                   toneMappingOff == o.toneMappingOff;
        }
    } lastSkyBoxColorInputs;
    double fogDistanceOverride = 0.0;
    double hazeDistance = 0.0;
    Color hazeColor{1.0f, 1.0f, 1.0f, 1.0f};
    double hazeDensity = 0.0;

    double sunZenithAngle = 0.0, moonZenithAngle = 0.0;
    double sunZenithX = 0.2, sunZenithY = 0.2, sunZenithLuminance = 0.0;
    double moonZenithX = 0.2, moonZenithY = 0.2, moonZenithLuminance = 0.0;

    double overcastAmount = 1.0;
    double overcastAmbientTransmission = 0.2, overcastDirectTransmission = 0.2;
    double lightPollution = 0.0;
    double altitudeFactor = 1.0;
    double inverseGammaPreetham = 0.45, inverseGammaHosek = 0.45;
    double horizonAngle = 0.0;
    double viewHorizonAngle = 0.0;
    float twilightBlend = 0.0f;

    // Sky box: six faces of rows x cols vertices sharing one strip of indices.
    VertexBuffer* faceVertexBuffers[kFaceCount] = {};
    float* facePositions[kFaceCount] = {};
    Vector3 faceNormals[kFaceCount];
    IndexBuffer* indexBuffer = nullptr;
    int indexCount = 0;
    // Rows and columns of each face ("sky-box-resolution"): at least 3, as
    // the spacing divides by rows - 2; at most 256, where the six faces
    // already hold 393,216 vertices, some 40 MB.
    static constexpr int kDefaultResolution = 32, kMinResolution = 3, kMaxResolution = 256;
    int rows = kDefaultResolution, cols = kDefaultResolution;
    // Each face's first strip from which on every vertex looks above the
    // horizon's band (rows - 1 when none does): those strips may take the
    // lighter program of a rasterizer on the host.
    int firstAboveBandStrip[kFaceCount] = {};
    double rowStep = 0.0, upperRowStep = 0.0, colStep = 0.0, halfSize = 0.0;
    double skyBoxSize = 0.0;
    double skyBoxYOffset = 0.0;

    double sunWidthDegrees = 0.0, moonWidthDegrees = 0.0;
    double maxSkylightLuminance = 0.0;
    double starlightScale = 0.0;
    double moonBrightness = 2.0;
    double sunAlpha = 1.0, moonAlpha = 1.0;
    bool drawSunBelowHorizon = true;
    bool scatterSunColor = false, scatterMoonColor = false;
    bool simpleShader = false;
    bool infrared = false, conditionsFog = false;
    bool disablePerCloudFog = false;
    bool enableSunGlow = true, enableMoonGlow = true;
    double sunGlowSize = 4.0, moonGlowSize = 4.0, sunGlowSizeInfrared = 10.0;
    double sunGlowIntensity = 0.2, moonGlowIntensity = 0.5;
    bool forceMonochromeAmbient = false;
    double sunElevationDegrees = 0.0;
    double daylightMoonDimming = 0.2;
    bool blendSky = false;
    bool alphaBlendSunMoon = false;
    double horizonColorFov = -1.0;
    int horizonColorSamples = 8;
    Stars* stars = nullptr;

    // Sun, moon and glow billboards with their textures; a texture that did
    // not load leaves its billboard null.
    void* sunTexture = nullptr;
    void* moonTextures[SunMoonLayout::kMoonPhaseCount] = {};
    void* glowTexture = nullptr;
    Billboard* sunBillboard = nullptr;
    Billboard* moonBillboards[SunMoonLayout::kMoonPhaseCount] = {};
    Billboard* sunGlowBillboard = nullptr;
    Billboard* moonGlowBillboard = nullptr;
    // Null when disabled or without glare resources.
    Glare* sunGlare = nullptr;
    Glare* moonGlare = nullptr;
    GlareResources* glareResources = nullptr;
    // Set by the façade before each sky pass: the sun's glare waits for the
    // objects pass. What it is drawn with then, kept by the sky pass.
    bool sunGlareOverScene = false;
    struct WaitingGlare {
        bool waiting = false;
        Matrix4 modelview;
        Matrix4 billboard;
    } waitingSunGlare;
    // Angular sizes last given to the sun glow and the sun.
    double lastSunGlowSize = 0.0, lastSunSize = 0.0;
    // The same for the moon glow and the moon, whose size went to the image
    // of lastSizedMoonPhase only; -1: none sized yet.
    double lastMoonGlowSize = -1.0, lastMoonSize = -1.0;
    int lastSizedMoonPhase = -1;

private:
    void CreateSunAndMoon();
    void DeleteSunAndMoon();
    // A billboard in a slot of the stream's billboard buffers; null when the
    // stream has no provider or the slot cannot be had.
    Billboard* MakeBillboard(const Color& colour);
    Glare* MakeGlare();
    void ReadConfiguration();
    void BuildSkyBox();
    void FillIndices();
    void FillFace(int face);
    void FillTwilightTable();
    // True when the stream's sky shaders hold their (simple) Preetham program.
    bool UsesSimplePreethamShader() const;
    void FeedColorModel();
    // Colour of one sky-box vertex at its position (without the vertical
    // offset) under the given haze.
    Color SkyBoxVertexColor(const float* position, const Color& hazeColor, double hazeDensity,
                            double hazeDistance) const;
    // The faces with the sky program; the strips above the band with the
    // lighter one instead when there is one.
    void DrawSkyBoxFaces(void* program, void* aboveBandProgram);
    // The sky program's lighter form for the strips above the band, or null.
    void* AboveBandProgram(bool toneMappingOff) const;
    // Tone mapped XYZ through a matrix and the display clamp, alpha 1.
    Color ToDisplayColor(Vector3 xyz, const Matrix3& matrix) const;
    // The direct light from a pair of sun and moon XYZ values.
    Color DirectLightColor(const Vector3& sun, const Vector3& moon) const;

    const FrameContext* context;
    ThreadCameraStreamData* stream;
    Renderer* renderer = nullptr;
    Ephemeris* ephemeris = nullptr;
    ToneMapper* toneMapper = nullptr;
    // Only a sky without a stream has a tone mapper of its own.
    ToneMapper* ownToneMapper = nullptr;
    SolarSpectrum sunSpectrum;
    SolarSpectrum moonSpectrum;
    SkyColorModel colorModel;
    std::unordered_map<int, double> twilightTable;
};

// Registers AnalyticSky as the sky model of each stream.
void RegisterAnalyticSky(SkyObjectFactories& factories);

} // namespace Welkara
