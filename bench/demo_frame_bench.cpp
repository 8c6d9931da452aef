// The running demo scene at 1280 x 720 in a headless OpenGL context (llvmpipe
// here), with every cloud deck of the tour grown (DemoBenchView.h), in three
// views:
// - DemoFrame and DemoFramePasses: the tour paused before its first step with
//   the water drawn, under the cumulus deck. The whole frame, and how it
//   divides between the sky pass (Atmosphere::DrawSky), the terrain, the
//   ocean's simulation step (Ocean::UpdateSimulation), the ocean's draw
//   (Ocean::Draw) and the sky's object pass with the clouds
//   (Atmosphere::DrawObjects); the rest of the frame (reflections, models,
//   overlay, maps) is what the passes leave. The sea gets a wind (DemoSea.h),
//   so its wave transforms run every frame; ocean_draw_bench's
//   OceanDemoFrame draws the same ocean alone. A frame refreshes the sky's
//   environment map only when the wind changes; DemoEnvironmentMap times one
//   refresh on its own.
// - The tour's slowest steps (tour_steps_bench finds them), each at the
//   frames' pace after the last three seconds of the step before:
//   TourSlowestStep is the slowest, TourStep/<step> the others; each has a
//   twin with the passes as above (TourSlowestStepPasses,
//   TourStepPasses/<step>).
// - InteractiveFlight and InteractiveFlightPasses: interactive mode, the
//   camera flying forward from where the mode puts it at 1000 m/s, as the up
//   arrow flies it (100 m a frame at the clock's pace) and kept over the
//   land, 4 km; the second with the passes as above. InteractiveShadowMap/<d>
//   times one redraw of the cloud shadow map from where the mode puts the
//   camera, turned d degrees down.
// Each reports its frames per second and, per frame, the processor time of
// the drawing thread (on llvmpipe: vertex shading, set-up and binning) and
// of llvmpipe's rasteriser threads (the fragment work); workers_cpu_ms is
// every thread's but the drawing thread's.
// Every benchmark draws a count of frames (or maps), never as many as fit in
// a time: each moves the one scene on (a frame its clock, and any sky pass,
// an environment map's too, what the sky spreads over its passes), and those
// after it start from where it left the scene, so a run that drew more
// because the machine was quicker would save other pictures of them. The
// same benchmarks, run again, save the same pictures.
#include "BenchPicture.h"
#include "DemoBenchView.h"
#include "DemoSea.h"
#include "ProcessorTime.h"
#include "scene/CloudShadows.h"
#include "scene/FramePassTimes.h"
#include "scene/TourSteps.h"
#include "view/CameraFlight.h"

#include <Marova/Environment.h>
#include <Marova/WindFetch.h>
#include <Welkara/Atmosphere.h>
#include <Welkara/Matrix4.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iterator>
#include <memory>
#include <string>
#include <utility>


namespace {

using DemoBench::DemoView;

// Frames drawn before measuring: the first ones build the cloud shadow and
// environment maps and fill the caches.
constexpr int kWarmUpFrames = 10;
// The paused scene's frames in each of its two benchmarks (some six seconds
// here).
constexpr int kPausedFrames = 60;
// Refreshes of the environment map (some four seconds here): each draws six
// sky passes, and how many were drawn shows in the tour's pictures after.
constexpr int kEnvironmentMaps = 8;
// Redraws of the cloud shadow map at each angle (some two seconds here).
constexpr int kShadowMaps = 100;
// The tour's slowest steps, slowest first at the frames' pace: dawn over the
// coast under the cumulus deck; the container ship seen from near the calm
// sea, with the planar and cube-map reflections (the slowest in
// tour_steps_bench's survey of frames a second apart); the cruise ship's
// wake and propeller wash, seen from above and behind the ship, with the
// planar reflections.
constexpr int kSlowTourSteps[] = {5, 32, 26};
// Drawn before a step at the frames' pace, so that what the spray and the
// wakes leave from frame to frame is there as the running tour leaves it.
constexpr std::uint32_t kLeadInMilliseconds = 3000;
constexpr int kFlightFrames = 40;

// The scene, once the first benchmark to run has opened it (a listing of the
// benchmarks opens none); null before, or when it could not open.
DemoView* g_view = nullptr;
// main's view while no benchmark has asked for it.
DemoView* g_unopened = nullptr;
// Where interactive mode first put the camera: each flight starts there.
CameraPose g_start;

// Opens the scene on first use, paused before the tour's first step, and
// saves its picture after the warm-up frames; whether there is a scene.
bool OpenScene()
{
    if (DemoView* view = std::exchange(g_unopened, nullptr)) {
        if (!view->Open(false))
            return false;
        // The sea gets the benchmark's wind instead of the pause's breeze.
        Marova::WindFetch wind;
        wind.SetWind(DemoSea::kWindSpeed, DemoSea::kWindDirection);
        wind.SetFetchLength(DemoSea::kFetch);
        Marova::Environment* sea = view->Scene().GetOceanEnvironment();
        sea->ClearWindFetches();
        sea->AddWindFetch(wind, false);
        for (int frame = 0; frame < kWarmUpFrames; ++frame)
            view->Frame();
        SaveBenchPicture(view->Context(), "demo-frame");
        g_view = view;
    }
    return g_view != nullptr;
}

void ReportFrames(benchmark::State& state, const WorkerTime& workers, const DrawingTime& drawing)
{
    const double frames = static_cast<double>(state.iterations());
    state.counters["fps"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
    state.counters["draw_thread_cpu_ms"] = drawing.ThreadMillisecondsPer(frames);
    state.counters["raster_cpu_ms"] = drawing.RasterizerMillisecondsPer(frames);
    state.counters["workers_cpu_ms"] = workers.MillisecondsPer(frames);
}

// The paused scene the first two draw; the tour and the interactive mode
// that follow do not come back to it.
bool PausedScene(benchmark::State& state)
{
    if (!OpenScene() || g_view->Scene().GetTourStep() != 0 || g_view->Scene().IsInteractive()) {
        state.SkipWithError(g_view ? "the tour has left its start" : "no demo scene");
        return false;
    }
    return true;
}

void DemoFrame(benchmark::State& state)
{
    if (!PausedScene(state))
        return;
    const WorkerTime workers;
    const DrawingTime drawing;
    for (auto _ : state)
        g_view->Frame();
    ReportFrames(state, workers, drawing);
}
BENCHMARK(DemoFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(kPausedFrames);

// Each frame's passes, finished and timed on their own, summed over frames
// and reported per frame.
class PassTotals {
public:
    explicit PassTotals(Environment& scene) : m_scene(scene) { m_scene.SetPassTimes(&m_times); }
    ~PassTotals() { m_scene.SetPassTimes(nullptr); }
    PassTotals(const PassTotals&) = delete;
    PassTotals& operator=(const PassTotals&) = delete;

    void Frame(DemoView& view)
    {
        const auto start = std::chrono::steady_clock::now();
        view.Frame();
        m_frameSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        for (FramePassTimes::Pass pass : kPasses) {
            m_seconds[pass] += m_times.Seconds(pass);
            m_thread[pass] += m_times.ThreadSeconds(pass);
            m_workers[pass] += m_times.WorkerSeconds(pass);
        }
    }

    void Report(benchmark::State& state) const
    {
        const double frames = static_cast<double>(state.iterations());
        const char* const names[] = {"sky", "terrain", "ocean_sim", "ocean_draw", "objects"};
        double passesSeconds = 0.0;
        state.counters["frame_ms"] = 1000.0 * m_frameSeconds / frames;
        for (FramePassTimes::Pass pass : kPasses) {
            const std::string name = names[pass];
            state.counters[name + "_ms"] = 1000.0 * m_seconds[pass] / frames;
            state.counters[name + "_%"] = 100.0 * m_seconds[pass] / m_frameSeconds;
            state.counters[name + "_thread_cpu_ms"] = 1000.0 * m_thread[pass] / frames;
            state.counters[name + "_workers_cpu_ms"] = 1000.0 * m_workers[pass] / frames;
            passesSeconds += m_seconds[pass];
        }
        state.counters["rest_ms"] = 1000.0 * (m_frameSeconds - passesSeconds) / frames;
    }

private:
    static constexpr FramePassTimes::Pass kPasses[] = {FramePassTimes::kSky, FramePassTimes::kTerrain,
                                                       FramePassTimes::kOceanSimulation,
                                                       FramePassTimes::kOceanDraw, FramePassTimes::kObjects};
    Environment& m_scene;
    FramePassTimes m_times;
    double m_seconds[FramePassTimes::kPassCount] = {};
    double m_thread[FramePassTimes::kPassCount] = {};
    double m_workers[FramePassTimes::kPassCount] = {};
    double m_frameSeconds = 0.0;
};

// The same frames with each pass finished and timed on its own; the extra
// waits make these frames slightly longer than the ones above.
void DemoFramePasses(benchmark::State& state)
{
    if (!PausedScene(state))
        return;
    PassTotals totals(g_view->Scene());
    for (auto _ : state)
        totals.Frame(*g_view);
    totals.Report(state);
}
BENCHMARK(DemoFramePasses)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(kPausedFrames);

// The environment map refreshed as the frame refreshes it: all six faces
// drawn, then its texture asked for, as the ocean is handed it.
void DemoEnvironmentMap(benchmark::State& state)
{
    if (!PausedScene(state))
        return;
    const WorkerTime workers;
    const DrawingTime drawing;
    for (auto _ : state) {
        void* texture = nullptr;
        g_view->Scene().GetAtmosphere()->GetEnvironmentMap(texture, 6, false, 0, true, true, false, nullptr);
        glFinish();
    }
    const double refreshes = static_cast<double>(state.iterations());
    state.counters["draw_thread_cpu_ms"] = drawing.ThreadMillisecondsPer(refreshes);
    state.counters["raster_cpu_ms"] = drawing.RasterizerMillisecondsPer(refreshes);
    state.counters["workers_cpu_ms"] = workers.MillisecondsPer(refreshes);
}
BENCHMARK(DemoEnvironmentMap)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(kEnvironmentMaps);

// The step's frames at the frames' pace after its first, which ends the
// lead-in.
int StepFrames(int step)
{
    const double milliseconds = TourStepMilliseconds(step);
    return static_cast<int>((milliseconds - 1.0) / DemoBench::kFrameMilliseconds) - 1;
}

// Runs the tour into the step, at the frames' pace from the lead-in.
bool StepStart(benchmark::State& state, int step)
{
    if (!OpenScene() || g_view->Scene().IsInteractive()) {
        state.SkipWithError(g_view ? "the scene has left the tour" : "no demo scene");
        return false;
    }
    Environment& scene = g_view->Scene();
    scene.SetPaused(false);
    const int before = step > 1 ? step - 1 : kTourSteps;
    // The whole step before when it is shorter than the lead-in.
    const auto beforeMilliseconds = static_cast<std::uint32_t>(TourStepMilliseconds(before));
    const std::uint32_t skipped =
        beforeMilliseconds > kLeadInMilliseconds ? beforeMilliseconds - kLeadInMilliseconds : 0;
    if (!g_view->RunTo(before) || (g_view->Skip(skipped) && scene.GetTourStep() != step)) {
        state.SkipWithError("the tour never reached the step");
        return false;
    }
    for (int frame = 0; frame < 100 && scene.GetTourStep() != step; ++frame)
        g_view->Frame();
    return true;
}

// False, with the error said, when the step ended before the frames did.
bool StillInStep(benchmark::State& state, int step)
{
    if (g_view->Scene().GetTourStep() == step) return true;
    state.SkipWithError("the step ended before its frames");
    return false;
}

void DrawTourStep(benchmark::State& state, int step)
{
    if (!StepStart(state, step))
        return;
    const WorkerTime workers;
    const DrawingTime drawing;
    for (auto _ : state)
        g_view->Frame();
    if (!StillInStep(state, step))
        return;
    SaveBenchPicture(g_view->Context(), ("tour-step-" + std::to_string(step)).c_str());
    ReportFrames(state, workers, drawing);
    state.counters["step"] = step;
}

// The same step with each pass finished and timed on its own.
void DrawTourStepPasses(benchmark::State& state, int step)
{
    if (!StepStart(state, step))
        return;
    PassTotals totals(g_view->Scene());
    for (auto _ : state)
        totals.Frame(*g_view);
    if (StillInStep(state, step))
        totals.Report(state);
}

// The steps in the tour's order, so that each run ticks the tour on to the
// next rather than round a whole loop; the slowest under its own name.
void RegisterTourSteps()
{
    int steps[std::size(kSlowTourSteps)];
    std::copy(std::begin(kSlowTourSteps), std::end(kSlowTourSteps), steps);
    std::sort(std::begin(steps), std::end(steps));
    for (int step : steps) {
        const bool slowest = step == kSlowTourSteps[0];
        const std::string suffix = slowest ? std::string() : "/" + std::to_string(step);
        const std::string name = (slowest ? "TourSlowestStep" : "TourStep") + suffix;
        const std::string passes = (slowest ? "TourSlowestStepPasses" : "TourStepPasses") + suffix;
        benchmark::RegisterBenchmark(name.c_str(), DrawTourStep, step)
            ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(StepFrames(step));
        benchmark::RegisterBenchmark(passes.c_str(), DrawTourStepPasses, step)
            ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(StepFrames(step));
    }
}

// Interactive mode from where it puts the camera, the first frames drawn
// there (they fill the caches), then back at the start; false when there is
// no scene.
bool FlightStart(benchmark::State& state)
{
    if (!OpenScene()) {
        state.SkipWithError("no demo scene");
        return false;
    }
    Environment& scene = g_view->Scene();
    if (!scene.IsInteractive()) {
        scene.SetInteractiveMode(true);
        g_start = scene.Camera();
        for (int frame = 0; frame < kWarmUpFrames; ++frame)
            g_view->Frame();
    }
    scene.SetCamera(g_start);
    g_view->Frame();
    return true;
}

// Moves the camera one frame forward as the up arrow does.
void FlyOneFrame()
{
    FlightKeys forward;
    forward.forward = true;
    const double distance = kFlightSpeed * DemoBench::kFrameMilliseconds / 1000.0;
    double modelview[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    FlyCamera(g_view->Scene(), modelview, forward, distance, true);
}

void InteractiveFlight(benchmark::State& state)
{
    if (!FlightStart(state))
        return;
    const WorkerTime workers;
    const DrawingTime drawing;
    for (auto _ : state) {
        FlyOneFrame();
        g_view->Frame();
    }
    ReportFrames(state, workers, drawing);
    SaveBenchPicture(g_view->Context(), "interactive-flight");
}

// The same flight with each pass finished and timed on its own.
void InteractiveFlightPasses(benchmark::State& state)
{
    if (!FlightStart(state))
        return;
    PassTotals totals(g_view->Scene());
    for (auto _ : state) {
        FlyOneFrame();
        totals.Frame(*g_view);
    }
    totals.Report(state);
}

// One redraw of the cloud shadow map, as the frame asks for it, from where
// interactive mode puts the camera turned down by the argument (degrees).
// The frame draws the map when the decks, the wind, the time or the ground in
// sight change: a hitch each time.
void InteractiveShadowMap(benchmark::State& state)
{
    if (!FlightStart(state))
        return;
    Environment& scene = g_view->Scene();
    CameraPose pose = g_start;
    pose.pitch += static_cast<double>(state.range(0));
    scene.SetCamera(pose);
    g_view->Frame();
    const WorkerTime workers;
    const DrawingTime drawing;
    for (auto _ : state) {
        void* texture = nullptr;
        Welkara::Matrix4 textureMatrix;
        CloudShadows::DrawMap(*scene.GetAtmosphere(), texture, textureMatrix);
        glFinish();
    }
    const double maps = static_cast<double>(state.iterations());
    state.counters["draw_thread_cpu_ms"] = drawing.ThreadMillisecondsPer(maps);
    state.counters["raster_cpu_ms"] = drawing.RasterizerMillisecondsPer(maps);
    state.counters["workers_cpu_ms"] = workers.MillisecondsPer(maps);
}

// After the tour's steps: interactive mode does not go back to the tour.
void RegisterFlight()
{
    benchmark::RegisterBenchmark("InteractiveFlight", InteractiveFlight)
        ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(kFlightFrames);
    benchmark::RegisterBenchmark("InteractiveFlightPasses", InteractiveFlightPasses)
        ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(kFlightFrames);
    benchmark::RegisterBenchmark("InteractiveShadowMap", InteractiveShadowMap)
        ->Arg(0)->Arg(25)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(kShadowMaps);
}

} // namespace

int main(int argc, char** argv)
{
    RegisterTourSteps();
    RegisterFlight();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // One scene for every run, as the program keeps one: starting it and
    // growing its decks takes tens of seconds.
    auto view = std::make_unique<DemoView>();
    g_unopened = view.get();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_view = g_unopened = nullptr;
    return 0;
}
