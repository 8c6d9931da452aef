// The demo's tour at 1280 x 720, headless, one loop of its 45 steps with
// every cloud deck grown (DemoBenchView.h), and the median frame of each
// step, to find the steps that draw slowest (demo_frame_bench draws the
// slowest few: TourSlowestStep and TourStep/<step>). TourSteps/1000 draws
// each step's frames a second apart on the scene's clock from a second into
// the step (a step shorter than a second draws no frame): a quick survey,
// but each frame comes a second after the last, as after a jump, so that
// clouds' cards and whatever else a frame keeps for the next are out of
// date. TourSteps/100
// draws every frame at the frames' pace, as the running demo does (some
// eight minutes here). The counters are step<N>_ms; the table after each run
// names each step's frames, median and slowest frame.
#include "DemoBenchView.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>


namespace {

DemoBench::DemoView* g_view = nullptr;
std::map<int, std::vector<double>> g_frames; // step -> frame seconds, in order

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

void PrintTable(std::uint32_t spacing)
{
    if (g_frames.empty())
        return;
    std::printf("\nframes %u ms apart\nstep  frames  median ms  slowest ms\n", spacing);
    for (const auto& [step, frames] : g_frames) {
        if (frames.empty()) {
            std::printf("%4d  %6d\n", step, 0);
            continue;
        }
        std::printf("%4d  %6zu  %9.1f  %10.1f\n", step, frames.size(), 1000.0 * Median(frames),
                    1000.0 * *std::max_element(frames.begin(), frames.end()));
    }
}

void TourSteps(benchmark::State& state)
{
    if (!g_view) {
        state.SkipWithError("no demo scene");
        return;
    }
    const auto spacing = static_cast<std::uint32_t>(state.range(0));
    for (auto _ : state) {
        g_frames.clear();
        // From the step shown now round to it again.
        const int first = g_view->Scene().GetTourStep();
        int step = first;
        do {
            std::vector<double>& frames = g_frames[step];
            g_view->SampleStep(spacing, [&frames](double seconds) { frames.push_back(seconds); });
            step = g_view->Scene().GetTourStep();
        } while (step != first);
    }
    int slowest = 0;
    double slowestMedian = 0.0;
    for (const auto& [step, frames] : g_frames) {
        if (frames.empty())
            continue;
        const double median = Median(frames);
        char name[32];
        std::snprintf(name, sizeof name, "step%02d_ms", step);
        state.counters[name] = 1000.0 * median;
        if (median > slowestMedian) {
            slowestMedian = median;
            slowest = step;
        }
    }
    state.counters["slowest_step"] = slowest;
    state.counters["slowest_step_ms"] = 1000.0 * slowestMedian;
    PrintTable(spacing);
}
BENCHMARK(TourSteps)
    ->Arg(1000)
    ->Arg(DemoBench::kFrameMilliseconds)
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    auto view = std::make_unique<DemoBench::DemoView>();
    if (view->Open(true))
        g_view = view.get();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_view = nullptr;
    return 0;
}
