/*
 * Builds a terrain tile's whole binary file in memory and writes it out in one go. Heights are
 * sampled once into a grid slightly larger than the tile; the stored heights and the normals both
 * come from that grid.
 */
#include "TerrainTiles.h"

#include "TileLayout.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

class Packer {
public:
    // The type argument sets how many bytes a field takes, so callers name it explicitly; changing
    // one shifts everything after it.
    template <typename T>
    void Put(T value)
    {
        std::uint8_t bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T)); // the build host is little-endian
        data.insert(data.end(), bytes, bytes + sizeof(T));
    }
    std::vector<std::uint8_t> data;
};

} // namespace

bool WriteTerrainTile(const std::string& path, const CoastTerrain& terrain, int i, int j)
{
    using namespace TileLayout;
    const double x0 = CornerX(i);
    const double north0 = CornerNorth(j);

    Packer file;
    file.Put<std::int32_t>(1);
    file.Put<double>(kEastingOrigin + x0);
    file.Put<double>(kNorthingOrigin + north0);
    file.Put<std::int32_t>(kExtent);
    file.Put<std::int32_t>(kExtent);
    file.Put<std::int32_t>(kSamples);
    file.Put<std::int32_t>(kSamples);
    file.Put<std::int32_t>(kSpacing);
    file.Put<std::int32_t>(kLowestLevel);
    file.Put<std::int32_t>(kLevels);

    // Heights with a margin of one sample, for the normals at the edges.
    constexpr int kGrid = kSamples + 2;
    std::vector<float> heights(static_cast<std::size_t>(kGrid) * kGrid);
    for (int r = 0; r < kGrid; ++r)
        for (int c = 0; c < kGrid; ++c)
            heights[r * kGrid + c] = terrain.Height(x0 + (c - 1) * kSpacing, -(north0 + (r - 1) * kSpacing));
    // Takes tile coordinates from -1 to kSamples, the margin included: at(-1, -1) is heights[0].
    auto at = [&](int r, int c) { return static_cast<double>(heights[(r + 1) * kGrid + c + 1]); };

    // Normals are collected apart because the file holds all heights before the first normal.
    std::vector<float> normals;
    normals.reserve(static_cast<std::size_t>(kSamples) * kSamples * 3);
    for (int r = 0; r < kSamples; ++r)
        for (int c = 0; c < kSamples; ++c) {
            file.Put<float>(static_cast<float>(at(r, c)));
            // The normal of the height field, y up, from central differences
            // (z runs southwards, rows northwards).
            const double dx = (at(r, c + 1) - at(r, c - 1)) / (2.0 * kSpacing);
            const double dz = (at(r - 1, c) - at(r + 1, c)) / (2.0 * kSpacing);
            // The 1.0 is the upward part, so the length is never zero. Ground rising eastwards 1 m
            // per metre has dx = 1 and the normal (-0.707, 0.707, 0).
            const double length = std::sqrt(dx * dx + 1.0 + dz * dz);
            normals.push_back(static_cast<float>(-dx / length));
            normals.push_back(static_cast<float>(1.0 / length));
            normals.push_back(static_cast<float>(-dz / length));
        }
    for (float value : normals)
        file.Put<float>(value);

    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out)
        return false;
    const bool written = std::fwrite(file.data.data(), 1, file.data.size(), out) == file.data.size();
    // fclose comes first so that the file is closed even after a short write; its result also
    // reports buffered data that could not be written.
    return std::fclose(out) == 0 && written;
}
