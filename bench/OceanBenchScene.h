#pragma once
// The headless OpenGL ocean the ocean benchmarks draw: a 1280 x 720 frame
// buffer, the CPU wave transforms, the sun high in the south and a grey sky
// light. Each benchmark adds its camera, wind and ocean.
#include <Marova/Configuration.h>
#include <Marova/Environment.h>
#include <Marova/Matrix4.h>
#include <Marova/Ocean.h>
#include <Marova/ResourceLoader.h>
#include <Marova/WindFetch.h>
#include <HalvanePlatform/GLContextEGL.h>

#include <cmath>
#include <memory>

namespace OceanBench {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

struct OceanScene {
    Platform::GLContextEGL context;
    std::unique_ptr<Marova::ResourceLoader> loader;
    std::unique_ptr<Marova::Environment> environment;
    Marova::Ocean* ocean = nullptr;

    ~OceanScene() { delete ocean; }
};

// The context, its frame buffer and the lit environment; false where there is
// no headless OpenGL.
inline bool StartEnvironment(OceanScene& scene)
{
    if (!scene.context.Create(Platform::GLContextEGL::Profile::Compatibility) ||
        !scene.context.CreateFramebuffer(kWidth, kHeight))
        return false;
    scene.loader.reset(new Marova::ResourceLoader(HALVANE_RESOURCE_DIR "/ocean/"));
    scene.environment.reset(new Marova::Environment());
    if (scene.environment->Initialize(Marova::FLAT_YUP, Marova::OPENGL_LEGACY, scene.loader.get(), nullptr, false) !=
        Marova::SUCCEEDED)
        return false;
    Marova::Configuration::Set("fft-force-cpu", "yes");
    scene.environment->SetViewport(0, 0, kWidth, kHeight);
    scene.environment->SetDirectionalLight(Marova::Vector3(0.0, 0.5, -0.87), Marova::Vector3(1.0, 1.0, 0.9));
    scene.environment->SetAmbientLight(0.2, 0.2, 0.25);
    return true;
}

inline void AddWind(Marova::Environment& environment, double speed, double direction, double fetch)
{
    Marova::WindFetch wind;
    wind.SetWind(speed, direction);
    wind.SetFetchLength(fetch);
    environment.AddWindFetch(wind, false);
}

// 20 m above the sea looking at the horizon through a 60 degree lens: half
// the frame is water.
inline void LookAtHorizon(Marova::Environment& environment)
{
    const double f = std::sqrt(3.0); // 1 / tan 30 degrees
    const double zNear = 1.0, zFar = 50000.0;
    const Marova::Matrix4 view(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -20, 0, 1);
    const Marova::Matrix4 projection(f * kHeight / kWidth, 0, 0, 0, 0, f, 0, 0, 0, 0,
                                     (zFar + zNear) / (zNear - zFar), -1, 0, 0, 2.0 * zFar * zNear / (zNear - zFar), 0);
    environment.SetCameraMatrix(&view.elem[0][0]);
    environment.SetProjectionMatrix(&projection.elem[0][0]);
}

} // namespace OceanBench
