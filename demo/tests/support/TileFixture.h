#pragma once
// Terrain tile files made by the tests, in the tiles' own format.
#include <cstdint>
#include <string>
#include <vector>

struct TileFixture {
    std::int32_t version = 1;
    double easting = 369145.0 + 50000.0; // world x 50000
    double northing = 5260515.0 + 20000.0; // world z -20000
    std::int32_t extentX = 16384;
    std::int32_t extentZ = 16384;
    std::int32_t columns = 3;
    std::int32_t rows = 3;
    std::int32_t spacing = 8192;
    std::int32_t lowestLevel = 0;
    std::int32_t levels = 1;
    std::vector<float> heights;  // rows x columns; empty: 100 everywhere
    std::vector<float> normals;  // 3 per sample; empty: straight up

    // A square grid of (2^levels + 1)^2 samples at one height.
    static TileFixture Flat(int levels, float height);

    // The file's bytes; cutBytes leaves that many off the end.
    std::string Bytes(std::size_t cutBytes = 0) const;
    void Write(const std::string& path, std::size_t cutBytes = 0) const;
};
