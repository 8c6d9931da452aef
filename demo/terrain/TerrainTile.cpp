// Reading, shaping and refining a tile, and its heights and level of detail.
#include "TerrainTile.h"

#include "ContentKey.h"
#include "Frustum.h"
#include "TerrainMesh.h"

#include <HalvanePlatform/CRandom.h>
#include <HalvanePlatform/Path.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>

namespace {

// Load takes a tile from its file to the 513 x 513 grid that the mesh and the height queries use.
// It checks the header and the file's size, reads both grids, keys the raw bytes, then runs
// ShapeSeaFloor before RefineGrid, so that the refinement blends the shaped floor. Both steps
// rewrite heights_ in place, and RefineGrid also resets the grid's size, spacing and levels, on
// which LevelForBand depends. BuildVertexBuffer later calls ComputeCellHeights and sets the planes
// that GetPlaneHeight reads. SelectLOD leaves its choice in lod_ for the drawing.
constexpr long kHeaderBytes = 48;

// Closes the file on each of Load's returns; unique_ptr does not call it for a null pointer, so a
// failed open needs no case of its own.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

template <typename T>
T Field(const std::uint8_t* header, int offset)
{
    // The packed header puts its doubles at offsets 4 and 12, not multiples of 8, so they are
    // copied out rather than read through a cast pointer.
    T value;
    std::memcpy(&value, header + offset, sizeof(T)); // files and host are little-endian
    return value;
}

} // namespace

bool TerrainTile::Load(const std::string& path, std::string& error)
{
    std::unique_ptr<std::FILE, FileCloser> file(Platform::OpenFile(path, "rb"));
    if (!file) {
        error = "cannot be opened";
        return false;
    }
    std::uint8_t header[kHeaderBytes];
    if (std::fread(header, 1, kHeaderBytes, file.get()) != static_cast<std::size_t>(kHeaderBytes)) {
        error = "is shorter than a tile header";
        return false;
    }
    if (Field<std::int32_t>(header, 0) != 1) {
        error = "is not of version 1";
        return false;
    }
    const int extentX = Field<std::int32_t>(header, 20);
    const int extentZ = Field<std::int32_t>(header, 24);
    const int columns = Field<std::int32_t>(header, 28);
    const int rows = Field<std::int32_t>(header, 32);
    const int lowestLevel = Field<std::int32_t>(header, 40);
    const int levels = Field<std::int32_t>(header, 44);
    // The levels are tested first so that the shifts after them stay in range. With L levels
    // RefineGrid reads 2^L + 1 samples a side: 5 levels need 33, 9 need 513. An extent below 512
    // would make its spacing, extentX / 512, zero.
    if (levels < 0 || levels > kMaxFileLevels || columns < (1 << levels) + 1 || rows < (1 << levels) + 1 ||
        columns > kMaxFileSamples || rows > kMaxFileSamples || extentX < 512 || extentZ <= 0 ||
        lowestLevel > TerrainMesh::kTopLevel) {
        error = "has an impossible header (" + std::to_string(columns) + " x " + std::to_string(rows) + " samples, " +
                std::to_string(levels) + " levels from " + std::to_string(lowestLevel) + ", extent " +
                std::to_string(extentX) + " x " + std::to_string(extentZ) + ")";
        return false;
    }
    // The file must hold both grids before anything is allocated for them.
    const std::size_t samples = static_cast<std::size_t>(columns) * rows;
    std::fseek(file.get(), 0, SEEK_END);
    const long size = std::ftell(file.get());
    // Four floats a sample, one height and three for the normal: 33 x 33 samples need 17424 bytes
    // after the header. A longer file passes.
    if (size < 0 || static_cast<std::size_t>(size - kHeaderBytes) < samples * 4 * sizeof(float)) {
        error = "is shorter than its header says";
        return false;
    }
    heights_.resize(samples);
    normals_.resize(samples * 3);
    std::fseek(file.get(), kHeaderBytes, SEEK_SET);
    if (std::fread(heights_.data(), sizeof(float), samples, file.get()) != samples ||
        std::fread(normals_.data(), sizeof(float), samples * 3, file.get()) != samples * 3) {
        // With the normals empty, BuildVertexBuffer refuses the tile.
        heights_.clear();
        normals_.clear();
        error = "cannot be read";
        return false;
    }

    // Taken before the grids are rewritten: the refinement adds random rises, so a key of its
    // result would not stand for the file alone.
    ContentKey key;
    key.Add(header, sizeof header);
    key.Add(heights_.data(), heights_.size() * sizeof(float));
    key.Add(normals_.data(), normals_.size() * sizeof(float));
    fileKey_ = key.Value();
    easting_ = Field<double>(header, 4);
    northing_ = Field<double>(header, 12);
    extentX_ = extentX;
    extentZ_ = extentZ;
    columns_ = columns;
    rows_ = rows;
    spacing_ = Field<std::int32_t>(header, 36);
    lowestLevel_ = lowestLevel;
    levels_ = levels;

    sphere_[0] = static_cast<float>(extentX / 2 + easting_ - TerrainMesh::kEastingOrigin);
    sphere_[1] = 0.0f;
    sphere_[2] = static_cast<float>(-(extentZ / 2 + northing_ - TerrainMesh::kNorthingOrigin));
    // Half the diagonal of the tile's footprint: 5120 m by 5120 m gives about 3620 m.
    sphere_[3] = static_cast<float>(std::sqrt(static_cast<double>(extentX) * extentX + static_cast<double>(extentZ) * extentZ) / 2.0);

    ShapeSeaFloor();
    RefineGrid();
    hasWater_ = std::any_of(heights_.begin(), heights_.end(), [](float h) { return h < 0.0f; });
    return true;
}

void TerrainTile::ShapeSeaFloor()
{
    for (int c = 0; c < columns_; ++c) {
        // A column whose southern sample is exactly 0 gets no slope: whatever is not land drops to
        // the deepest at once, even north of land.
        if (heights_[c] == 0.0f) {
            for (int r = 0; r < rows_; ++r) {
                float& h = heights_[static_cast<std::size_t>(r) * columns_ + c];
                if (h <= 0.0f)
                    h = TerrainMesh::kLowestHeight;
            }
            continue;
        }
        // The floor falls from the last land sample towards the northern
        // edge. Water before any land (a column starting below 0) has no
        // shore to fall from and lies at the deepest.
        int distance = 0;
        int span = 0;
        for (int r = 0; r < rows_; ++r) {
            float& h = heights_[static_cast<std::size_t>(r) * columns_ + c];
            if (h > 0.0f) {
                distance = 0;
                span = rows_ - r;
            } else {
                // The square makes the floor gentle at the shore and steeper further out. In a
                // column of 5 rows with its last land in row 1, span is 4, and rows 2, 3 and 4 get
                // 0, 1/16 and 1/4 of the lowest height. A span of 0 means no land yet.
                const double fraction = span > 0 ? static_cast<double>(distance) / span : 1.0;
                h = static_cast<float>(TerrainMesh::kLowestHeight * fraction * fraction);
                ++distance;
            }
        }
    }
}

void TerrainTile::RefineGrid()
{
    constexpr int kSide = TerrainMesh::kSide;
    constexpr int kLast = TerrainMesh::kLast;
    std::vector<float> heights(static_cast<std::size_t>(kSide) * kSide, -1.0f);
    std::vector<float> normals(heights.size() * 3, 0.0f);
    auto index = [](int r, int c) { return static_cast<std::size_t>(r) * kSide + c; };

    const int samples = (1 << levels_) + 1;
    // The file's samples are spread over the full grid: 5 levels give 33 samples 16 vertices
    // apart, the last at 32 * 16 = 512. Samples beyond 2^L + 1 a side are not used.
    const int step = 1 << (TerrainTile::kMaxFileLevels - levels_);
    for (int r = 0; r < samples; ++r)
        for (int c = 0; c < samples; ++c) {
            const std::size_t from = static_cast<std::size_t>(r) * columns_ + c;
            const std::size_t to = index(r * step, c * step);
            heights[to] = heights_[from];
            std::copy_n(&normals_[from * 3], 3, &normals[to * 3]);
        }

    // The mean of the given vertices (height and normal) into `to`, plus a
    // random rise of up to 0.3 of their range when `rise`.
    auto blend = [&](std::size_t to, const std::size_t* from, int count, bool rise) {
        float sum = 0.0f, highest = -100000.0f, lowest = 100000.0f;
        float normal[3] = {0, 0, 0};
        for (int k = 0; k < count; ++k) {
            const float h = heights[from[k]];
            sum += h;
            highest = std::max(highest, h);
            lowest = std::min(lowest, h);
            for (int a = 0; a < 3; ++a)
                normal[a] += normals[from[k] * 3 + a];
        }
        float height = sum / count;
        // Corners of 10, 20, 30 and 40 have a mean of 25 and a range of 30, so the rise is at most
        // 9. Flat ground stays flat.
        if (rise)
            height += static_cast<float>(Platform::CRand()) / Platform::kCRandMax * (highest - lowest) * 0.3f;
        heights[to] = height;
        for (int a = 0; a < 3; ++a)
            normals[to * 3 + a] = normal[a] / count;
    };

    // Each pass halves the distance between known vertices until none is missing; a file with 9
    // levels starts at 1 and skips the loop. The next pass takes this one's edge means and centres
    // as its corners.
    for (int spacing = step; spacing >= 2; spacing /= 2) {
        const int h = spacing / 2;
        // Edges: plain means along the edge, so neighbouring tiles meet.
        for (int k = h; k < kLast; k += spacing) {
            for (int edge : {0, kLast}) {
                const std::size_t alongRow[2] = {index(edge, k - h), index(edge, k + h)};
                blend(index(edge, k), alongRow, 2, false);
                const std::size_t alongColumn[2] = {index(k - h, edge), index(k + h, edge)};
                blend(index(k, edge), alongColumn, 2, false);
            }
        }
        // Square step: the centres of the squares from their corners.
        for (int r = h; r < kLast; r += spacing)
            for (int c = h; c < kLast; c += spacing) {
                const std::size_t corners[4] = {
                    index(r - h, c - h), index(r - h, c + h), index(r + h, c - h), index(r + h, c + h)};
                blend(index(r, c), corners, 4, true);
            }
        // Diamond step: the interior vertices of this spacing still missing,
        // from their four neighbours along the axes.
        for (int r = h; r < kLast; r += h)
            for (int c = h; c < kLast; c += h) {
                if (((r / h) + (c / h)) % 2 == 0)
                    continue; // a square centre or a vertex of the coarser grid
                // Two of the four are older vertices and two are centres, so the square step must
                // come first. With h = 8, vertex (8, 16) takes (0, 16) and (16, 16) from the
                // coarser grid and (8, 8) and (8, 24) from the squares.
                const std::size_t sides[4] = {index(r - h, c), index(r + h, c), index(r, c - h), index(r, c + h)};
                blend(index(r, c), sides, 4, true);
            }
    }

    heights_ = std::move(heights);
    normals_ = std::move(normals);
    columns_ = rows_ = kSide;
    spacing_ = extentX_ / 512;
    // LevelForBand scales by this, so after refinement it no longer depends on the file's own
    // levels.
    levels_ = TerrainTile::kMaxFileLevels;
}

void TerrainTile::ComputeCellHeights()
{
    using namespace TerrainMesh;
    cellHeights_.assign(2 * kCells * kCells, 0.0f);
    for (int i = 0; i < kCells; ++i)
        for (int j = 0; j < kCells; ++j) {
            // The cell's vertices, its edges included; heights as the mesh clamps them.
            float low = std::numeric_limits<float>::max(), high = std::numeric_limits<float>::lowest();
            // Neighbouring cells share their edge vertices, 33 a side, so that a cell's range
            // covers its triangles right up to the border. Coarser levels draw a subset of these
            // vertices and stay within it.
            for (int r = i * kCellQuads; r <= (i + 1) * kCellQuads; ++r)
                for (int c = j * kCellQuads; c <= (j + 1) * kCellQuads; ++c) {
                    const float h = std::max(heights_[static_cast<std::size_t>(r) * kSide + c], kLowestHeight);
                    low = std::min(low, h);
                    high = std::max(high, h);
                }
            cellHeights_[2 * (i * kCells + j)] = low;
            cellHeights_[2 * (i * kCells + j) + 1] = high;
        }
}

bool TerrainTile::IsCulled(const WelkaraDemo::Frustum& frustum) const
{
    return frustum.IsSphereCulled(sphere_, sphere_[3]);
}

bool TerrainTile::Contains(double x, double z) const
{
    const double east = x - (easting_ - TerrainMesh::kEastingOrigin);
    const double north = -z - (northing_ - TerrainMesh::kNorthingOrigin);
    // The far edges are left out, so a point on the border of two adjoining tiles belongs to one
    // of them.
    return east >= 0.0 && east < extentX_ && north >= 0.0 && north < extentZ_;
}

float TerrainTile::GetHeight(double x, double z) const
{
    const double east = x - (easting_ - TerrainMesh::kEastingOrigin);
    const double north = -z - (northing_ - TerrainMesh::kNorthingOrigin);
    // 513 samples over the extent, not 512: the grid's last vertex is never hit.
    const double rowPosition = north / extentZ_ * rows_;
    const double columnPosition = east / extentX_ * columns_;
    // Negated so that a NaN fails it too and never becomes an index.
    if (!(rowPosition >= 0.0 && rowPosition < rows_ && columnPosition >= 0.0 && columnPosition < columns_))
        return 0.0f;
    return heights_[static_cast<std::size_t>(rowPosition) * columns_ + static_cast<std::size_t>(columnPosition)];
}

float TerrainTile::GetPlaneHeight(double x, double z) const
{
    const double east = x - (easting_ - TerrainMesh::kEastingOrigin);
    const double north = -z - (northing_ - TerrainMesh::kNorthingOrigin);
    const TerrainPlane& plane = planes_[east > north ? 0 : 1];
    // Solves the plane's equation for y. Before BuildVertexBuffer the default plane gives 0.
    return static_cast<float>(-(plane.a * x + plane.c * z + plane.d) / plane.b);
}

double TerrainTile::DistanceTo(const double position[3]) const
{
    return std::sqrt(position[1] * position[1] + (position[0] - sphere_[0]) * (position[0] - sphere_[0]) +
                     (position[2] - sphere_[2]) * (position[2] - sphere_[2]));
}

void TerrainTile::SelectLOD(const double position[3], double drawDistance)
{
    const double distance = DistanceTo(position);
    if (distance > drawDistance) {
        lod_ = 0;
        return;
    }
    lod_ = LevelForBand(static_cast<int>(std::floor(std::min(distance, 90000.0) / 10000.0)));
}

int TerrainTile::LevelForBand(int band) const
{
    // Truncated twice: at 65000 m, band 6, 3 / 9 of 9 levels is 3, and 2.7 becomes 2; band 0 gives
    // 8.1, so 8. The file's lowest level is applied last and wins over both. Band 9 gives 0, which
    // is not drawn, unless that lowest level raises it.
    int level = static_cast<int>(static_cast<int>((9 - band) / 9.0 * levels_) * 0.9);
    level = std::min(level, levels_);
    return std::max(level, lowestLevel_);
}
