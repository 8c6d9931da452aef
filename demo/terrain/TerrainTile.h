#pragma once
// One square of the coast: a ".til" file's coarse height grid, its sea floor
// shaped below the shore and refined to the 513 x 513 mesh, drawn with one of
// the shared triangle strips chosen by distance, its own colour texture and
// the shared detail texture.
//
// The file (little-endian, packed): int32 version (1); float64 easting and
// northing of the south-west corner; int32 extent in x (east) and in z
// (north) in metres, columns, rows, spacing (replaced after refinement),
// lowest level of detail and L, the levels in the file (at most 9; the grid
// holds at least (2^L + 1) x (2^L + 1) samples); then rows x columns float32
// heights (row 0 the southern edge, column 0 the western) and as many (x, y,
// z) float32 normals in the same order.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace WelkaraDemo {
class Frustum;
}

struct TerrainPlane {
    double a = 0.0, b = 1.0, c = 0.0, d = 0.0; // a x + b y + c z + d = 0
};

class TerrainTile {
public:
    static constexpr int kMaxFileLevels = 9;
    static constexpr int kMaxFileSamples = 4097; // along a side

    TerrainTile() = default;
    TerrainTile(const TerrainTile&) = delete;
    TerrainTile& operator=(const TerrainTile&) = delete;
    virtual ~TerrainTile();

    // Reads, shapes and refines the file. False, with the reason, when it
    // cannot be opened, is not of version 1, is shorter than its header says
    // or has a header no tile can have; nothing is kept then.
    bool Load(const std::string& path, std::string& error);
    // The colour texture "terrain-olympic/tiles/%03d-%03d-512.dds" under
    // folder; false when the driver cannot take 512 x 512 textures (the tile
    // then draws untextured, as it does when the file cannot be read).
    bool LoadTexture(const std::string& folder, int i, int j);
    // The mesh of the levels the tile can be given (up to TopLevel(), see
    // TerrainMesh::MeshLayout) into a static buffer object (or memory) and
    // the two corner planes; the height grid is kept for the height map, the
    // normal grid freed (once built, the mesh is never built again).
    bool BuildVertexBuffer();
    // The highest level SelectLOD can give the tile: the nearest band's.
    int TopLevel() const { return LevelForBand(0); }

    // The level of detail for a camera at position p and the draw distance;
    // 0 means not drawn.
    void SelectLOD(const double position[3], double drawDistance);
    // From position to the centre of the tile's bounding sphere.
    double DistanceTo(const double position[3]) const;
    void SetLOD(int level) { lod_ = level; }
    int GetLOD() const { return lod_; }
    // With the camera's modelview current; with a frustum only the blocks
    // of the strip it may see (VisibleRanges).
    void Draw(const WelkaraDemo::Frustum* frustum = nullptr) const;
    // The parts of level's strip (of count indices) to draw for the frustum,
    // as (first index, count) runs: the blocks of up to 32 x 32 quads (a
    // band's columns by as many rows) whose boxes it may see, and the skirts.
    // Every run starts on a row pair (or the skirts' joining pair), so it
    // draws its triangles as the whole strip does. After BuildVertexBuffer.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> VisibleRanges(const WelkaraDemo::Frustum& frustum, int level,
                                                                      std::uint32_t count) const;
    // The water's level surface over the whole tile, textured as the mesh
    // is, when the tile has water and is drawn at its level: drawn after the
    // terrain while the sea is not, it hides the sea floor, which falls up to
    // 1000 m below the shore (steep where a column starts in water) for the
    // ocean's depths.
    void DrawWaterSurface() const;
    bool HasWater() const { return hasWater_; }

    bool IsCulled(const WelkaraDemo::Frustum& frustum) const;
    // The radius of the tile's bounding sphere, whose centre SelectLOD
    // measures the draw distance to.
    double Radius() const { return sphere_[3]; }
    bool Contains(double x, double z) const;
    // The refined height at the grid vertex under (x, z), no interpolation; 0
    // outside the tile.
    float GetHeight(double x, double z) const;
    // The height of the plane through the tile's corners on (x, z)'s side of
    // its diagonal.
    float GetPlaneHeight(double x, double z) const;

    double CornerEasting() const { return easting_; }
    double CornerNorthing() const { return northing_; }
    // Metres the tile covers east and north of its corner.
    int ExtentEast() const { return extentX_; }
    int ExtentNorth() const { return extentZ_; }
    // A key of the file's bytes as read (header, heights and normals): a
    // change to any of them changes it.
    std::uint64_t FileKey() const { return fileKey_; }
    int Columns() const { return columns_; }
    int Rows() const { return rows_; }
    int Spacing() const { return spacing_; }
    const std::vector<float>& Heights() const { return heights_; }

    // The refinement steps, on the file's grid as read (public for tests).
    void ShapeSeaFloor();
    void RefineGrid();

private:
    // The tile's texture (or the untextured material) on the base unit and
    // the detail texture on the detail unit (TerrainGL.h).
    void BindSurfaceTextures() const;

    // The level for a camera in the 10 km band (0 nearest, 9 farthest).
    int LevelForBand(int band) const;
    // The lowest and highest mesh height in each cell of kCellQuads x
    // kCellQuads grid quads, for the blocks' boxes.
    void ComputeCellHeights();

    static constexpr int kCellQuads = 32;
    static constexpr int kCells = 512 / kCellQuads; // along a side

    double easting_ = 0.0;
    double northing_ = 0.0;
    int extentX_ = 0;
    int extentZ_ = 0;
    int columns_ = 0;
    int rows_ = 0;
    int spacing_ = 0;
    int lowestLevel_ = 0;
    int levels_ = 0;
    std::uint64_t fileKey_ = 0;
    unsigned texture_ = 0;
    std::vector<float> heights_;
    std::vector<float> normals_;
    bool hasWater_ = false;
    int lod_ = -1;
    unsigned vertexBuffer_ = 0;
    std::vector<float> vertices_; // when there are no buffer objects
    TerrainPlane planes_[2];
    // Per cell (row from the south, column from the west): lowest, highest.
    std::vector<float> cellHeights_;
    float sphere_[4] = {0, 0, 0, 0};
};
