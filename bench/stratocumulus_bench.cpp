// Costs of a volumetric stratocumulus deck 20 km across (60 % covered, 50 m
// voxels as shipped) on the OpenGL back-end in a headless context: seeding
// (the automaton and the volume), relighting the whole volume after the sun
// turned, and drawing a frame at 640 x 360 and at 1280 x 720 from the ground
// at noon (finished with glFinish so the ray march counts; the processor
// time of llvmpipe's worker threads per frame is given beside it).
#include <Welkara/Atmosphere.h>
#include <Welkara/AtmosphericConditions.h>
#include <Welkara/Camera.h>
#include <Welkara/CloudLayerFactory.h>
#include <Welkara/CloudType.h>
#include <Welkara/Extension/Configuration.h>
#include <Welkara/LocalTime.h>
#include <Welkara/Extension/MathFunctions.h>
#include <HalvanePlatform/GLContextEGL.h>

#include "BenchPicture.h"
#include "FacadeCamera.h"
#include "ProcessorTime.h"
#include "clouds/stratocumulus/StratocumulusCloudLayer.h"
#include "clouds/stratocumulus/StratocumulusCloudLayerTcsUserData.h"

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

struct Scene {
    Platform::GLContextEGL context;
    std::unique_ptr<Welkara::Atmosphere> atmosphere;
    Welkara::StratocumulusCloudLayer* deck = nullptr;
    int width = 640;
    int height = 360;

    bool Make()
    {
        if (!context.Create(Platform::GLContextEGL::Profile::Compatibility) ||
            !context.CreateFramebuffer(width, height))
            return false;
        Welkara::Configuration::Clear();
        atmosphere.reset(new Welkara::Atmosphere());
        if (atmosphere->Initialize(0, HALVANE_RESOURCE_DIR "/sky", true, nullptr) != Welkara::Atmosphere::kOk)
            return false;
        Welkara::LocalTime noon;
        noon.SetYear(2011);
        noon.SetMonth(8);
        noon.SetDay(22);
        noon.SetHour(12);
        atmosphere->GetConditions()->SetTime(noon);
        atmosphere->SetViewport(0, 0, width, height);
        deck = dynamic_cast<Welkara::StratocumulusCloudLayer*>(
            Welkara::CloudLayerFactory::Create(Welkara::CloudType::Stratocumulus, atmosphere.get()));
        if (!deck) return false;
        deck->SetBaseLength(20000.0);
        deck->SetBaseWidth(20000.0);
        deck->SetThickness(600.0);
        deck->SetDensity(0.6);
        deck->SetBaseAltitude(1500.0, true, nullptr);
        atmosphere->GetConditions()->AddCloudLayer(deck);
        return Seed();
    }

    bool Seed()
    {
        deck->SetRandomSeed(1);
        return deck->SeedClouds(atmosphere->GetFrameContext(), nullptr);
    }

    // From the ground, looking 30 degrees up to the north.
    void Look()
    {
        Welkara::Camera camera(true);
        const double fovY = Welkara::DegreesToRadians(60.0);
        const double fovX = 2.0 * std::atan(std::tan(fovY / 2) * width / height);
        camera.SetPerspective(10.0, 60000.0, fovX, fovY, 0.0f, 1.0f, false);
        camera.LookAt(Welkara::Vector3(0, 2, 0), Welkara::Vector3(0, 2.5, -0.866), Welkara::Vector3(0, 1, 0));
        BackendTest::SetFacadeCamera(*atmosphere, camera);
    }

    void Draw()
    {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        atmosphere->DrawSky(true, false, 0, false, true, true, nullptr, 0, 0);
        atmosphere->DrawObjects(true, false, true, 0.0f, false, nullptr, true, true, true, false);
        glFinish();
    }
};

void StratocumulusSeed(benchmark::State& state)
{
    Scene scene;
    if (!scene.Make()) {
        state.SkipWithError("no headless OpenGL sky with a stratocumulus deck");
        return;
    }
    for (auto _ : state) scene.Seed();
    int x = 0, z = 0, y = 0;
    scene.deck->GetGridSize(&x, &z, &y);
    state.counters["voxels"] = static_cast<double>(x) * z * y;
}
BENCHMARK(StratocumulusSeed)->Unit(benchmark::kMillisecond)->Iterations(3);

void StratocumulusFullRelight(benchmark::State& state)
{
    Scene scene;
    if (!scene.Make()) {
        state.SkipWithError("no headless OpenGL sky with a stratocumulus deck");
        return;
    }
    Welkara::StratocumulusCloudLayerTcsUserData* record = scene.deck->GetStreamRecord(scene.atmosphere->GetDefaultStream());
    record->objectLightDirection = Welkara::Vector3(0.0, 0.9, 0.43);
    for (auto _ : state) {
        record->forceRelight = true;
        int first = 0, end = 0;
        scene.deck->ComputeLighting(record, &first, &end);
        benchmark::DoNotOptimize(end);
    }
}
BENCHMARK(StratocumulusFullRelight)->Unit(benchmark::kMillisecond);

// Arguments: the frame's width and height.
void StratocumulusDraw(benchmark::State& state)
{
    Scene scene;
    scene.width = static_cast<int>(state.range(0));
    scene.height = static_cast<int>(state.range(1));
    if (!scene.Make()) {
        state.SkipWithError("no headless OpenGL sky with a stratocumulus deck");
        return;
    }
    scene.Look();
    scene.Draw();
    SaveBenchPicture(scene.context, ("stratocumulus-" + std::to_string(scene.width)).c_str());
    const WorkerTime workers;
    for (auto _ : state) scene.Draw();
    // The rasteriser's work, which the wall clock shows only as waiting.
    state.counters["workers_cpu_ms"] = workers.MillisecondsPer(static_cast<double>(state.iterations()));
}
BENCHMARK(StratocumulusDraw)->Unit(benchmark::kMillisecond)->Args({640, 360})->Args({1280, 720});

} // namespace

BENCHMARK_MAIN();
