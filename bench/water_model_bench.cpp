// Per-frame cost of the FFT water model's CPU update (spectrum evolution,
// transforms, post-processing) against the bare FFTW transforms that update
// needs: the same sizes, the same number per frame, measured plans. The
// fields are real, so the CPU back-end runs single-precision complex-to-real
// transforms of half spectra; the double-precision complex transforms it ran
// before are measured beside them. The summary prints the update, both kinds
// of transforms and the ratios for each size. Beside them, a host's height
// query through the ocean (Ocean::GetHeight) on the CPU back-end's fields:
// the cell's height, and the height interpolated between the cells
// (highResolution), at each grid size.
#include <Marova/Configuration.h>
#include <Marova/Environment.h>
#include <Marova/Ocean.h>
#include <Marova/ResourceLoader.h>
#include <Marova/WindFetch.h>

#include "environment/SeaFrameAt.h"
#include "water/FFTWaterModel.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Default keys: choppiness and exact normals on, so five fields a frame.
constexpr int kFieldsPerFrame = 5;

std::map<int, double> updateSeconds;           // grid size -> fastest seconds per frame
std::map<int, double> transformSeconds;        // grid size -> fastest seconds per frame
std::map<int, double> complexTransformSeconds; // grid size -> fastest seconds per frame
std::map<int, double> cellHeightSeconds;       // grid size -> fastest seconds per query
std::map<int, double> interpolatedHeightSeconds; // grid size -> fastest seconds per query

struct Ocean {
    std::unique_ptr<Marova::ResourceLoader> loader;
    std::unique_ptr<Marova::Environment> environment;
    std::unique_ptr<Marova::FFTWaterModel> model;
};

// The environment of a size x size CPU-side sea in a 10 m/s wind.
bool MakeEnvironment(Ocean& ocean, int size)
{
    ocean.loader.reset(new Marova::ResourceLoader(HALVANE_RESOURCE_DIR "/ocean"));
    ocean.environment.reset(new Marova::Environment());
    if (ocean.environment->Initialize(Marova::FLAT_ZUP, Marova::NO_RENDERER, ocean.loader.get(), nullptr, false)
        != Marova::SUCCEEDED)
        return false;
    const std::string dimension = std::to_string(size);
    Marova::Configuration::Set("fft-force-cpu", "yes");
    Marova::Configuration::Set("fft-grid-dimension-x", dimension.c_str());
    Marova::Configuration::Set("fft-grid-dimension-y", dimension.c_str());
    Marova::WindFetch wind;
    wind.SetWind(10.0, 0.4);
    ocean.environment->AddWindFetch(wind, false);
    return true;
}

bool MakeOcean(Ocean& ocean, int size)
{
    if (!MakeEnvironment(ocean, size)) return false;
    ocean.model.reset(new Marova::FFTWaterModel(ocean.environment.get(), Marova::JONSWAP, 0));
    return ocean.model->Initialize(Marova::WaterModelInitRecord{}, false);
}

void WaterModelUpdate(benchmark::State& state)
{
    const int size = static_cast<int>(state.range(0));
    Ocean ocean;
    if (!MakeOcean(ocean, size)) {
        state.SkipWithError("the water model did not initialise");
        return;
    }
    double time = 1.0;
    ocean.model->Update(time, Marova::SeaFrameAt(*ocean.environment, nullptr)); // first frame regenerates the spectrum
    for (auto _ : state) {
        time += 1.0 / 60.0;
        benchmark::DoNotOptimize(ocean.model->Update(time, Marova::SeaFrameAt(*ocean.environment, nullptr)));
    }
    ocean.model.reset();
    ocean.environment.reset();
}

// What the update needs: a real-output transform of each field's half
// spectrum, out of place into the field, as the CPU back-end runs them: one
// input and one output per field.
void BareTransforms(benchmark::State& state)
{
    const int size = static_cast<int>(state.range(0));
    const std::size_t halfElements = static_cast<std::size_t>(size) * (size / 2 + 1);
    fftwf_complex* inputs[kFieldsPerFrame];
    float* outputs[kFieldsPerFrame];
    for (int field = 0; field < kFieldsPerFrame; ++field) {
        inputs[field] = fftwf_alloc_complex(halfElements);
        outputs[field] = fftwf_alloc_real(static_cast<std::size_t>(size) * size);
    }
    fftwf_plan plan = fftwf_plan_dft_c2r_2d(size, size, inputs[0], outputs[0], FFTW_MEASURE);
    // The transform overwrites its input: each frame starts from the same
    // spectrum, as the update writes a fresh one.
    std::vector<fftwf_complex> spectrum(halfElements);
    for (std::size_t i = 0; i < halfElements; ++i) {
        spectrum[i][0] = (i % 7) * 0.1f;
        spectrum[i][1] = (i % 5) * 0.1f;
    }
    auto fill = [&] {
        for (fftwf_complex* input : inputs) std::memcpy(input, spectrum.data(), sizeof(fftwf_complex) * halfElements);
    };
    fill();
    for (auto _ : state) {
        for (int field = 0; field < kFieldsPerFrame; ++field) fftwf_execute_dft_c2r(plan, inputs[field], outputs[field]);
        benchmark::DoNotOptimize(outputs[0][0]);
        state.PauseTiming();
        fill();
        state.ResumeTiming();
    }
    fftwf_destroy_plan(plan);
    for (int field = 0; field < kFieldsPerFrame; ++field) {
        fftwf_free(outputs[field]);
        fftwf_free(inputs[field]);
    }
}

// What the CPU back-end ran before: in-place double-precision complex
// transforms of whole spectra.
void BareComplexTransforms(benchmark::State& state)
{
    const int size = static_cast<int>(state.range(0));
    auto* data = fftw_alloc_complex(static_cast<std::size_t>(size) * size);
    fftw_plan plan = fftw_plan_dft_2d(size, size, data, data, FFTW_BACKWARD, FFTW_MEASURE);
    for (int i = 0; i < size * size; ++i) {
        data[i][0] = (i % 7) * 0.1;
        data[i][1] = (i % 5) * 0.1;
    }
    for (auto _ : state) {
        for (int field = 0; field < kFieldsPerFrame; ++field) fftw_execute(plan);
        benchmark::DoNotOptimize(data[0][0]);
    }
    fftw_destroy_plan(plan);
    fftw_free(data);
}

// One height query a host makes, straight down onto the sea, at points spread
// over several tiles and between the cells; range(1) asks for highResolution.
void HeightQuery(benchmark::State& state)
{
    const int size = static_cast<int>(state.range(0));
    const bool highResolution = state.range(1) != 0;
    Ocean setting;
    std::unique_ptr<Marova::Ocean> ocean;
    if (MakeEnvironment(setting, size))
        ocean.reset(Marova::Ocean::Create(setting.environment.get(), Marova::JONSWAP, true, false, 0));
    if (!ocean) {
        state.SkipWithError("the ocean did not initialise");
        return;
    }
    ocean->UpdateSimulation(1.0, nullptr);
    std::vector<Marova::Vector3> points;
    for (int i = 0; i < 1021; ++i) points.emplace_back(37.31 * i, 3000.0 - 17.93 * i, 50.0);
    const Marova::Vector3 down(0.0, 0.0, -1.0);
    std::size_t next = 0;
    for (auto _ : state) {
        float height = 0.0f;
        Marova::Vector3 normal;
        const bool hit = ocean->GetHeight(points[next], down, height, normal, false, false, highResolution, true,
                                          nullptr, false, nullptr);
        benchmark::DoNotOptimize(hit);
        benchmark::DoNotOptimize(height);
        if (++next == points.size()) next = 0;
    }
    ocean.reset();
}

// Records the mean seconds per iteration of each run for the summary.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.iterations == 0 || run.error_occurred) continue;
            // Processor time of the one thread that runs both: less swayed by
            // other work on the machine than the clock.
            const double seconds = run.cpu_accumulated_time / static_cast<double>(run.iterations);
            const std::string name = run.benchmark_name();
            const int size = std::stoi(name.substr(name.find('/') + 1));
            const bool interpolated = name.size() > 2 && name.compare(name.size() - 2, 2, "/1") == 0;
            // With --benchmark_repetitions the fastest run counts: the least
            // disturbed by whatever else the machine is doing.
            std::map<int, double>* table = name.rfind("WaterModelUpdate", 0) == 0        ? &updateSeconds
                                           : name.rfind("BareTransforms", 0) == 0        ? &transformSeconds
                                           : name.rfind("BareComplexTransforms", 0) == 0 ? &complexTransformSeconds
                                           : name.rfind("HeightQuery", 0) != 0           ? nullptr
                                           : interpolated ? &interpolatedHeightSeconds
                                                          : &cellHeightSeconds;
            if (!table) continue;
            const auto known = table->find(size);
            if (known == table->end() || seconds < known->second) (*table)[size] = seconds;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

// Interleaved by size, so each comparison is measured close together.
BENCHMARK(WaterModelUpdate)->Arg(256)->Unit(benchmark::kMicrosecond);
BENCHMARK(BareTransforms)->Arg(256)->Unit(benchmark::kMicrosecond);
BENCHMARK(BareComplexTransforms)->Arg(256)->Unit(benchmark::kMicrosecond);
BENCHMARK(WaterModelUpdate)->Arg(512)->Unit(benchmark::kMicrosecond);
BENCHMARK(BareTransforms)->Arg(512)->Unit(benchmark::kMicrosecond);
BENCHMARK(BareComplexTransforms)->Arg(512)->Unit(benchmark::kMicrosecond);
BENCHMARK(HeightQuery)
    ->Args({64, 0})
    ->Args({64, 1})
    ->Args({128, 0})
    ->Args({128, 1})
    ->Args({256, 0})
    ->Args({256, 1})
    ->Args({512, 0})
    ->Args({512, 1})
    ->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\nPer-frame update against its %d bare real-output float transforms (target ratio <= 1.15),\n"
                "and those transforms against the double complex ones the CPU back-end ran before (target <= 0.5):\n",
                kFieldsPerFrame);
    for (const auto& entry : updateSeconds) {
        const auto transforms = transformSeconds.find(entry.first);
        const auto complexTransforms = complexTransformSeconds.find(entry.first);
        if (transforms == transformSeconds.end() || complexTransforms == complexTransformSeconds.end()) continue;
        std::printf("  %4dx%-4d update %9.1f us   transforms %9.1f us   ratio %.2f   complex double %9.1f us   "
                    "ratio %.2f\n",
                    entry.first, entry.first, entry.second * 1e6, transforms->second * 1e6,
                    entry.second / transforms->second, complexTransforms->second * 1e6,
                    transforms->second / complexTransforms->second);
    }
    if (!interpolatedHeightSeconds.empty())
        std::printf("\nOcean::GetHeight, the cell's height and interpolated between the cells (highResolution):\n");
    for (const auto& entry : interpolatedHeightSeconds) {
        const auto cell = cellHeightSeconds.find(entry.first);
        if (cell == cellHeightSeconds.end()) continue;
        std::printf("  %4dx%-4d cell %7.3f us   interpolated %7.3f us   ratio %.2f\n", entry.first, entry.first,
                    cell->second * 1e6, entry.second * 1e6, entry.second / cell->second);
    }
    return 0;
}
