#pragma once
// The demo's coast: the 7 x 6 grid of terrain tiles, drawn where the view
// frustum may see them, the ground under the interactive camera, and the
// terrain's height map for the ocean (1024 x 1024 float texture with its
// world-to-texture matrix), cached in "heightmap.dat" with the key of the
// tiles it was made from.
#include "TerrainTile.h"

#include <limits>
#include <memory>
#include <string>
#include <vector>

// No cloud deck over the camera.
constexpr double kNoCeiling = std::numeric_limits<double>::infinity();

class TerrainManager {
public:
    static constexpr int kHeightMapSize = 1024;
    // The map's floats, row 0 the northern edge, column 0 the western, as
    // the cache holds them after its header (HeightMapCache.h).
    static constexpr long kHeightMapBytes = kHeightMapSize * kHeightMapSize * 4;

    // folder holds "terrain-olympic/" and the cache (empty: the current
    // folder).
    explicit TerrainManager(std::string folder = "") : folder_(std::move(folder)) {}
    TerrainManager(const TerrainManager&) = delete;
    TerrainManager& operator=(const TerrainManager&) = delete;
    // Deletes the tiles (the height-map texture stays).
    virtual ~TerrainManager();

    // Tiles (i = 2..8, j = 0..5) "terrain-olympic/tiles/%03d-%03d-lo.til"
    // with their textures and vertices, the bounds of their south-west corners
    // and the height map. A tile that cannot be used is reported and left
    // out. Needs InitTerrainGL.
    void LoadTiles();

    // The visible tiles, each at its level of detail, with the camera's
    // modelview current; with waterSurface (while the sea is not drawn) the
    // water's level surface over the tiles that have water, and the level
    // ground around the tiles out past the far clip plane.
    void Draw(const double cameraPosition[3], double drawDistance, bool waterSurface);

    // Keeps the interactive camera over the ground (climbing at most 100 m
    // per call) and inside x 47000..130000, z -67000..-10000: 1500 m over it,
    // or less to stay 200 m under the ceiling (the base of the lowest cloud
    // deck), though never less than 100 m. It never lowers the camera: a
    // flight may climb through the clouds on purpose.
    void ClampCamera(double& x, double& y, double& z, double ceiling = kNoCeiling) const;

    // The height-map texture; its world-to-texture matrix (OpenGL's column
    // order) into matrix.
    unsigned GetHeightMap(double matrix[16]) const;
    // How far across the ground from a camera at the given height Draw
    // draws every tile, with that draw distance (0 without tiles).
    double DrawnWithin(double cameraHeight, double drawDistance) const;

    const std::vector<std::unique_ptr<TerrainTile>>& Tiles() const { return tiles_; }
    // The height-map samples, as built or read from the cache.
    const std::vector<float>& HeightMap() const { return heightMap_; }

    // The height of the highest ground the tiles hold (0 without tiles).
    double HighestGround() const { return highest_; }

    // Bounds of the tiles' south-west corners in world offsets.
    double MinEast() const { return minEast_; }
    double MaxEast() const { return maxEast_; }
    double MinNorth() const { return minNorth_; }
    double MaxNorth() const { return maxNorth_; }

private:
    void BuildHeightMap();
    void ComputeHeightMap();
    float GroundHeight(double x, double z) const;

    std::string folder_;
    std::vector<std::unique_ptr<TerrainTile>> tiles_;
    std::vector<float> heightMap_;
    unsigned heightMapTexture_ = 0;
    double heightMapMatrix_[16] = {};
    double minEast_ = 0.0, maxEast_ = 0.0, minNorth_ = 0.0, maxNorth_ = 0.0;
    double highest_ = 0.0;
    // The tiles' outer edges in world x and z (north is the lower z).
    double westX_ = 0.0, eastX_ = 0.0, northZ_ = 0.0, southZ_ = 0.0;
};

// Keeps (x, y, z) over a ground at groundHeight and under the ceiling as
// TerrainManager::ClampCamera does, and inside the interactive area.
void ClampCameraOverGround(double groundHeight, double& x, double& y, double& z, double ceiling = kNoCeiling);
