#pragma once
// What the sky's benchmarks share: a headless context of the view's size, and
// the sky on the OpenGL compatibility back-end running on a clock the
// benchmark moves on itself, so every run sees the same frames.
#include <Welkara/Atmosphere.h>
#include <Welkara/AtmosphericConditions.h>
#include <Welkara/Extension/Configuration.h>
#include <Welkara/MillisecondTimer.h>
#include <HalvanePlatform/GLContextEGL.h>

#include <cstdio>
#include <memory>

struct SkyBenchScene {
    class Clock : public Welkara::MillisecondTimer {
    public:
        unsigned GetMilliseconds() override { return now; }
        unsigned now = 100000;
    };

    Platform::GLContextEGL context;
    std::unique_ptr<Welkara::Atmosphere> atmosphere;
    Clock clock;

    SkyBenchScene() = default;
    SkyBenchScene(const SkyBenchScene&) = delete;
    SkyBenchScene& operator=(const SkyBenchScene&) = delete;
    ~SkyBenchScene()
    {
        if (atmosphere) atmosphere->GetConditions()->SetMillisecondTimer(nullptr);
    }

    // False, with the reason on standard error, when there is no context or
    // the sky does not start.
    bool Open(int width, int height)
    {
        if (!context.Create(Platform::GLContextEGL::Profile::Compatibility) ||
            !context.CreateFramebuffer(width, height)) {
            std::fprintf(stderr, "no headless OpenGL context: %s\n", context.Error().c_str());
            return false;
        }
        Welkara::Configuration::Clear();
        atmosphere.reset(new Welkara::Atmosphere());
        if (atmosphere->Initialize(0, HALVANE_RESOURCE_DIR "/sky", true, nullptr) != Welkara::Atmosphere::kOk) {
            std::fprintf(stderr, "the sky did not start on the OpenGL back-end\n");
            return false;
        }
        atmosphere->GetConditions()->SetMillisecondTimer(&clock);
        return true;
    }
};
