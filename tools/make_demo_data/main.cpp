// Writes the demo's data files into one folder, the same every run: the 42
// terrain tiles with their colour textures and the detail texture under
// "terrain-olympic/tiles/", and the overlay pictures, the four models and
// their textures under "DemoResources/" (textures in "DemoResources/tex/").
#include "ButtonArt.h"
#include "CoastTerrain.h"
#include "DemoModels.h"
#include "ModelTextures.h"
#include "TerrainTextures.h"
#include "TerrainTiles.h"
#include "TileLayout.h"

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string TileName(const std::string& folder, int i, int j, const char* suffix)
{
    char name[32];
    std::snprintf(name, sizeof name, "%03d-%03d-%s", i, j, suffix);
    return folder + name;
}

// Every tile's height file and texture, the tiles shared out among threads
// (each tile's files depend on nothing but the tile).
bool WriteTerrain(const std::string& folder)
{
    const CoastTerrain terrain;
    std::vector<std::pair<int, int>> tiles;
    for (int i = TileLayout::kFirstColumn; i <= TileLayout::kLastColumn; ++i)
        for (int j = TileLayout::kFirstRow; j <= TileLayout::kLastRow; ++j)
            tiles.emplace_back(i, j);

    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    auto work = [&] {
        for (std::size_t k; (k = next++) < tiles.size() && !failed;) {
            const auto [i, j] = tiles[k];
            if (!WriteTerrainTile(TileName(folder, i, j, "lo.til"), terrain, i, j) ||
                !WriteTileTexture(TileName(folder, i, j, "512.dds"), terrain, i, j))
                failed = true;
        }
    };
    std::vector<std::thread> threads;
    const unsigned count = std::max(1u, std::thread::hardware_concurrency());
    for (unsigned t = 0; t < count; ++t)
        threads.emplace_back(work);
    for (std::thread& thread : threads)
        thread.join();
    return !failed && WriteDetailTexture(folder + "detail.dds");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_demo_data <output folder>\n");
        return 2;
    }
    const std::string root = std::string(argv[1]) + "/";
    const std::string tiles = root + "terrain-olympic/tiles/";
    const std::string resources = root + "DemoResources/";
    std::error_code error;
    for (const std::string& folder : {tiles, resources + "tex/"})
        if (!std::filesystem::create_directories(folder, error) && error) {
            std::fprintf(stderr, "make_demo_data: cannot create %s: %s\n", folder.c_str(), error.message().c_str());
            return 1;
        }

    // assimp's 3DS writer orders a file's objects by their nodes' addresses:
    // the models are written first, while the heap is still the same in every
    // run, so the files come out the same whatever the terrain threads did.
    const bool written = WriteDemoModels(resources) && WriteModelTextures(resources + "tex/") &&
                         WriteButtonArt(resources) && WriteTerrain(tiles);
    if (!written) {
        std::fprintf(stderr, "make_demo_data: cannot write into %s\n", root.c_str());
        return 1;
    }
    return 0;
}
