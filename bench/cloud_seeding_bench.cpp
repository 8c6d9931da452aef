// Growing each of the demo tour's cloud decks, as the tour configures it, two
// storms of narrow sizes and the largest cumulus decks the setters accept, on
// the OpenGL back-end in a headless context: the seeding's processor time on
// the calling thread (the time reported: BeginGrowth, Grow and FinishGrowth,
// which is SeedClouds; finish_ms the part a host leaves on its drawing
// thread), the memory the process holds for the deck once it is grown
// (held_MB: anonymous resident memory, the heap's and the driver's buffers,
// against before the deck was made, the allocator's free memory given back)
// and at most while it grew (peak_MB, sampled every millisecond), the size of
// the deck's record (record_MB) and what stays once the deck is removed
// (left_MB, as the sky leaves it).
// Each repetition grows its deck in a fresh sky.
#include <Welkara/Atmosphere.h>
#include <Welkara/AtmosphericConditions.h>
#include <Welkara/CloudLayer.h>
#include <Welkara/CloudLayerFactory.h>
#include <Welkara/CloudType.h>
#include <Welkara/Extension/Configuration.h>
#include <Welkara/WindVolume.h>
#include <HalvanePlatform/GLContextEGL.h>

#include "ProcessorTime.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>
#include <thread>

namespace {

// A line of /proc/self/status in MB (its figures are kB).
double StatusMB(const char* key)
{
    std::ifstream status("/proc/self/status");
    const std::size_t length = std::strlen(key);
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, length, key) == 0) return std::stod(line.substr(length)) / 1024.0;
    return 0.0;
}

// Anonymous resident memory: what the process allocated and touched, not the
// code and files it maps, which the system may drop and read again.
double ResidentMB()
{
    return StatusMB("RssAnon:");
}

// The highest anonymous resident memory while it lives, looked at every
// millisecond from a thread of its own.
class PeakSampler {
public:
    PeakSampler()
        : thread_([this] {
              while (!stop_) {
                  peak_ = std::max(peak_.load(), ResidentMB());
                  std::this_thread::sleep_for(std::chrono::milliseconds(1));
              }
          })
    {
    }
    // Stops looking; the highest seen, in MB.
    double Stop()
    {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        return std::max(peak_.load(), ResidentMB());
    }
    ~PeakSampler() { Stop(); }

private:
    std::atomic<bool> stop_{false};
    std::atomic<double> peak_{0.0};
    std::thread thread_;
};

// Counts the bytes written through it.
struct ByteCount : std::streambuf {
    std::streamsize xsputn(const char*, std::streamsize n) override
    {
        count += n;
        return n;
    }
    int overflow(int c) override
    {
        ++count;
        return c;
    }
    long long count = 0;
};

// One deck: its type and what the tour sets (a square deck unless a width
// is given).
struct DeckSpec {
    int type;
    double base, thickness, size, density;
    bool wrap;
    double width = 0.0;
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
        // The tour's wind: it leans the cumulus clouds as they grow.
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
        deck->SetBaseWidth(spec.width > 0.0 ? spec.width : spec.size);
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
    PeakSampler sampler;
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
    const double peak = sampler.Stop();
    Welkara::AtmosphericConditions* conditions = scene.atmosphere->GetConditions();
    const int handle = conditions->AddCloudLayer(deck);
    malloc_trim(0);
    state.counters["held_MB"] = ResidentMB() - before;
    state.counters["peak_MB"] = peak - before;
    state.counters["finish_ms"] = 1000.0 * finish;
    ByteCount bytes;
    std::ostream record(&bytes);
    deck->Serialize(record, nullptr);
    state.counters["record_MB"] = static_cast<double>(bytes.count) / 1e6;
    conditions->RemoveCloudLayer(handle, nullptr, true, true);
    state.counters["left_MB"] = ResidentMB() - before;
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
// Storms of legal but narrow sizes: a voxel a quarter of the narrow side
// would grow millions of them.
const DeckSpec kNarrowCumulonimbus{Welkara::CloudType::Cumulonimbus, 1000, 2400, 4000, 1.0, false, 9.875};
const DeckSpec kSlimCumulonimbus{Welkara::CloudType::Cumulonimbus, 1000, 2400, 1168.75, 1.0, false, 5.0};
// The largest cumulus decks the setters accept: 200 x 200 x 20 km at density 2.
const DeckSpec kLargestMediocris{Welkara::CloudType::CumulusMediocris, 1500, 20000, 200000, 2.0, false};
const DeckSpec kLargestCongestus{Welkara::CloudType::CumulusCongestus, 1500, 20000, 200000, 2.0, false};
const DeckSpec kLargestTowering{Welkara::CloudType::ToweringCumulus, 1500, 20000, 200000, 2.0, false};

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
BENCHMARK_CAPTURE(GrowDeck, NarrowCumulonimbus, kNarrowCumulonimbus)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(GrowDeck, SlimCumulonimbus, kSlimCumulonimbus)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(GrowDeck, LargestMediocris, kLargestMediocris)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(GrowDeck, LargestCongestus, kLargestCongestus)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(GrowDeck, LargestTowering, kLargestTowering)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace

BENCHMARK_MAIN();
