// The running demo scene at 1280 x 720 in a headless OpenGL context (llvmpipe
// here): frames per second of the whole frame, and how each frame divides
// between the sky pass (Atmosphere::DrawSky), the terrain, the ocean's simulation step
// (Ocean::UpdateSimulation), the ocean's draw (Ocean::Draw) and the sky's
// object pass (Atmosphere::DrawObjects). The scene is set up as the view sets
// it up and drawn by its own Render; glFinish stands in for the buffer swap.
// The sea gets a wind (DemoSea.h), so its wave transforms run every frame;
// ocean_draw_bench's OceanDemoFrame draws the same ocean alone. A frame
// refreshes the sky's environment map only when the wind changes;
// DemoEnvironmentMap times one refresh on its own.
#include "BenchPicture.h"
#include "DemoSea.h"
#include "ProcessorTime.h"
#include "base/SceneFlags.h"
#include "scene/Environment.h"
#include "scene/FramePassTimes.h"
#include "scene/Scene.h"

#include <Marova/Environment.h>
#include <Marova/Ocean.h>
#include <Marova/WindFetch.h>
#include <HalvanePlatform/GLContextEGL.h>
#include <Welkara/Atmosphere.h>

#include <GL/gl.h>
#include <GL/glu.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>

#include <unistd.h>

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
// Frames drawn before measuring: the first ones build the cloud shadow and
// environment maps and fill the caches.
constexpr int kWarmUpFrames = 10;

struct DemoView {
    Platform::GLContextEGL context;
    std::unique_ptr<Scene> scene;
    Environment* environment = nullptr;
};

DemoView* g_view = nullptr;

// What the view does on creation: a context, the first size (projection and
// viewport), then the scene made, set up and told the size.
bool OpenView(DemoView& view)
{
    if (!view.context.Create(Platform::GLContextEGL::Profile::Compatibility) ||
        !view.context.CreateFramebuffer(kWidth, kHeight)) {
        std::fprintf(stderr, "no headless OpenGL context: %s\n", view.context.Error().c_str());
        return false;
    }
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(30.0, static_cast<double>(kWidth) / kHeight, 2.0, 100000.0);
    glViewport(0, 0, kWidth, kHeight);
    glMatrixMode(GL_MODELVIEW);

    SceneSetup setup;
    setup.width = kWidth;
    setup.height = kHeight;
    setup.skyResourceFolder = HALVANE_RESOURCE_DIR "/sky/";
    setup.oceanResourceFolder = HALVANE_RESOURCE_DIR "/ocean/";
    view.scene = CreateScene();
    view.environment = dynamic_cast<Environment*>(view.scene.get());
    if (!view.environment || !view.scene->SetUp(setup) || !view.environment->GetOcean()) {
        std::fprintf(stderr, "the demo scene did not start with its sky and ocean\n");
        return false;
    }
    view.scene->Resize(kWidth, kHeight);
    // The tour stays at its start, with the water drawn: every frame shows
    // the same scene. Its pause blows a breeze; the sea gets the benchmark's
    // wind instead.
    view.environment->SetPaused(true);
    g_drawOcean = true;

    Marova::WindFetch wind;
    wind.SetWind(DemoSea::kWindSpeed, DemoSea::kWindDirection);
    wind.SetFetchLength(DemoSea::kFetch);
    Marova::Environment* sea = view.environment->GetOcean()->GetEnvironment();
    sea->ClearWindFetches();
    sea->AddWindFetch(wind, false);
    return true;
}

void DrawFrame(Scene& scene)
{
    scene.Render();
    glFinish();
}

void DemoFrame(benchmark::State& state)
{
    if (!g_view) {
        state.SkipWithError("no demo scene");
        return;
    }
    const WorkerTime workers;
    for (auto _ : state)
        DrawFrame(*g_view->scene);
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["workers_cpu_ms"] = workers.MillisecondsPer(static_cast<double>(state.iterations()));
}
BENCHMARK(DemoFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(5.0);

// The same frames with each pass finished and timed on its own; the extra
// waits make these frames slightly longer than the ones above.
void DemoFramePasses(benchmark::State& state)
{
    if (!g_view) {
        state.SkipWithError("no demo scene");
        return;
    }
    FramePassTimes times;
    const FramePassTimes::Pass passes[] = {FramePassTimes::kSky, FramePassTimes::kTerrain, FramePassTimes::kOceanSimulation,
                                           FramePassTimes::kOceanDraw, FramePassTimes::kObjects};
    const char* const names[] = {"sky", "terrain", "ocean_sim", "ocean_draw", "objects"};
    double passSeconds[FramePassTimes::kPassCount] = {};
    double frameSeconds = 0.0;

    g_view->environment->SetPassTimes(&times);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        DrawFrame(*g_view->scene);
        frameSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        for (FramePassTimes::Pass pass : passes)
            passSeconds[pass] += times.Seconds(pass);
    }
    g_view->environment->SetPassTimes(nullptr);

    const double frames = static_cast<double>(state.iterations());
    state.counters["frame_ms"] = 1000.0 * frameSeconds / frames;
    for (FramePassTimes::Pass pass : passes) {
        state.counters[std::string(names[pass]) + "_ms"] = 1000.0 * passSeconds[pass] / frames;
        state.counters[std::string(names[pass]) + "_%"] = 100.0 * passSeconds[pass] / frameSeconds;
    }
}
BENCHMARK(DemoFramePasses)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(5.0);

// The environment map refreshed as the frame refreshes it: all six faces
// drawn, then its texture asked for, as the ocean is handed it.
void DemoEnvironmentMap(benchmark::State& state)
{
    if (!g_view) {
        state.SkipWithError("no demo scene");
        return;
    }
    const WorkerTime workers;
    for (auto _ : state) {
        void* texture = nullptr;
        g_view->environment->GetAtmosphere()->GetEnvironmentMap(texture, 6, false, 0, true, true, false, nullptr);
        glFinish();
    }
    state.counters["workers_cpu_ms"] = workers.MillisecondsPer(static_cast<double>(state.iterations()));
}
BENCHMARK(DemoEnvironmentMap)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // The scene reads its terrain and models from the working folder.
    if (chdir(HALVANE_DEMO_RUN_DIR) != 0)
        std::fprintf(stderr, "cannot enter %s: the scene has no terrain and no models\n", HALVANE_DEMO_RUN_DIR);
    // One scene for every run, as the program keeps one: starting and
    // releasing it takes seconds.
    auto view = std::make_unique<DemoView>();
    if (OpenView(*view)) {
        for (int frame = 0; frame < kWarmUpFrames; ++frame)
            DrawFrame(*view->scene);
        SaveBenchPicture(view->context, "demo-frame");
        g_view = view.get();
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_view = nullptr;
    view->context.MakeCurrent();
    view->scene.reset();
    return 0;
}
