#pragma once
// Extension API (decks, sky models, effects, renderer back-ends); hosts include <Welkara/Welkara.h>.
// The sky of one camera stream as the façade drives it: per-frame update,
// overcast and haze settings, drawing, and the light and colour queries. The
// sky model supplies the implementation (AnalyticSky) and makes it available
// to streams through SkyObjectFactories.
//
// The first thirteen virtual operations keep a fixed order (destructor,
// Update, SetTurbidity, SetSkyModel, GetSkyModel, SetOvercast, GetOvercast,
// SetOvercastParameters, SetFogDistanceOverride, SetHaze, GetHaze, Draw,
// ReturnFalse); what the core needs beyond them follows.
#include <Welkara/Color.h>
#include <Welkara/Extension/SkyModel.h>
#include <Welkara/MemObject.h>

namespace Welkara {

class Camera;
class Ephemeris;
class RandomNumberGenerator;
struct SkyDrawingParameters;
class Vector3;

class Sky : public MemObject {
public:
    virtual ~Sky() = default;

    // Recomputes sun, moon and sky light for the frame at this altitude.
    virtual void Update(double altitude) = 0;
    virtual void SetTurbidity(double turbidity) = 0;
    // A SkyModel value.
    virtual void SetSkyModel(int model) { skyModel = model; }
    virtual int GetSkyModel() const { return skyModel; }
    virtual void SetOvercast(bool on) { overcast = on; }
    virtual bool GetOvercast() const { return overcast; }
    virtual void SetOvercastParameters(double amount, double ambientTransmission, double directTransmission) = 0;
    // 0 switches the override off.
    virtual void SetFogDistanceOverride(double distance) = 0;
    // A distance of 0 means no haze.
    virtual void SetHaze(const Color& color, double distance, double density) = 0;
    virtual void GetHaze(Color* color, double* distance, double* density) = 0;
    // The pointer argument is not used.
    virtual bool Draw(const SkyDrawingParameters& parameters, RandomNumberGenerator* unused,
                      unsigned milliseconds, Camera* camera) = 0;
    virtual bool ReturnFalse() { return false; }

    virtual void SetLightPollution(double amount) = 0;

    // Each fills the caller's record and returns it.
    virtual Color* GetAmbientColor(Color* out) = 0;
    virtual Color* GetCloudAmbientColor(Color* out) = 0;
    virtual Color* GetSunOrMoonLightColor(Color* out) = 0;
    virtual Color* GetCloudLightColor(Color* out) = 0;
    virtual Color* GetSunColor(Color* out) = 0;
    // Local horizon frame.
    virtual Vector3* GetDominantLightDirection(Vector3* out) = 0;
    virtual Vector3* GetSunDirection(Vector3* out) = 0;
    virtual Vector3* GetSunPositionGeocentric(Vector3* out) = 0;
    // The average horizon colour around the camera's view azimuth, at an
    // elevation in degrees, read no lower than a hundredth above the horizon
    // (as SkyColorAt reads the sky).
    virtual Color* GetHorizonColor(Color* out, float angle, Camera* camera) = 0;
    // The sky's colour along a direction of the local frame whose zenith
    // angle is raised by zenithOffset radians: what lies behind a flat cloud.
    virtual Color* GetSkyColorAt(Color* out, const Vector3& direction, double zenithOffset) = 0;
    // The grey light of an overcast sky.
    virtual Color* GetOvercastAmbientColor(Color* out) = 0;
    // How much of the sky the overcast covers (0 without one), and the shares
    // of the sun's and moon's direct and scattered light it lets through (1
    // without one).
    virtual double GetOvercastAmount() const = 0;
    virtual double GetOvercastDirectShare() const = 0;
    virtual double GetOvercastAmbientShare() const = 0;
    virtual Ephemeris* GetEphemeris() = 0;
    // The display gamma of the current sky model's colours; false, keeping
    // the gamma, unless it is a positive finite number.
    virtual bool SetSkyBoxGamma(double gamma) = 0;
    virtual double GetSkyBoxGamma() const = 0;
    // The sky's colour toward a direction of the local frame (y up), as the
    // sky box shows it; a sky without a colour model answers black.
    virtual Color SkyColorAt(const Vector3&, double) const { return Color(0.0f, 0.0f, 0.0f, 1.0f); }
    // The sun's glare is in the eye, not in the sky: what the host draws in
    // front of the sky must not cut it. While the objects pass measures how
    // much of the sun is in sight, the sky pass leaves the sun's glare out
    // (true) and DrawSunGlare draws it over the scene with that share of its
    // light, once per sky pass that left it out; transmission is the part of
    // the share that a veil over the sun's centre lets through, which the
    // glare takes as the sun's light dimmed. A sky without glare does
    // neither.
    virtual void SetSunGlareOverScene(bool) {}
    virtual bool DrawSunGlare(float visibleShare, float transmission, float outputScale, unsigned milliseconds,
                              Camera* camera)
    {
        return false;
    }

protected:
    int skyModel = HosekWilkie;
    bool overcast = false;
};

} // namespace Welkara
