/*
 * Stands in for the library's precipitation manager and turns the three calls that set
 * precipitation into text a test can compare. Those calls go through one variadic logger into a
 * list in call order; the remaining overrides do nothing or return a neutral value. The hook has
 * to be switched on before a stream creates its manager.
 */
#pragma once
// A precipitation manager that records what the conditions and the decks
// hand it. UseFakePrecipitation makes streams create it; switched off,
// streams get the library's own again.
#include "SkyHooks.h"

#include <Welkara/Extension/PrecipitationManager.h>

#include <sstream>
#include <string>
#include <vector>

namespace WelkaraTest {

class FakePrecipitationManager : public Welkara::PrecipitationManager {
public:
    void ClearAll() override {}
    // No precipitation objects exist behind this manager, so the getters answer null.
    Welkara::Rain* GetRain(void*, Welkara::ThreadCameraStreamData*) override { return nullptr; }
    Welkara::Sleet* GetSleet(void*, Welkara::ThreadCameraStreamData*) override { return nullptr; }
    Welkara::Snow* GetSnow(void*, Welkara::ThreadCameraStreamData*) override { return nullptr; }
    void SetFrameKey(void*) override {}
    bool SetPrecipitation(int type, double intensity, double nearClip, double radius, bool flag) override
    {
        Log("SetPrecipitation", type, intensity, nearClip, radius, flag);
        return true;
    }
    void SetIntensity(int type, double intensity) override { Log("SetIntensity", type, intensity); }
    void SetEffectRange(int type, double nearClip, double radius, bool flag) override
    {
        Log("SetEffectRange", type, nearClip, radius, flag);
    }
    void ResetIntensities() override {}
    void ApplySettings() override {}
    double GetVisibilityReduction() override { return 0.0; }
    void Draw(const Welkara::Color&) override {}
    void DeleteCurrentObjects() override {}

    // "Name(a, b, ...)" per call, numbers as the default stream prints them.
    std::vector<std::string> calls;

private:
    template <typename... Args>
    void Log(const char* name, Args... args)
    {
        // A fresh stream for each call keeps the default format: six significant digits, and a
        // bool as 0 or 1. SetIntensity(1, 2.5) is logged as "SetIntensity(1, 2.5)".
        std::ostringstream out;
        out << name << "(";
        const char* separator = "";
        ((out << separator << args, separator = ", "), ...);
        out << ")";
        calls.push_back(out.str());
    }
};

inline void UseFakePrecipitation(bool on)
{
    // The plus turns the lambda into a plain function pointer, giving both branches of the
    // conditional one type.
    WelkaraTest::SkyHooks().createPrecipitationManager =
        on ? +[](const Welkara::FrameContext*, Welkara::ThreadCameraStreamData*) -> Welkara::PrecipitationManager* {
            return new FakePrecipitationManager();
        }
           : WelkaraTest::BuiltInSkyHooks().createPrecipitationManager;
}

} // namespace WelkaraTest
