// What the wakes and spray add to the ocean's draw on the OpenGL renderer at
// 1280 x 720, default quality, headless: the draw (finished with glFinish)
// of a sea without ships, with ten spraying ships in view (wakes, washes,
// bow and hull spray, crest spray) and with twenty-five ships' wakes. The
// simulation steps between draws are not timed. At the end the frame-time
// ratios against the sea without ships are printed (target: the wakes and
// spray cost a small share of the grid's draw).
#include "OceanBenchScene.h"
#include "ProcessorTime.h"

#include <Marova/WakeGenerator.h>

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace OceanBench;

struct Scene : OceanScene {
    std::vector<std::unique_ptr<Marova::WakeGenerator>> ships; // released before the ocean
    double time = 1.0;

    // Every ship sails across the view, rows of them from 100 m to 1 km ahead.
    void Step(double dt)
    {
        time += dt;
        for (std::size_t i = 0; i < ships.size(); ++i) {
            const double row = static_cast<double>(i % 5);
            const double lane = static_cast<double>(i / 5);
            const Marova::Vector3 position(-300.0 + 8.0 * time + lane * 150.0 - 300.0, 0.0, -150.0 - row * 180.0);
            ships[i]->Update(position, Marova::Vector3(1.0, 0.0, 0.0), 8.0, time);
        }
        ocean->UpdateSimulation(time, nullptr);
    }
};

bool MakeScene(Scene& scene, int ships, bool spraying)
{
    if (!StartEnvironment(scene)) return false;
    // 20 m above the sea looking at the horizon.
    LookAtHorizon(*scene.environment);
    AddWind(*scene.environment, 10.0, 0.4, 100000.0);

    scene.ocean = Marova::Ocean::Create(scene.environment.get(), Marova::JONSWAP, false, false, 0);
    if (!scene.ocean) return false;
    Marova::WakeGeneratorParameters parameters;
    parameters.spraysEnabled = spraying;
    parameters.hullSprayCount = spraying ? 10 : 0;
    for (int i = 0; i < ships; ++i)
        scene.ships.push_back(std::make_unique<Marova::WakeGenerator>(scene.ocean, parameters));
    // A minute of sailing lays the wakes down.
    for (int i = 0; i < 60; ++i) scene.Step(1.0);
    return true;
}

// Mean draw time per benchmark: wall clock, and the processor time of the
// whole process (the rasteriser's threads included), which a busy machine
// disturbs less.
struct DrawCost {
    double wall = 0.0;
    double processor = 0.0;
};

std::map<std::string, DrawCost>& MeanDrawMilliseconds()
{
    static std::map<std::string, DrawCost> means;
    return means;
}

double ProcessorMilliseconds() { return 1e3 * ProcessSeconds(); }

void DrawOcean(benchmark::State& state, const char* name, int ships, bool spraying)
{
    Scene scene;
    if (!MakeScene(scene, ships, spraying)) {
        state.SkipWithError("no headless OpenGL ocean");
        return;
    }
    DrawCost total;
    std::int64_t frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        scene.Step(1.0 / 30.0);
        glFinish();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        const double processorStart = ProcessorMilliseconds();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        scene.ocean->Draw(scene.time, true, true, true, nullptr, nullptr);
        glFinish();
        total.wall += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        total.processor += ProcessorMilliseconds() - processorStart;
        ++frames;
    }
    if (glGetError() != GL_NO_ERROR) state.SkipWithError("the ocean's draw raised an OpenGL error");
    if (frames > 0) MeanDrawMilliseconds()[name] = {total.wall / frames, total.processor / frames};
}

void NoShips(benchmark::State& state) { DrawOcean(state, "NoShips", 0, false); }
void TenSprayingShips(benchmark::State& state) { DrawOcean(state, "TenSprayingShips", 10, true); }
void TwentyFiveShipsWakes(benchmark::State& state) { DrawOcean(state, "TwentyFiveShipsWakes", 25, false); }

BENCHMARK(NoShips)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(TenSprayingShips)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(TwentyFiveShipsWakes)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const auto& means = MeanDrawMilliseconds();
    const auto base = means.find("NoShips");
    if (base == means.end() || base->second.wall <= 0.0 || base->second.processor <= 0.0) return 0;
    for (const auto& entry : means) {
        std::printf("%s draw: %.1f ms, %.1f ms of processor time\n", entry.first.c_str(), entry.second.wall,
                    entry.second.processor);
        if (entry.first != base->first)
            std::printf("%s / NoShips frame time: %.3f (processor time %.3f)\n", entry.first.c_str(),
                        entry.second.wall / base->second.wall, entry.second.processor / base->second.processor);
    }
    return 0;
}
