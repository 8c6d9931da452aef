// Growing each of the demo tour's cloud decks, as the tour configures it, on
// the OpenGL back-end in a headless context: the seeding's processor time on
// the calling thread (the time reported: BeginGrowth, Grow and FinishGrowth,
// which is SeedClouds; finish_ms the part a host leaves on its drawing
// thread), and the memory the process holds for the deck once it is grown
// (held_MB, resident memory against before the deck was made, the
// allocator's free memory given back) and at most while it grew (peak_MB).
// Each repetition grows its deck in a fresh sky.
#include <Welkara/Atmosphere.h>
#include <Welkara/AtmosphericConditions.h>
#include <Welkara/CloudLayer.h>
#include <Welkara/CloudLayerFactory.h>
#include <Welkara/CloudType.h>
#include <Welkara/Configuration.h>
#include <Welkara/LocalTime.h>
#include <Welkara/WindVolume.h>
#include <HalvanePlatform/GLContextEGL.h>

#include "ProcessorTime.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

namespace {

// Resident memory of the process, in MB.
double ResidentMB()
{
    long pages = 0, resident = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(statm);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The highest resident memory since the last ResetPeak, in MB.
double PeakMB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, 6, "VmHWM:") == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0.0;
}

void ResetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// One tour deck: its type and what the tour sets.
struct DeckSpec {
    int type;
    double base, thickness, size, density;
    bool wrap;
};

struct Scene {
    Platform::GLContextEGL context;
    std::unique_ptr<Welkara::Atmosphere> atmosphere;

    bool Make()
    {
        if (!context.Create(Platform::GLContextEGL::Profile::Compatibility) || !context.CreateFramebuffer(64, 64))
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
        Welkara::WindVolume wind;
        wind.SetMinAltitude(0.0);
        wind.SetMaxAltitude(20000.0);
        wind.SetWindSpeed(10.0);
        wind.SetDirection(180.0);
        atmosphere->GetConditions()->AddWindVolume(wind);
        return true;
    }

    Welkara::CloudLayer* MakeDeck(const DeckSpec& spec)
    {
        Welkara::CloudLayer* deck = Welkara::CloudLayerFactory::Create(spec.type, atmosphere.get());
        if (!deck) return nullptr;
        deck->SetBaseAltitude(spec.base, true, nullptr);
        deck->SetThickness(spec.thickness);
        deck->SetBaseLength(spec.size);
        deck->SetBaseWidth(spec.size);
        deck->SetDensity(spec.density);
        deck->SetWrapAroundCamera(spec.wrap);
        deck->SetLayerPosition(60324.0, -17649.0, nullptr);
        return deck;
    }
};

void GrowDeck(benchmark::State& state, const DeckSpec& spec)
{
    Scene scene;
    if (!scene.Make()) {
        state.SkipWithError("no headless OpenGL sky");
        return;
    }
    malloc_trim(0);
    const double before = ResidentMB();
    ResetPeak();
    Welkara::CloudLayer* deck = nullptr;
    double finish = 0.0;
    for (auto _ : state) {
        const double start = ThreadSeconds();
        deck = scene.MakeDeck(spec);
        if (!deck || !deck->BeginGrowth(scene.atmosphere.get(), nullptr)) {
            state.SkipWithError("the deck did not grow");
            return;
        }
        deck->Grow();
        const double grown = ThreadSeconds();
        if (!deck->FinishGrowth()) {
            state.SkipWithError("the deck did not finish");
            return;
        }
        const double end = ThreadSeconds();
        finish = end - grown;
        state.SetIterationTime(end - start);
    }
    const double peak = PeakMB();
    scene.atmosphere->GetConditions()->AddCloudLayer(deck);
    malloc_trim(0);
    state.counters["held_MB"] = ResidentMB() - before;
    state.counters["peak_MB"] = peak - before;
    state.counters["finish_ms"] = 1000.0 * finish;
}

// The tour's decks (demo/scene/TourScene.cpp), and the interactive scene's
// cumulus deck.
const DeckSpec kStratocumulus{Welkara::CloudType::Stratocumulus, 2200, 5000, 50000, 0.7, true};
const DeckSpec kCongestus{Welkara::CloudType::CumulusCongestus, 1200, 1000, 50000, 0.7, true};
const DeckSpec kInteractiveCongestus{Welkara::CloudType::CumulusCongestus, 1500, 100, 80000, 0.2, true};
const DeckSpec kCumulonimbus{Welkara::CloudType::Cumulonimbus, 1000, 10000, 10000, 1.0, false};
const DeckSpec kParticleStratocumulus{Welkara::CloudType::StratocumulusParticle, 1800, 3000, 100000, 1.0, true};
const DeckSpec kStratus{Welkara::CloudType::Stratus, 4000, 1000, 100000, 1.0, true};
const DeckSpec kCirrus{Welkara::CloudType::Cirrus, 8000, 500, 100000, 0.5, true};

BENCHMARK_CAPTURE(GrowDeck, Stratocumulus, kStratocumulus)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(GrowDeck, CumulusCongestus, kCongestus)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(GrowDeck, InteractiveCumulusCongestus, kInteractiveCongestus)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(GrowDeck, Cumulonimbus, kCumulonimbus)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(GrowDeck, ParticleStratocumulus, kParticleStratocumulus)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(GrowDeck, Stratus, kStratus)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(GrowDeck, Cirrus, kCirrus)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
