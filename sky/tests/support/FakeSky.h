/*
 * Replaces the sky model with fixed answers and a log of calls, so that the order of passes can be
 * tested without computing a sky. Streams create it through a hook, and a test reaches the
 * instance through a static pointer. Colour queries share one settable colour and direction
 * queries one fixed vector, while Draw also keeps its parameters and the camera's matrices.
 * Setters that are not logged either store their value or ignore it.
 */
#pragma once
// A sky that records the façade's calls by name, for tests of the passes
// without the sky model. Streams make it while UseFakeSky is on (off puts
// the built-in sky back); Last() is the newest.
#include "SkyHooks.h"

#include <Welkara/Camera.h>
#include <Welkara/Color.h>
#include <Welkara/Extension/Sky.h>
#include <Welkara/Extension/SkyDrawingParameters.h>
#include <Welkara/Vector3.h>

#include <functional>
#include <string>
#include <vector>

namespace WelkaraTest {

class FakeSky : public Welkara::Sky {
public:
    static FakeSky*& Last()
    {
        // A static inside a function, handed out by reference, gives a header-only class one
        // shared pointer that the constructor and destructor can write.
        static FakeSky* last = nullptr;
        return last;
    }
    // Runs in the destructor (to see what is still alive then).
    static std::function<void()>& OnDestroy()
    {
        // The hook is shared by the instances and stays set until a test replaces it.
        static std::function<void()> hook;
        return hook;
    }

    FakeSky() { Last() = this; }
    ~FakeSky() override
    {
        // Runs before the members are destroyed, so the hook can still read this sky through
        // Last().
        if (OnDestroy()) OnDestroy()();
        // Cleared only by the newest sky; when an older one is destroyed later, the pointer to its
        // successor survives.
        if (Last() == this) Last() = nullptr;
    }

    void Update(double) override { calls.push_back("Update"); }
    void SetTurbidity(double t) override { turbidity = t; }
    void SetOvercast(bool on) override { calls.push_back(on ? "SetOvercast(true)" : "SetOvercast(false)"); }
    void SetOvercastParameters(double, double, double) override { calls.push_back("SetOvercastParameters"); }
    void SetFogDistanceOverride(double) override {}
    void SetHaze(const Welkara::Color&, double, double) override {}
    void GetHaze(Welkara::Color*, double*, double*) override {}
    void SetLightPollution(double) override {}
    bool Draw(const Welkara::SkyDrawingParameters& p, Welkara::RandomNumberGenerator*, unsigned,
              Welkara::Camera* camera) override
    {
        calls.push_back("Draw");
        lastDraw = p;
        // Copies, since the camera may change after the draw. A draw without a camera adds no
        // view, so views can be shorter than the number of "Draw" entries.
        if (camera) views.push_back({camera->GetModelview(), camera->GetProjection()});
        return true;
    }
    void SetSunGlareOverScene(bool over) override
    {
        calls.push_back(over ? "SetSunGlareOverScene(true)" : "SetSunGlareOverScene(false)");
    }
    bool DrawSunGlare(float share, float, float, unsigned, Welkara::Camera*) override
    {
        // Three characters of "0.500000" give "0.5". The rest is cut and not rounded, so 0.25 is
        // logged as "0.2".
        calls.push_back("DrawSunGlare(" + std::to_string(share).substr(0, 3) + ")");
        return true;
    }
    Welkara::Color* GetAmbientColor(Welkara::Color* out) override { return Fill(out); }
    Welkara::Color* GetCloudAmbientColor(Welkara::Color* out) override { return Fill(out); }
    Welkara::Color* GetSunOrMoonLightColor(Welkara::Color* out) override { return Fill(out); }
    Welkara::Color* GetCloudLightColor(Welkara::Color* out) override { return Fill(out); }
    Welkara::Color* GetSunColor(Welkara::Color* out) override { return Fill(out); }
    Welkara::Vector3* GetDominantLightDirection(Welkara::Vector3* out) override { return Up(out); }
    Welkara::Vector3* GetSunDirection(Welkara::Vector3* out) override { return Up(out); }
    Welkara::Vector3* GetSunPositionGeocentric(Welkara::Vector3* out) override { return Up(out); }
    Welkara::Color* GetHorizonColor(Welkara::Color* out, float, Welkara::Camera*) override { return Fill(out); }
    Welkara::Color* GetSkyColorAt(Welkara::Color* out, const Welkara::Vector3&, double) override { return Fill(out); }
    Welkara::Color* GetOvercastAmbientColor(Welkara::Color* out) override { return Fill(out); }
    double GetOvercastAmount() const override { return 0.0; }
    // With no overcast, the direct and ambient shares stay at 1 and leave the light unscaled.
    double GetOvercastDirectShare() const override { return 1.0; }
    double GetOvercastAmbientShare() const override { return 1.0; }
    Welkara::Ephemeris* GetEphemeris() override { return nullptr; }
    bool SetSkyBoxGamma(double g) override
    {
        // Kept without any check, so that GetSkyBoxGamma returns exactly what was set.
        gamma = g;
        return true;
    }
    double GetSkyBoxGamma() const override { return gamma; }

    // The camera's matrices at each Draw.
    struct View {
        Welkara::Matrix4 modelview;
        Welkara::Matrix4 projection;
    };

    std::vector<std::string> calls;
    Welkara::SkyDrawingParameters lastDraw;
    std::vector<View> views;
    // The channels differ, so a swap shows, and blue lies above 1, so a clamp shows as well. Tests
    // may change it between calls.
    Welkara::Color color{0.5f, 0.25f, 2.0f, 1.0f};
    double turbidity = 0.0;
    double gamma = 2.2;

private:
    Welkara::Color* Fill(Welkara::Color* out)
    {
        *out = color;
        // Returns the caller's own pointer, which must not be null.
        return out;
    }
    static Welkara::Vector3* Up(Welkara::Vector3* out)
    {
        *out = Welkara::Vector3(0.0, 2.0, 0.0);
        // Straight up but of length 2, so code that needs a unit vector has to normalize it.
        return out;
    }
};

inline void UseFakeSky(bool on)
{
    // Affects streams that create their sky from now on; one that already has a sky keeps it.
    WelkaraTest::SkyHooks().createSky = on
        ? +[](const Welkara::FrameContext*, Welkara::ThreadCameraStreamData*) -> Welkara::Sky* { return new FakeSky(); }
    : WelkaraTest::BuiltInSkyHooks().createSky;
}

} // namespace WelkaraTest
