// A host program built against the installed packages: both umbrella headers
// compile together, and both libraries link and answer. The ocean runs its
// no-renderer road end to end: environment, ocean, simulation, heights.
//
// Usage: package_consumer <ocean-resource-folder>
#include <Marova/Marova.h>
#include <Welkara/Welkara.h>

#include <cmath>
#include <cstdio>

namespace {

bool OceanAnswers(const char* resources)
{
    Marova::ResourceLoader loader(resources);
    Marova::Environment environment;
    if (environment.Initialize(Marova::FLAT_YUP, Marova::NO_RENDERER, &loader, nullptr, false) !=
        Marova::SUCCEEDED) {
        std::printf("environment failed to initialise from %s\n", resources);
        return false;
    }
    Marova::Configuration::Set("fft-force-cpu", "yes");
    environment.SimulateSeaState(4.0, 0.0, false);

    Marova::Ocean* ocean = Marova::Ocean::Create(&environment, Marova::JONSWAP, true, false, 0);
    if (!ocean) {
        std::printf("ocean failed to initialise\n");
        return false;
    }
    // Heights along a line of points must vary once the sea has waves.
    float lowest = 1e9f, highest = -1e9f;
    bool allHit = true;
    ocean->UpdateSimulation(2.0, nullptr);
    for (int i = 0; i < 16; ++i) {
        const Marova::Vector3 origin(i * 7.0, 100.0, i * 3.0);
        const Marova::Vector3 down(0.0, -1.0, 0.0);
        float height = 0.0f;
        Marova::Vector3 normal;
        allHit = allHit && ocean->GetHeight(origin, down, height, normal, false, true, true, true, nullptr,
                                            false, nullptr);
        lowest = std::fmin(lowest, height);
        highest = std::fmax(highest, height);
    }
    delete ocean;
    std::printf("ocean heights from %.3f to %.3f m\n", lowest, highest);
    return allHit && highest - lowest > 0.01f && highest < 50.0f && lowest > -50.0f;
}

bool SkyAnswers()
{
    Welkara::Configuration::Set("consumer-check", "2.5");
    double value = 0.0;
    Welkara::Configuration::GetDouble("consumer-check", value);

    Welkara::Vector3 v(3.0, 0.0, 4.0);
    v.Normalize();
    return value == 2.5 && std::fabs(v.z - 0.8) < 1e-12;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::printf("usage: package_consumer <ocean-resource-folder>\n");
        return 2;
    }
    const bool ok = OceanAnswers(argv[1]) && SkyAnswers();
    std::printf("package consumer: %s\n", ok ? "ok" : "FAILED");
    return ok ? 0 : 1;
}
