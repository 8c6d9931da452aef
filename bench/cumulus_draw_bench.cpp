// Per-frame cost of a full cumulus congestus deck (20 km x 20 km, half
// covered, growing) seen from the ground at noon, on the OpenGL back-end in a
// headless context at 1280 x 720: the deck's update (placement, growth steps
// and culling) and its draw (lighting pass and objects pass, finished with
// glFinish so the rasteriser's work counts) measured apart, with the number
// of clouds and puff billboards drawn per frame and the processor time of
// llvmpipe's worker threads per frame.
//
// CumulusDeckRelight: the relight of a deck like the tour's dawn deck (50 km
// square, 1 km thick, density 0.7, some 1,900 clouds leaning in a wind of
// 10 m/s) after the sun moved by 6 degrees, far enough that no cloud waits
// for the relight budget: the drawing thread's whole pass 0, with the clouds
// and grid cells it lit; /pool:1 with the clouds lit on the demo's threads as
// well (its JobPool, lent to the sky as the demo lends it), /pool:0 on the
// drawing thread alone, as a host that lends none.
#include <Welkara/Atmosphere.h>
#include <Welkara/AtmosphericConditions.h>
#include <Welkara/Camera.h>
#include <Welkara/CloudLayer.h>
#include <Welkara/CloudLayerFactory.h>
#include <Welkara/CloudType.h>
#include <Welkara/Extension/CloudDeck.h>
#include <Welkara/Extension/CloudLayerTcsUserData.h>
#include <Welkara/Extension/CloudPass.h>
#include <Welkara/Extension/MathFunctions.h>
#include <Welkara/Extension/Renderer.h>
#include <Welkara/Extension/Sky.h>
#include <Welkara/LocalTime.h>
#include <Welkara/ThreadCameraStreamData.h>
#include <Welkara/WindVolume.h>

#include "BenchPicture.h"
#include "SkyBenchScene.h"
#include "FacadeCamera.h"
#include "ProcessorTime.h"
#include "clouds/LocalFrame.h"
#include "clouds/cumulus/CumulusCloud.h"
#include "scene/JobPool.h"

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

struct Scene : SkyBenchScene {
    double heading = 0.0;

    // The camera on the ground, looking 20 degrees up, turned a little each frame.
    void NextFrame()
    {
        clock.now += 16;
        heading += 0.05;
        const double h = Welkara::DegreesToRadians(heading), up = Welkara::DegreesToRadians(20.0);
        Welkara::Camera camera(true);
        const double fovY = Welkara::DegreesToRadians(60.0);
        const double fovX = 2.0 * std::atan(std::tan(fovY / 2) * kWidth / kHeight);
        camera.SetPerspective(10.0, 60000.0, fovX, fovY, 0.0f, 1.0f, false);
        camera.LookAt(Welkara::Vector3(0, 2, 0),
                      Welkara::Vector3(std::sin(h) * std::cos(up), 2 + std::sin(up), -std::cos(h) * std::cos(up)),
                      Welkara::Vector3(0, 1, 0));
        BackendTest::SetFacadeCamera(*atmosphere, camera);
    }

    void Update()
    {
        atmosphere->UpdateSkyAndClouds(false);
        atmosphere->CullCloudLayers(false);
    }

    void Draw()
    {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        atmosphere->DrawSky(false, false, 0, false, false, false, nullptr, 0, 0);
        atmosphere->DrawObjects(true, false, true, 0.0f, false, nullptr, true, true, true, false);
        glFinish();
    }

    // Clouds and puffs the last objects pass drew.
    void CountDrawn(double* clouds, double* billboards) const
    {
        *clouds = *billboards = 0.0;
        for (Welkara::Renderable* renderable : atmosphere->GetDefaultStream()->GetRenderer()->GetRenderables())
            if (auto* cloud = dynamic_cast<Welkara::CumulusCloud*>(renderable)) {
                *clouds += 1.0;
                *billboards += static_cast<double>(cloud->GetVisibleVoxels().size());
            }
    }
};

bool MakeScene(Scene& scene)
{
    if (!scene.Open(kWidth, kHeight)) return false;
    Welkara::AtmosphericConditions* conditions = scene.atmosphere->GetConditions();
    Welkara::LocalTime noon;
    noon.SetYear(2011);
    noon.SetMonth(8);
    noon.SetDay(22);
    noon.SetHour(12);
    noon.SetMinute(0);
    noon.SetSeconds(0.0);
    conditions->SetTime(noon);
    scene.atmosphere->SetViewport(0, 0, kWidth, kHeight);

    Welkara::CloudLayer* deck =
        Welkara::CloudLayerFactory::Create(Welkara::CloudType::CumulusCongestus, scene.atmosphere.get());
    if (!deck) return false;
    deck->SetBaseLength(20000.0);
    deck->SetBaseWidth(20000.0);
    deck->SetThickness(20.0);
    deck->SetDensity(0.5);
    deck->SetBaseAltitude(1500.0, true, nullptr);
    // Growing, one step a second per cloud.
    deck->SetGrowthAnimation(0.1, true, 0, 1);
    conditions->AddCloudLayer(deck);
    deck->SetRandomSeed(1);
    if (!deck->SeedClouds(scene.atmosphere.get(), nullptr)) return false;
    scene.NextFrame();
    scene.Draw();
    SaveBenchPicture(scene.context, "cumulus-congestus");
    return glGetError() == GL_NO_ERROR;
}

void CumulusCongestusUpdate(benchmark::State& state)
{
    Scene scene;
    if (!MakeScene(scene)) {
        state.SkipWithError("no headless OpenGL sky with a cumulus deck");
        return;
    }
    for (auto _ : state) {
        scene.NextFrame();
        scene.Update();
    }
}
BENCHMARK(CumulusCongestusUpdate)->Unit(benchmark::kMillisecond);

void CumulusCongestusDraw(benchmark::State& state)
{
    Scene scene;
    if (!MakeScene(scene)) {
        state.SkipWithError("no headless OpenGL sky with a cumulus deck");
        return;
    }
    double clouds = 0.0, billboards = 0.0;
    const WorkerTime workers;
    for (auto _ : state) {
        state.PauseTiming();
        scene.NextFrame();
        scene.Update();
        state.ResumeTiming();
        scene.Draw();
        state.PauseTiming();
        double c = 0.0, b = 0.0;
        scene.CountDrawn(&c, &b);
        clouds += c;
        billboards += b;
        state.ResumeTiming();
    }
    state.counters["clouds"] = benchmark::Counter(clouds, benchmark::Counter::kAvgIterations);
    state.counters["billboards"] = benchmark::Counter(billboards, benchmark::Counter::kAvgIterations);
    // The rasteriser's work, which the wall clock shows only as waiting.
    state.counters["workers_cpu_ms"] = workers.MillisecondsPer(static_cast<double>(state.iterations()));
}
BENCHMARK(CumulusCongestusDraw)->Unit(benchmark::kMillisecond);

// The sun at the given elevation to the north, in world axes.
Welkara::Vector3 SunAt(double elevationDegrees, const Welkara::Camera& camera)
{
    const double e = Welkara::DegreesToRadians(elevationDegrees);
    return Welkara::ToWorld(Welkara::Vector3(0.0, std::sin(e), -std::cos(e)), camera.GetBasis3x3());
}

void CumulusDeckRelight(benchmark::State& state)
{
    std::unique_ptr<JobPool> pool;
    Scene scene;
    if (!scene.Open(kWidth, kHeight)) {
        state.SkipWithError("no headless OpenGL sky");
        return;
    }
    if (state.range(0) != 0) {
        pool = std::make_unique<JobPool>(JobPool::WorkersForThisMachine());
        scene.atmosphere->SetJobRunner(pool.get());
    }
    scene.atmosphere->SetViewport(0, 0, kWidth, kHeight);
    Welkara::CloudLayer* deck =
        Welkara::CloudLayerFactory::Create(Welkara::CloudType::CumulusCongestus, scene.atmosphere.get());
    if (!deck) {
        state.SkipWithError("no cumulus deck");
        return;
    }
    deck->SetBaseAltitude(1200.0, true, nullptr);
    deck->SetThickness(1000.0);
    deck->SetBaseLength(50000.0);
    deck->SetBaseWidth(50000.0);
    deck->SetDensity(0.7);
    deck->SetGrowthAnimation(0.001, false, 0, 0);
    deck->alpha = 0.6;
    deck->fadeEdges = true;
    deck->SetWrapAroundCamera(true);
    // Under a Beaufort 5 wind, as the demo grows its decks: the clouds lean.
    Welkara::WindVolume wind;
    wind.SetMinAltitude(0.0);
    wind.SetMaxAltitude(100000.0);
    wind.SetWindSpeed(10.0);
    wind.SetDirection(180.0);
    scene.atmosphere->GetConditions()->AddWindVolume(wind);
    scene.atmosphere->GetConditions()->AddCloudLayer(deck);
    deck->SetRandomSeed(1);
    scene.NextFrame();
    if (!deck->SeedClouds(scene.atmosphere.get(), nullptr)) {
        state.SkipWithError("the deck did not seed");
        return;
    }
    // One frame drawn: the clouds in view have drawn their puffs, as in a
    // running view, and the others not.
    scene.Update();
    scene.Draw();

    Welkara::ThreadCameraStreamData* stream = scene.atmosphere->GetDefaultStream();
    Welkara::Camera* camera = stream->GetCamera();
    Welkara::Sky* sky = stream->GetSky();
    Welkara::Color light(1.0f, 0.8f, 0.6f, 1.0f);
    Welkara::Vector3 sun = SunAt(5.0, *camera);
    Welkara::CloudPass lighting;
    lighting.pass = Welkara::CloudPass::kLighting;
    lighting.light.direct = light;
    lighting.relightAll = true;
    lighting.sky = sky;
    lighting.camera = lighting.cullCamera = camera;
    lighting.stream = stream;
    lighting.lightDirection = sun;
    Welkara::CloudDeck::Of(deck)->Draw(lighting);

    // The sun between 5 and 11 degrees up, every frame.
    const auto& clouds = deck->GetStreamData(stream)->clouds;
    double relit = 0.0, cells = 0.0;
    bool high = false;
    for (auto _ : state) {
        high = !high;
        sun = SunAt(high ? 11.0 : 5.0, *camera);
        lighting.lightDirection = sun;
        Welkara::CloudDeck::Of(deck)->Draw(lighting);
        state.PauseTiming();
        for (Welkara::Cloud* cloud : clouds)
            if ((cloud->litLightDirection - sun).SquaredLength() == 0.0) {
                relit += 1.0;
                if (auto* cumulus = dynamic_cast<Welkara::CumulusCloud*>(cloud)) cells += cumulus->GetCellCount();
            }
        state.ResumeTiming();
    }
    state.counters["clouds"] = static_cast<double>(clouds.size());
    state.counters["clouds_relit"] = benchmark::Counter(relit, benchmark::Counter::kAvgIterations);
    state.counters["cells_relit"] = benchmark::Counter(cells, benchmark::Counter::kAvgIterations);
}
BENCHMARK(CumulusDeckRelight)->ArgName("pool")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
