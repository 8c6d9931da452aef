// Per-frame cost of the ocean on the OpenGL renderer in a headless context at
// 1280 x 720, default quality (513 x 513 grid), CPU FFT: the simulation step
// (Ocean::UpdateSimulation) and the draw (Ocean::Draw, finished with glFinish
// so the rasteriser's work counts) measured apart.
#include <Marova/Configuration.h>
#include <Marova/Environment.h>
#include <Marova/Matrix4.h>
#include <Marova/Ocean.h>
#include <Marova/ResourceLoader.h>
#include <Marova/WindFetch.h>
#include <HalvanePlatform/GLContextEGL.h>

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

struct Scene {
    Platform::GLContextEGL context;
    std::unique_ptr<Marova::ResourceLoader> loader;
    std::unique_ptr<Marova::Environment> environment;
    Marova::Ocean* ocean = nullptr;

    ~Scene() { delete ocean; }
};

bool MakeScene(Scene& scene)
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

    // 20 m above the sea looking at the horizon: half the frame is water.
    const double f = 1.0 / std::tan(0.5 * 60.0 * 3.14159265358979 / 180.0);
    const double zNear = 1.0, zFar = 50000.0;
    const Marova::Matrix4 view(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -20, 0, 1);
    const Marova::Matrix4 projection(f * kHeight / kWidth, 0, 0, 0, 0, f, 0, 0, 0, 0,
                                     (zFar + zNear) / (zNear - zFar), -1, 0, 0, 2.0 * zFar * zNear / (zNear - zFar), 0);
    scene.environment->SetCameraMatrix(&view.elem[0][0]);
    scene.environment->SetProjectionMatrix(&projection.elem[0][0]);
    scene.environment->SetViewport(0, 0, kWidth, kHeight);
    Marova::WindFetch wind;
    wind.SetWind(10.0, 0.4);
    wind.SetFetchLength(100000.0);
    scene.environment->AddWindFetch(wind, false);
    scene.environment->SetDirectionalLight(Marova::Vector3(0.0, 0.5, -0.87), Marova::Vector3(1.0, 1.0, 0.9));
    scene.environment->SetAmbientLight(0.2, 0.2, 0.25);

    scene.ocean = Marova::Ocean::Create(scene.environment.get(), Marova::JONSWAP, false, false, 0);
    return scene.ocean != nullptr;
}

void OceanSimulation(benchmark::State& state)
{
    Scene scene;
    if (!MakeScene(scene)) {
        state.SkipWithError("no headless OpenGL ocean");
        return;
    }
    double time = 1.0;
    scene.ocean->UpdateSimulation(time, nullptr);
    for (auto _ : state) {
        time += 1.0 / 60.0;
        scene.ocean->UpdateSimulation(time, nullptr);
    }
}
BENCHMARK(OceanSimulation)->Unit(benchmark::kMillisecond);

void OceanDraw(benchmark::State& state)
{
    Scene scene;
    if (!MakeScene(scene)) {
        state.SkipWithError("no headless OpenGL ocean");
        return;
    }
    // Simulated once: the draws below upload and draw that frame.
    scene.ocean->UpdateSimulation(1.0, nullptr);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    scene.ocean->Draw(1.0, true, true, false, nullptr, nullptr);
    glFinish();
    if (glGetError() != GL_NO_ERROR) {
        state.SkipWithError("the ocean's draw raised an OpenGL error");
        return;
    }
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        scene.ocean->Draw(1.0, true, true, false, nullptr, nullptr);
        glFinish();
    }
}
BENCHMARK(OceanDraw)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
