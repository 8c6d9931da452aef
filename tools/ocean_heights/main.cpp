// A minimal host of the ocean library: no renderer, no ocean facade. It
// creates an environment and the FFT water model, advances the sea over a
// few simulated seconds and prints the wave height and normal at some points.
// With --sea-states it prints the significant wave height against wind speed
// for the three spectra instead.
//
// Usage: ocean_heights [--sea-states] [ocean-resource-folder]
// Without an argument the folder staged in the build tree is used (found
// beside the executable, else the one recorded at build time).
#include "SeaStateTable.h"

#include <Marova/Configuration.h>
#include <Marova/Environment.h>
#include <Marova/ResourceLoader.h>
#include <HalvanePlatform/Path.h>

#include "environment/SeaFrameAt.h"
#include "water/FFTWaterModel.h"
#include "grid/ProjectedGrid.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

// The staged folder beside build/tools/ocean_heights is build/resources/ocean.
std::string FindResourceFolder(const char* given, char** argv)
{
    if (given) return given;
    std::string program = Platform::NormalizeSeparators(argv[0]);
    const std::size_t slash = program.rfind('/');
    const std::string folder = slash == std::string::npos ? "./" : program.substr(0, slash + 1);
    const std::string besideBuild = folder + "../resources/ocean";
    if (Platform::FileExists(besideBuild + "/Marova.config")) return besideBuild;
    return OCEAN_HEIGHTS_RESOURCE_DIR;
}

} // namespace

int main(int argc, char** argv)
{
    const bool seaStates = argc > 1 && std::strcmp(argv[1], "--sea-states") == 0;
    const int folderArgument = seaStates ? 2 : 1;
    const std::string resources = FindResourceFolder(argc > folderArgument ? argv[folderArgument] : nullptr, argv);
    std::printf("Ocean resources: %s\n", resources.c_str());

    auto* loader = new Marova::ResourceLoader(resources.c_str());
    auto* environment = new Marova::Environment();
    const Marova::EnvironmentError error =
        environment->Initialize(Marova::FLAT_YUP, Marova::NO_RENDERER, loader, nullptr, false);
    if (error != Marova::SUCCEEDED) {
        std::fprintf(stderr, "Environment::Initialize failed with code %d (is %s the ocean resource folder?)\n",
                     static_cast<int>(error), resources.c_str());
        delete environment;
        delete loader;
        return 1;
    }
    // Without a renderer only the CPU transform can serve; say so up front
    // rather than probing the GPU plug-ins.
    Marova::Configuration::Set("fft-force-cpu", "yes");
    if (seaStates) {
        OceanHeights::PrintSeaStateTable(environment);
        delete environment;
        delete loader;
        return 0;
    }

    // A fresh breeze (Beaufort 5) from the north-east and one long swell.
    environment->SimulateSeaState(5.0, 0.8, false);
    environment->AddSwell(150.0f, 1.5f, 0.3f, 0.0f, false);

    Marova::ProjectedGrid grid(false);
    auto* model = new Marova::FFTWaterModel(environment, Marova::JONSWAP, 0);
    Marova::WaterModelInitRecord record;
    record.grid = &grid;
    if (!grid.Initialize(environment, Marova::JONSWAP, 128, 128) || !model->Initialize(record, false)) {
        std::fprintf(stderr, "The water model failed to initialise.\n");
        delete model;
        delete environment;
        delete loader;
        return 1;
    }
    std::printf("FFT back-end: %s, %d x %d grid\n", model->GetFFTName(), model->GetDimensionX(),
                model->GetDimensionY());

    const Marova::Vector3 points[] = {{0.0, 0.0, 0.0}, {120.0, 0.0, -45.0}, {-300.0, 0.0, 410.0},
                                      {2500.0, 0.0, 2500.0}};
    const double step = 1.0 / 30.0;
    int failures = 0;
    for (int frame = 0; frame <= 5 * 30; ++frame) {
        const double time = frame * step;
        model->SetWaveDirection(0.8f);
        if (!model->Update(time, Marova::SeaFrameAt(*environment, nullptr))) ++failures;
        if (frame % 30 != 0) continue;
        std::printf("t = %4.1f s:", time);
        for (const Marova::Vector3& point : points) {
            Marova::Vector3 normal;
            const float height = model->GetHeight(point, &grid, normal, true, nullptr);
            std::printf("  (%6.0f, %6.0f) %+7.3f m", point.x, point.z, height);
        }
        std::printf("\n");
    }

    delete model;
    delete environment;
    delete loader;
    if (failures) {
        std::fprintf(stderr, "%d updates failed.\n", failures);
        return 1;
    }
    return 0;
}
