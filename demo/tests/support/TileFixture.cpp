/*
 * Serialises a terrain tile: a packed header, then all heights, then all normals, as raw values in
 * the host's byte order. Tests change fields or cut the end to make odd or broken files.
 */
#include "support/TileFixture.h"

#include <TestSupport/ScratchFolder.h>

#include <algorithm>

TileFixture TileFixture::Flat(int levels, float height)
{
    TileFixture tile;
    tile.levels = levels;
    // For levels = 3 this gives 9 samples a side and a spacing of 16384 / 8 = 2048.
    tile.columns = tile.rows = (1 << levels) + 1;
    tile.spacing = tile.extentX / (tile.columns - 1);
    tile.heights.assign(static_cast<std::size_t>(tile.columns) * tile.rows, height);
    return tile;
}

std::string TileFixture::Bytes(std::size_t cutBytes) const
{
    std::string bytes;
    auto put = [&](const void* data, std::size_t size) { bytes.append(static_cast<const char*>(data), size); };
    put(&version, 4);
    put(&easting, 8);
    put(&northing, 8);
    for (std::int32_t value : {extentX, extentZ, columns, rows, spacing, lowestLevel, levels})
        put(&value, 4);
    const std::size_t samples = static_cast<std::size_t>(columns) * rows;
    std::vector<float> h = heights.empty() ? std::vector<float>(samples, 100.0f) : heights;
    std::vector<float> n = normals;
    // One normal for each height actually written, even when a test gives a number of heights that
    // differs from columns x rows.
    if (n.empty())
        for (std::size_t i = 0; i < h.size(); ++i)
            n.insert(n.end(), {0.0f, 1.0f, 0.0f});
    put(h.data(), h.size() * sizeof(float));
    put(n.data(), n.size() * sizeof(float));
    // Cutting more than there is leaves an empty file instead of wrapping below zero.
    bytes.resize(bytes.size() - std::min(cutBytes, bytes.size()));
    return bytes;
}

void TileFixture::Write(const std::string& path, std::size_t cutBytes) const
{
    TestSupport::WriteFile(path, Bytes(cutBytes));
}
