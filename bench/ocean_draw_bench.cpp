// Per-frame cost of the ocean on the OpenGL renderer in a headless context at
// 1280 x 720 with the CPU FFT, two views:
// - OceanSimulation and OceanDraw: default quality (513 x 513 grid), 20 m
//   over the sea looking at the horizon; the simulation step
//   (Ocean::UpdateSimulation) and the draw (Ocean::Draw, finished with
//   glFinish so the rasteriser's work counts) measured apart.
// - OceanDemoFrame: the ocean alone as the demo shows it (its grid, camera,
//   projection, sea and window; demo_frame_bench's wind), each frame
//   simulated and drawn, to compare with demo_frame_bench's frame in one run.
// Each draw reports the frames per second, the share of the grid's triangles
// that reach the screen (the rest is the projector's margin), how often each
// grid vertex runs through the vertex shader (below 1 where the rows beyond
// the horizon are left out) and the runs per frame in thousands, the
// fragment shader runs per pixel of the frame, and the processor time of
// llvmpipe's rasterising threads per frame (the CPU column is the drawing
// thread's own). Each view's last frame is saved as a picture when
// HALVANE_BENCH_PNG_DIR names a folder (BenchPicture.h).
#include "BenchPicture.h"
#include "DemoSea.h"
#include "scene/Environment.h"
#include "scene/OceanSettings.h"
#include "OceanBenchScene.h"
#include "ProcessorTime.h"
#include "DrawStatistics.h"

#include <Marova/BreakingWavesParameters.h>
#include <Marova/Matrix3.h>

#include "grid/ProjectedGrid.h"

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using namespace OceanBench;

struct Scene : OceanScene {
    GLuint environmentMap = 0;

    ~Scene()
    {
        delete ocean; // before the environment map it reads
        ocean = nullptr;
        if (environmentMap) glDeleteTextures(1, &environmentMap);
    }
};

// 20 m above the sea looking at the horizon.
bool MakeScene(Scene& scene)
{
    if (!StartEnvironment(scene)) return false;
    LookAtHorizon(*scene.environment);
    AddWind(*scene.environment, 10.0, 0.4, 100000.0);
    scene.ocean = Marova::Ocean::Create(scene.environment.get(), Marova::JONSWAP, false, false, 0);
    return scene.ocean != nullptr;
}

// The demo's view: its camera and projection as the demo scene sets them up,
// and its ocean as it starts it (its settings, quality 1; height reads,
// breaking waves, choppiness 1.3, fog at its visibility), under the wind
// demo_frame_bench gives it. The demo hands the ocean the sky's environment
// map; a cube map of one sky colour stands in for it.
bool MakeDemoScene(Scene& scene)
{
    if (!StartEnvironment(scene)) return false;
    {
        std::unique_ptr<::Scene> demo = CreateScene();
        auto* environment = dynamic_cast<Environment*>(demo.get());
        if (!environment) return false;
        environment->SetupCamera(); // the OpenGL matrices alone, before the scene starts
    }
    double modelview[16], projection[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    scene.environment->SetCameraMatrix(modelview);
    scene.environment->SetProjectionMatrix(projection);
    scene.environment->SetAboveWaterVisibility(50000.0, 0.7, 0.75, 0.8);
    AddWind(*scene.environment, DemoSea::kWindSpeed, DemoSea::kWindDirection, DemoSea::kFetch);

    Marova::BreakingWavesParameters waves;
    waves.direction = Marova::Vector3(0.0, 0.0, -1.0);
    waves.surgeDepth = 1.0f;
    waves.depthFalloff = 5.0f;
    waves.amplitude = 10.0f;
    waves.ComputeDerivedValues();
    scene.environment->SetBreakingWavesParameters(waves);

    glGenTextures(1, &scene.environmentMap);
    glBindTexture(GL_TEXTURE_CUBE_MAP, scene.environmentMap);
    const std::vector<unsigned char> sky(256 * 256 * 4, 200);
    for (int face = 0; face < 6; ++face)
        glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, GL_RGBA8, 256, 256, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     sky.data());
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    scene.environment->SetEnvironmentMap(scene.environmentMap, Marova::Matrix3());

    ConfigureDemoOcean(kWidth, kHeight, false); // as the program sets it on real time
    scene.ocean = Marova::Ocean::Create(scene.environment.get(), Marova::JONSWAP, true, true, 1);
    if (scene.ocean) scene.ocean->SetChoppiness(1.3f);
    return scene.ocean != nullptr;
}

void ReportFrames(benchmark::State& state, const Scene& scene, const DrawStatistics& statistics,
                  const WorkerTime& workers)
{
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["workers_cpu_ms"] = workers.MillisecondsPer(static_cast<double>(state.iterations()));
    if (!statistics.Available()) return;
    const double n = scene.ocean->GetProjectedGrid()->GetGridResolution();
    state.counters["grid_on_screen_%"] = 100.0 * statistics.OnScreenShare();
    state.counters["shaded_per_vertex"] = statistics.ShadedPerVertex(n * n);
    state.counters["shaded_vertices_k"] = statistics.VertexShaderRuns() / 1000.0;
    state.counters["shaded_per_pixel"] = statistics.FragmentShaderRuns() / (kWidth * kHeight);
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
    DrawStatistics statistics;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    statistics.Begin();
    scene.ocean->Draw(1.0, true, true, false, nullptr, nullptr);
    statistics.End();
    glFinish();
    if (glGetError() != GL_NO_ERROR) {
        state.SkipWithError("the ocean's draw raised an OpenGL error");
        return;
    }
    const WorkerTime workers;
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        scene.ocean->Draw(1.0, true, true, false, nullptr, nullptr);
        glFinish();
    }
    ReportFrames(state, scene, statistics, workers);
    SaveBenchPicture(scene.context, "ocean-draw");
}
BENCHMARK(OceanDraw)->Unit(benchmark::kMillisecond)->UseRealTime();

// The ocean's whole frame as the demo runs it: the simulation step, then the
// draw with its particles.
void OceanDemoFrame(benchmark::State& state)
{
    Scene scene;
    if (!MakeDemoScene(scene)) {
        state.SkipWithError("no headless OpenGL ocean");
        return;
    }
    double time = 1.0;
    auto frame = [&] {
        time += 1.0 / 60.0;
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        scene.ocean->UpdateSimulation(time, nullptr);
        scene.ocean->Draw(time, true, true, true, nullptr, nullptr);
        glFinish();
    };
    frame();
    DrawStatistics statistics;
    statistics.Begin();
    frame();
    statistics.End();
    if (glGetError() != GL_NO_ERROR) {
        state.SkipWithError("the ocean's draw raised an OpenGL error");
        return;
    }
    const WorkerTime workers;
    for (auto _ : state) frame();
    ReportFrames(state, scene, statistics, workers);
    SaveBenchPicture(scene.context, "ocean-demo-frame");
}
BENCHMARK(OceanDemoFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(5.0);

} // namespace

BENCHMARK_MAIN();
