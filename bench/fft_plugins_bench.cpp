// The FFT plug-in modules against the CPU back-end, one frame's update each
// at 128 (the demo's size), 256 and 512: the water model's update on the CPU back-end and on the IPP
// module (default keys: five fields, exact normals), and the OpenCL module's
// step (spectrum, transforms, sign flip, textures, results read back) on the
// first OpenCL platform. The summary prints each module's time and its ratio
// to the CPU back-end's (targets: IPP <= 1, OpenCL <= 1 at 512).
#include <Marova/Configuration.h>
#include <Marova/Environment.h>
#include <Marova/ResourceLoader.h>
#include <Marova/WaterModelInitRecord.h>
#include <Marova/WindFetch.h>

#include "fft/FFTOpenCL.h"
#include "environment/SeaFrameAt.h"
#include "water/FFTWaterModel.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

namespace {

enum BackEnd { CPU, IPP, OPENCL };
const char* const kNames[] = {"CPU back-end", "IPP module", "OpenCL module"};

std::map<std::pair<int, int>, double> g_seconds; // (back-end, size) -> fastest seconds a frame

struct Sea {
    std::unique_ptr<Marova::ResourceLoader> loader;
    std::unique_ptr<Marova::Environment> environment;
    std::unique_ptr<Marova::FFTWaterModel> model;
};

// A JONSWAP sea without a renderer on the staged resources (which hold the
// built modules), on the CPU back-end or on IPP. IPP is asked for straight
// away: probing the GPU modules would leave the OpenCL module loaded for the
// process, and it sets up only once while loaded.
bool MakeSea(Sea& sea, int size, bool forceCPU)
{
    sea.loader.reset(new Marova::ResourceLoader(HALVANE_RESOURCE_DIR "/ocean"));
    sea.environment.reset(new Marova::Environment());
    if (sea.environment->Initialize(Marova::FLAT_ZUP, Marova::NO_RENDERER, sea.loader.get(), nullptr, false) !=
        Marova::SUCCEEDED)
        return false;
    const std::string dimension = std::to_string(size);
    Marova::Configuration::Set("fft-force-cpu", forceCPU ? "yes" : "no");
    Marova::Configuration::Set("fft-time-ipp", "no"); // the module itself, however fast the CPU is
    Marova::Configuration::Set("fft-grid-dimension-x", dimension.c_str());
    Marova::Configuration::Set("fft-grid-dimension-y", dimension.c_str());
    Marova::WindFetch wind;
    wind.SetWind(10.0, 0.4);
    sea.environment->AddWindFetch(wind, false);
    sea.model.reset(new Marova::FFTWaterModel(sea.environment.get(), Marova::JONSWAP, 0));
    Marova::WaterModelInitRecord record;
    record.noGPGPU = true;
    return sea.model->Initialize(record, false);
}

void Record(benchmark::State& state, BackEnd backEnd)
{
    state.SetLabel(kNames[backEnd]);
}

void WaterModelUpdate(benchmark::State& state, BackEnd backEnd)
{
    const int size = static_cast<int>(state.range(0));
    Sea sea;
    if (!MakeSea(sea, size, backEnd == CPU)) {
        state.SkipWithError("the water model did not initialise");
        return;
    }
    const std::string name = sea.model->GetFFTName();
    if ((backEnd == IPP) != (name == "Intel Integrated Performance Primitives")) {
        state.SkipWithError(("unexpected back-end: " + name).c_str());
        return;
    }
    Record(state, backEnd);
    double time = 1.0;
    sea.model->Update(time, Marova::SeaFrameAt(*sea.environment, nullptr)); // the first frame makes the spectrum
    for (auto _ : state) {
        time += 1.0 / 60.0;
        benchmark::DoNotOptimize(sea.model->Update(time, Marova::SeaFrameAt(*sea.environment, nullptr)));
    }
}

void CPUUpdate(benchmark::State& state) { WaterModelUpdate(state, CPU); }
void IPPUpdate(benchmark::State& state) { WaterModelUpdate(state, IPP); }

void OpenCLUpdate(benchmark::State& state)
{
    const int size = static_cast<int>(state.range(0));
    Sea sea;
    if (!MakeSea(sea, size, true)) {
        state.SkipWithError("the water model did not initialise");
        return;
    }
    sea.model->Update(1.0, Marova::SeaFrameAt(*sea.environment, nullptr)); // the spectrum the module is given
    // The module sets up once while loaded; each run loads it afresh (the
    // back-end's end unloads it).
    if (!Marova::FFTOpenCL::LoadDLL(sea.loader.get())) {
        state.SkipWithError("the OpenCL module or its run time is missing");
        return;
    }
    auto openCL = std::make_unique<Marova::FFTOpenCL>();
    if (!openCL->Setup(size, size, 3, sea.environment.get(), true, false)) {
        state.SkipWithError("the OpenCL module did not set up");
        return;
    }
    Record(state, OPENCL);
    const float choppiness = sea.model->GetChoppiness(), depth = static_cast<const Marova::WaterModel&>(*sea.model).GetDepth();
    float time = 1.0f;
    openCL->TransformEndToEnd(sea.model->GetH0(), time, 0.0f, choppiness, depth, 0.0f, true);
    for (auto _ : state) {
        time += 1.0f / 60.0f;
        benchmark::DoNotOptimize(
            openCL->TransformEndToEnd(sea.model->GetH0(), time, 1.0f / 60.0f, choppiness, depth, 0.0f, false));
    }
}

class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.iterations == 0 || run.error_occurred) continue;
            const std::string name = run.benchmark_name();
            const int size = std::stoi(name.substr(name.find('/') + 1));
            const int backEnd = name.rfind("CPU", 0) == 0 ? CPU : name.rfind("IPP", 0) == 0 ? IPP : OPENCL;
            const double seconds = run.real_accumulated_time / static_cast<double>(run.iterations);
            // With repetitions the fastest run counts: the least disturbed.
            const auto key = std::make_pair(backEnd, size);
            const auto known = g_seconds.find(key);
            if (known == g_seconds.end() || seconds < known->second) g_seconds[key] = seconds;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

BENCHMARK(CPUUpdate)->Arg(128)->Arg(256)->Arg(512)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(IPPUpdate)->Arg(128)->Arg(256)->Arg(512)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(OpenCLUpdate)->Arg(128)->Arg(256)->Arg(512)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(100);

int main(int argc, char** argv)
{
    // pocl keeps compiled kernels in the build tree, not the home folder.
    setenv("POCL_CACHE_DIR", HALVANE_KERNEL_CACHE, 0);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\nOne frame's update against the CPU back-end's (targets: IPP <= 1; OpenCL <= 1 at 512):\n");
    for (const int size : {128, 256, 512}) {
        const auto cpu = g_seconds.find({CPU, size});
        if (cpu == g_seconds.end()) continue;
        std::printf("  %4dx%-4d %-14s %9.1f us\n", size, size, kNames[CPU], cpu->second * 1e6);
        for (const BackEnd module : {IPP, OPENCL}) {
            const auto found = g_seconds.find({module, size});
            if (found == g_seconds.end()) continue;
            std::printf("  %4dx%-4d %-14s %9.1f us   ratio %.2f\n", size, size, kNames[module], found->second * 1e6,
                        found->second / cpu->second);
        }
    }
    return 0;
}
