#pragma once
// The layout every terrain tile's mesh shares: a 513 x 513 grid (vertex
// row r, column c at index r * 513 + c; row 0 the southern edge) followed by
// four skirts of 513 vertices that hang 500 m below each edge to hide the
// cracks between neighbours drawn at different levels of detail.
#include <cstdint>

namespace TerrainMesh {

constexpr int kSide = 513;
constexpr int kLast = kSide - 1;
constexpr std::uint32_t kGridVertices = kSide * kSide; // 263169
constexpr std::uint32_t kSouthSkirt = kGridVertices;   // + column
constexpr std::uint32_t kNorthSkirt = kSouthSkirt + kSide;
constexpr std::uint32_t kWestSkirt = kNorthSkirt + kSide; // + row
constexpr std::uint32_t kEastSkirt = kWestSkirt + kSide;
constexpr std::uint32_t kVertexCount = kEastSkirt + kSide; // 265221
constexpr float kSkirtHeight = -500.0f;
constexpr float kLowestHeight = -1000.0f;

// Per vertex: position x, y, z and normal x, y, z as float32.
constexpr int kVertexFloats = 6;
// Per vertex: base u, v and detail u, v as float32.
constexpr int kTexCoordFloats = 4;
// The detail texture repeats this often across a tile.
constexpr float kDetailRepeat = 16.0f;

// Levels of detail 0 to 9: level k draws 2^k quads per side.
constexpr int kLevelCount = 10;

// World coordinates: x = easting - origin, z = -(northing - origin).
constexpr double kEastingOrigin = 369145.0;
constexpr double kNorthingOrigin = 5260515.0;

} // namespace TerrainMesh
