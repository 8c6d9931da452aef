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
constexpr int kTopLevel = kLevelCount - 1;

// What a tile uploads: only the vertices its levels of detail reach. Up to
// level m (the top), that is every 2^(9 - m)-th vertex of the grid in both
// directions, a (2^m + 1)-square (row r, column c at index r (2^m + 1) + c),
// then the four skirts at the same stride, 2^m + 1 vertices each, in the order
// above. Top level 9 is the whole layout.
struct MeshLayout {
    int top = kTopLevel;

    constexpr std::uint32_t Side() const { return (1u << top) + 1; }
    // Grid vertices per mesh vertex along a row or column.
    constexpr std::uint32_t Stride() const { return 1u << (kTopLevel - top); }
    constexpr std::uint32_t GridVertices() const { return Side() * Side(); }
    constexpr std::uint32_t SouthSkirt() const { return GridVertices(); }
    constexpr std::uint32_t NorthSkirt() const { return SouthSkirt() + Side(); }
    constexpr std::uint32_t WestSkirt() const { return NorthSkirt() + Side(); }
    constexpr std::uint32_t EastSkirt() const { return WestSkirt() + Side(); }
    constexpr std::uint32_t VertexCount() const { return EastSkirt() + Side(); }
};

// World coordinates: x = easting - origin, z = -(northing - origin).
constexpr double kEastingOrigin = 369145.0;
constexpr double kNorthingOrigin = 5260515.0;

} // namespace TerrainMesh
