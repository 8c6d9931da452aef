// Rain at the rate of the demo's storm (20 mm/h), sleet and snow, each alone,
// drawn by the stream's precipitation manager on the OpenGL
// compatibility back-end in a headless context at 1280 x 720, each frame
// finished with glFinish so that the rasteriser's work counts: frames per
// second, and the processor time of llvmpipe's worker threads per frame. (The
// memory llvmpipe keeps for binned draws shows in the whole demo, whose
// peak resident memory start_memory_suite.sh reads.)
#include <Welkara/Atmosphere.h>
#include <Welkara/AtmosphericConditions.h>
#include <Welkara/Camera.h>
#include <Welkara/Color.h>
#include <Welkara/Extension/MathFunctions.h>
#include <Welkara/Extension/PrecipitationManager.h>
#include <Welkara/Extension/Renderer.h>
#include <Welkara/PrecipitationType.h>
#include <Welkara/ThreadCameraStreamData.h>

#include "BenchPicture.h"
#include "SkyBenchScene.h"
#include "ProcessorTime.h"

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

struct Scene : SkyBenchScene {
    // One frame: the camera on the deck of a ship, looking along the sea.
    void Frame()
    {
        Welkara::ThreadCameraStreamData* stream = atmosphere->GetDefaultStream();
        Welkara::Renderer* renderer = stream->GetRenderer();
        const float grey[4] = {0.3f, 0.32f, 0.35f, 1.0f};
        renderer->ClearScreen(grey);
        clock.now += 16;
        stream->GetPrecipitationManager()->Draw(Welkara::Color(0.8f, 0.8f, 0.82f, 1.0f));
        glFinish();
    }
};

Scene* g_scene = nullptr;

bool OpenScene(Scene& scene)
{
    if (!scene.Open(kWidth, kHeight)) return false;
    Welkara::ThreadCameraStreamData* stream = scene.atmosphere->GetDefaultStream();
    Welkara::Camera* camera = stream->GetCamera();
    const double fov = Welkara::DegreesToRadians(30.0);
    camera->SetPerspective(2.0, 100000.0, fov * kWidth / kHeight, fov, 0.0f, 1.0f, false);
    const Welkara::Vector3 eye(1200.0, 12.0, -3400.0);
    camera->LookAt(eye, eye + Welkara::Vector3(0.0, -5.0, -100.0), Welkara::Vector3(0.0, 1.0, 0.0));
    stream->GetRenderer()->SetViewport(0, 0, kWidth, kHeight);
    return true;
}

// Frames of one kind of precipitation at the rate, from its first frame on.
void Precipitation(benchmark::State& state, const char* name, int type, double rate)
{
    if (!g_scene) {
        state.SkipWithError("no headless sky");
        return;
    }
    Welkara::PrecipitationManager* manager = g_scene->atmosphere->GetDefaultStream()->GetPrecipitationManager();
    manager->SetIntensity(type, rate);
    // The first frame makes the kind's objects and programs.
    g_scene->Frame();
    const WorkerTime workers;
    for (auto _ : state)
        g_scene->Frame();
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["workers_cpu_ms"] = workers.MillisecondsPer(static_cast<double>(state.iterations()));
    SaveBenchPicture(g_scene->context, (std::string("precipitation-") + name).c_str());
    manager->SetIntensity(type, 0.0);
}

void Rain(benchmark::State& state)
{
    Precipitation(state, "rain", Welkara::PrecipitationType::Rain, 20.0);
}
void Sleet(benchmark::State& state)
{
    Precipitation(state, "sleet", Welkara::PrecipitationType::Sleet, 20.0);
}
void Snow(benchmark::State& state)
{
    Precipitation(state, "snow", Welkara::PrecipitationType::DrySnow, 3.0);
}
BENCHMARK(Rain)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(5.0);
BENCHMARK(Sleet)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(5.0);
BENCHMARK(Snow)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(5.0);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    auto scene = std::make_unique<Scene>();
    if (OpenScene(*scene)) g_scene = scene.get();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_scene = nullptr;
    return 0;
}
