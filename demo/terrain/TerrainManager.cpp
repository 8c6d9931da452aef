#include "TerrainManager.h"

#include "Frustum.h"
#include "HeightMapCache.h"
#include "TerrainGL.h"
#include "TerrainMesh.h"
#include "TerrainShadow.h"
#include "gl/DemoGL.h"

#include <HalvanePlatform/DebugOutput.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <utility>

namespace {

constexpr double kCameraClearance = 1500.0;
constexpr double kCameraClimbPerFrame = 100.0;
// The clearance gives way to keep the camera this far under the ceiling, but
// never below the least clearance: where the hills reach the clouds, so does
// the camera.
constexpr double kCeilingHeadroom = 200.0;
constexpr double kLeastClearance = 100.0;

} // namespace

TerrainManager::~TerrainManager() = default;

void TerrainManager::LoadTiles()
{
    double minEasting = 10000000.0, maxEasting = 0.0, minNorthing = 10000000.0, maxNorthing = 0.0;
    double farEasting = 0.0, farNorthing = 0.0;
    for (int i = 2; i <= 8; ++i)
        for (int j = 0; j <= 5; ++j) {
            char name[64];
            std::snprintf(name, sizeof name, "terrain-olympic/tiles/%03d-%03d-lo.til", i, j);
            auto tile = std::make_unique<TerrainTile>();
            std::string error;
            if (!tile->Load(folder_ + name, error)) {
                Platform::DebugOutput("Terrain tile " + folder_ + name + " " + error + "; it is left out\n");
                continue;
            }
            tile->LoadTexture(folder_, i, j);
            tile->SetLOD(0);
            tile->BuildVertexBuffer();
            minEasting = std::min(minEasting, tile->CornerEasting());
            maxEasting = std::max(maxEasting, tile->CornerEasting());
            minNorthing = std::min(minNorthing, tile->CornerNorthing());
            maxNorthing = std::max(maxNorthing, tile->CornerNorthing());
            farEasting = std::max(farEasting, tile->CornerEasting() + tile->ExtentEast());
            farNorthing = std::max(farNorthing, tile->CornerNorthing() + tile->ExtentNorth());
            const std::vector<float>& heights = tile->Heights();
            if (!heights.empty())
                highest_ = std::max<double>(highest_, *std::max_element(heights.begin(), heights.end()));
            tiles_.push_back(std::move(tile));
        }
    minEast_ = minEasting - TerrainMesh::kEastingOrigin;
    maxEast_ = maxEasting - TerrainMesh::kEastingOrigin;
    minNorth_ = minNorthing - TerrainMesh::kNorthingOrigin;
    maxNorth_ = maxNorthing - TerrainMesh::kNorthingOrigin;
    westX_ = minEast_;
    eastX_ = farEasting - TerrainMesh::kEastingOrigin;
    northZ_ = -(farNorthing - TerrainMesh::kNorthingOrigin);
    southZ_ = -minNorth_;
    BuildHeightMap();
}

float TerrainManager::GroundHeight(double x, double z) const
{
    for (const auto& tile : tiles_)
        if (tile->Contains(x, z))
            return tile->GetHeight(x, z);
    return 0.0f;
}

void TerrainManager::ComputeHeightMap()
{
    const float eastStep = static_cast<float>(maxEast_ - minEast_) / kHeightMapSize;
    const float northStep = static_cast<float>(maxNorth_ - minNorth_) / kHeightMapSize;
    for (int i = 0; i < kHeightMapSize; ++i)
        for (int j = 0; j < kHeightMapSize; ++j) {
            const float x = static_cast<float>(minEast_) + j * eastStep;
            const float z = static_cast<float>(-maxNorth_) + i * northStep;
            heightMap_[static_cast<std::size_t>(i) * kHeightMapSize + j] = GroundHeight(x, z);
        }
}

void TerrainManager::BuildHeightMap()
{
    heightMap_.assign(static_cast<std::size_t>(kHeightMapSize) * kHeightMapSize, 0.0f);
    const std::string cache = folder_ + "heightmap.dat";
    const std::uint64_t key = HeightMapCache::KeyOf(tiles_);
    std::string why;
    if (!HeightMapCache::Read(cache, key, heightMap_, why)) {
        if (!why.empty())
            Platform::DebugOutput("Halvane: the height map cache " + cache + " " + why + "; it is made again\n");
        ComputeHeightMap();
        if (!HeightMapCache::Write(cache, key, heightMap_, why))
            Platform::DebugOutput("Halvane: the height map cache " + cache + " cannot be saved (" + why +
                "); the map is computed again at every start\n");
    }

    glEnable(GL_TEXTURE_2D);
    glGenTextures(1, &heightMapTexture_);
    glBindTexture(GL_TEXTURE_2D, heightMapTexture_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE32F_ARB, kHeightMapSize, kHeightMapSize, 0, GL_LUMINANCE, GL_FLOAT,
        heightMap_.data());

    // World to texture: s = (x - minimum east) / width, t = (z + maximum
    // north) / depth (t = 0 along the map's northern row 0), r from the
    // height as the top-down orthographic view above the map gives it.
    const float hx = static_cast<float>(maxEast_ - minEast_) / 2.0f;
    const float hz = static_cast<float>(maxNorth_ - minNorth_) / 2.0f;
    const double m[16] = {
        1.0 / (2.0 * hx), 0.0, 0.0, 0.0,
        0.0, 0.0, -0.5, 0.0,
        0.0, 1.0 / (2.0 * hz), 0.0, 0.0,
        -minEast_ / (2.0 * hx), maxNorth_ / (2.0 * hz), 5000.5, 1.0};
    std::copy(m, m + 16, heightMapMatrix_);
}

double TerrainManager::DrawnWithin(double cameraHeight, double drawDistance) const
{
    // A tile is drawn while its centre lies within the draw distance of the
    // camera, and its ground lies within its radius of the centre.
    double radius = 0.0;
    for (const auto& tile : tiles_)
        radius = std::max(radius, tile->Radius());
    if (tiles_.empty()) return 0.0;
    const double across = std::sqrt(std::max(drawDistance * drawDistance - cameraHeight * cameraHeight, 0.0));
    return std::max(across - radius, 0.0);
}

void TerrainManager::Draw(const double cameraPosition[3], double drawDistance, bool waterSurface)
{
    std::unique_ptr<WelkaraDemo::FrustumOpenGL> frustum(WelkaraDemo::FrustumOpenGL::Create());
    frustum->Update();
    ForgetTerrainMaterial();
    // The shadow's unit stays off unless a cloud shadow is laid on the ground.
    if (!TerrainShadowBegun()) {
        glActiveTexture(GL_TEXTURE0 + kShadowUnit);
        glDisable(GL_TEXTURE_2D);
    }
    // Nearest first: the depth test then spares the shading of what nearer
    // land hides.
    std::vector<std::pair<double, const TerrainTile*>> drawn;
    for (const auto& tile : tiles_) {
        if (tile->IsCulled(*frustum))
            continue;
        tile->SelectLOD(cameraPosition, drawDistance);
        drawn.emplace_back(tile->DistanceTo(cameraPosition), tile.get());
    }
    std::stable_sort(drawn.begin(), drawn.end(),
        [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [distance, tile] : drawn)
        tile->Draw(frustum.get());
    // After all the terrain: the depth test keeps the land above the water.
    // Beyond the tiles the level ground runs on to the horizon: a view out
    // past the tiles' edge saw the land end in a dark band under the
    // horizon, the sky box's black underside.
    if (waterSurface) {
        for (const auto& [distance, tile] : drawn)
            tile->DrawWaterSurface();
        if (!tiles_.empty())
            DrawGroundBeyond(westX_, eastX_, northZ_, southZ_, cameraPosition);
    }
    // Leave the arrays and the units as the rest of the frame expects them.
    for (unsigned unit : {kDetailUnit, kBaseUnit}) {
        glClientActiveTexture(GL_TEXTURE0 + unit);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glActiveTexture(GL_TEXTURE0 + unit);
        glDisable(GL_TEXTURE_2D);
    }
    glClientActiveTexture(GL_TEXTURE0);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glActiveTexture(GL_TEXTURE0);
}

void ClampCameraOverGround(double groundHeight, double& x, double& y, double& z, double ceiling)
{
    const double room = ceiling - kCeilingHeadroom - groundHeight;
    const double lowest = groundHeight + std::clamp(room, kLeastClearance, kCameraClearance);
    if (y < lowest)
        y += std::min(lowest - y, kCameraClimbPerFrame);
    x = std::clamp(x, 47000.0, 130000.0);
    z = std::clamp(z, -67000.0, -10000.0);
}

void TerrainManager::ClampCamera(double& x, double& y, double& z, double ceiling) const
{
    double ground = 0.0;
    for (const auto& tile : tiles_)
        if (tile->Contains(x, z)) {
            ground = tile->GetPlaneHeight(x, z);
            break;
        }
    ClampCameraOverGround(ground, x, y, z, ceiling);
}

unsigned TerrainManager::GetHeightMap(double matrix[16]) const
{
    std::copy(heightMapMatrix_, heightMapMatrix_ + 16, matrix);
    return heightMapTexture_;
}
