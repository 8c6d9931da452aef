// A tile's OpenGL side: its texture, its vertices and its drawing.
#include "Frustum.h"
#include "TerrainGL.h"
#include "TerrainMesh.h"
#include "TerrainShadow.h"
#include "TerrainTile.h"
#include "gl/CompressedTexture.h"
#include "gl/DemoGL.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <limits>

namespace {

// Turns a loaded tile's grids into vertices and draws them with strips and texture coordinates
// shared between tiles. BuildVertexBuffer runs once after Load; it leaves the vertices in a buffer
// object or in vertices_, and sets up the corner planes and the cell heights that VisibleRanges
// needs. Draw moves to the tile's corner, binds the textures and sends the strip for lod_, whole
// or as the runs VisibleRanges returns. The layout of TopLevel() ties these together: the
// vertices, texture coordinates and strips must come from the same one.
TerrainPlane PlaneThrough(const float* p1, const float* p2, const float* p3)
{
    const double ux = p2[0] - p1[0], uy = p2[1] - p1[1], uz = p2[2] - p1[2];
    const double vx = p3[0] - p1[0], vy = p3[1] - p1[1], vz = p3[2] - p1[2];
    TerrainPlane plane;
    // The cross product of the two sides. For (0, 0, 0), (10, 0, 0) and (0, 0, -10) it is (0, 100,
    // 0). b is not 0 as long as the points do not lie on one line seen from above, which
    // GetPlaneHeight's division needs.
    plane.a = uy * vz - uz * vy;
    plane.b = uz * vx - ux * vz;
    plane.c = ux * vy - uy * vx;
    plane.d = -(plane.a * p1[0] + plane.b * p1[1] + plane.c * p1[2]);
    return plane;
}

const GLfloat kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};

// Where an array starts: an offset into the bound buffer, or an address in
// memory (the offset as a number, never added to a null pointer).
const void* ArrayStart(GLuint buffer, const void* memory, std::size_t offset)
{
    if (buffer) return reinterpret_cast<const void*>(offset);
    return static_cast<const char*>(memory) + offset;
}

} // namespace

TerrainTile::~TerrainTile()
{
    // Both names stay 0 until something is made. Deleting them needs the OpenGL context current.
    if (vertexBuffer_)
        glDeleteBuffers(1, &vertexBuffer_);
    if (texture_)
        glDeleteTextures(1, &texture_);
}

bool TerrainTile::LoadTexture(const std::string& folder, int i, int j)
{
    if (!TerrainShared().canTexture)
        return false;
    char name[64];
    // Tile 3, 12 becomes "003-012-512.dds". The folder is put in front as it is, so it must end
    // with its separator.
    std::snprintf(name, sizeof name, "terrain-olympic/tiles/%03d-%03d-512.dds", i, j);
    texture_ = LoadCompressedTexture(folder + name, {false, true}, "its tile is drawn untextured");
    return texture_ != 0;
}

bool TerrainTile::BuildVertexBuffer()
{
    using namespace TerrainMesh;
    // A tile not loaded, or built already (its normals are gone).
    if (normals_.size() != static_cast<std::size_t>(kGridVertices) * 3)
        return false;
    // The mesh takes every stride-th sample of the grid, no finer than SelectLOD can ask for.
    // Positions are relative to the south-west corner, with north towards negative z: at spacing
    // 10 and stride 2, row 1, column 3 lies at x = 60, z = -20.
    const MeshLayout layout{TopLevel()};
    const std::uint32_t side = layout.Side();
    const std::uint32_t stride = layout.Stride();
    std::vector<float> vertices(static_cast<std::size_t>(layout.VertexCount()) * kVertexFloats);
    auto set = [&](std::uint32_t vertex, float x, float y, float z, const float* normal) {
        float* out = &vertices[static_cast<std::size_t>(vertex) * kVertexFloats];
        out[0] = x;
        out[1] = y;
        out[2] = z;
        std::copy_n(normal, 3, out + 3);
    };
    const float spacing = static_cast<float>(spacing_);
    const float up[3] = {0.0f, 1.0f, 0.0f};
    for (std::uint32_t r = 0; r < side; ++r)
        for (std::uint32_t c = 0; c < side; ++c) {
            const std::size_t k = static_cast<std::size_t>(r * stride) * kSide + c * stride;
            set(r * side + c, c * stride * spacing, std::max(heights_[k], kLowestHeight), -(r * stride * spacing),
                &normals_[k * 3]);
        }
    // Neighbouring tiles may be drawn at different levels, and their edges then do not match
    // vertex for vertex. The skirts, with the edges' own x and z at another height, cover the
    // gaps.
    for (std::uint32_t k = 0; k < side; ++k) {
        const float along = k * stride * spacing;
        set(layout.SouthSkirt() + k, along, kSkirtHeight, 0.0f, up);
        set(layout.NorthSkirt() + k, along, kSkirtHeight, -(kLast * spacing), up);
        set(layout.WestSkirt() + k, 0.0f, kSkirtHeight, -along, up);
        set(layout.EastSkirt() + k, kLast * spacing, kSkirtHeight, -along, up);
    }

    // The corner planes in world coordinates: 0 through the south-west,
    // south-east and north-west corners, 1 through the north-east, north-west
    // and south-east ones.
    const float offsetX = static_cast<float>(easting_ - kEastingOrigin);
    const float offsetZ = static_cast<float>(-(northing_ - kNorthingOrigin));
    auto corner = [&](std::uint32_t vertex, float* out) {
        const float* in = &vertices[static_cast<std::size_t>(vertex) * kVertexFloats];
        out[0] = in[0] + offsetX;
        out[1] = in[1];
        out[2] = in[2] + offsetZ;
    };
    // Rows run from the south, so with 257 vertices a side the corners are 0, 256, 65792 and
    // 66048.
    const std::uint32_t last = side - 1;
    float southWest[3], southEast[3], northWest[3], northEast[3];
    corner(0, southWest);
    corner(last, southEast);
    corner(last * side, northWest);
    corner(last * side + last, northEast);
    planes_[0] = PlaneThrough(southWest, southEast, northWest);
    planes_[1] = PlaneThrough(northEast, northWest, southEast);

    if (TerrainShared().useBufferObjects) {
        vertexBuffer_ = FillBufferObject(GL_ARRAY_BUFFER, vertices.size() * sizeof(float), GL_STATIC_DRAW, vertices.data());
        vertices_.clear();
    } else {
        // Kept, because without a buffer object the vertex pointers read this memory at every
        // draw.
        vertices_ = std::move(vertices);
    }
    // The normals live on in the vertices; only the heights are read again.
    std::vector<float>().swap(normals_);
    // Needs the full height grid, not the thinned vertices, as its cells are counted in grid
    // quads.
    ComputeCellHeights();
    return true;
}

std::vector<std::pair<std::uint32_t, std::uint32_t>> TerrainTile::VisibleRanges(const WelkaraDemo::Frustum& frustum,
    int level, std::uint32_t count) const
{
    using namespace TerrainMesh;
    const std::uint32_t a = 1u << level;
    const std::uint32_t band = std::min(a, kStripBandQuads);
    // At level 8 there are 256 quads a side, 8 bands of 32; a quad spans 2 grid quads, so a block
    // is 64 of them, or 2 cells. At level 5 and below one block covers the tile.
    const std::uint32_t bands = a / band;
    // A block is a band's columns by as many rows: cellsPerBlock cells a side.
    const int cellsPerBlock = static_cast<int>(band * (kLast / a)) / kCellQuads;
    const double blockSide = static_cast<double>(band) * (kLast / a) * spacing_;
    const double westX = easting_ - kEastingOrigin;
    const double southZ = -(northing_ - kNorthingOrigin);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> runs; // first, end
    // Blocks must come in strip order. An end leaves out the two indices that join it to the next
    // row pair; merging takes them back in, so a tile wholly in view becomes a single run.
    auto add = [&](std::uint32_t first, std::uint32_t end) {
        // A run that starts at the next row pair (or at the skirts' joining pair) continues the last.
        if (!runs.empty() && first <= runs.back().second + 2)
            runs.back().second = end;
        else
            runs.emplace_back(first, end);
    };
    for (std::uint32_t b = 0; b < bands; ++b)
        for (std::uint32_t q = 0; q < a; q += band) {
            const int row0 = static_cast<int>(q / band) * cellsPerBlock, column0 = static_cast<int>(b) * cellsPerBlock;
            double low = std::numeric_limits<double>::max(), high = std::numeric_limits<double>::lowest();
            for (int i = row0; i < row0 + cellsPerBlock; ++i)
                for (int j = column0; j < column0 + cellsPerBlock; ++j) {
                    low = std::min<double>(low, cellHeights_[2 * (i * kCells + j)]);
                    high = std::max<double>(high, cellHeights_[2 * (i * kCells + j) + 1]);
                }
            // North is towards negative z, so a block's northern side gives the lowest z.
            const double lowest[3] = {westX + b * blockSide, low, southZ - (q / band + 1) * blockSide};
            const double highest[3] = {westX + (b + 1) * blockSide, high, southZ - (q / band) * blockSide};
            if (frustum.IsBoxCulled(lowest, highest))
                continue;
            // The strip goes through one band's rows before the next band, so at level 8 band 1,
            // row 32 is row pair 288.
            const std::uint32_t k = b * a + q;
            add(StripRowPairStart(level, k), StripRowPairStart(level, k + band) - 2);
        }
    // The skirts are added untested, since the cells' heights do not cover them.
    add(StripRowPairStart(level, bands * a) - 2, count);
    for (auto& run : runs)
        run.second -= run.first;
    return runs;
}

void TerrainTile::BindSurfaceTextures() const
{
    const TerrainSharedGL& shared = TerrainShared();
    glActiveTexture(GL_TEXTURE0 + kDetailUnit);
    if (shared.detailTexture) {
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, shared.detailTexture);
    } else {
        glDisable(GL_TEXTURE_2D);
    }
    // The base unit comes last and stays active. Both units are set either way, since the tile
    // drawn before may have left them on or off.
    glActiveTexture(GL_TEXTURE0 + kBaseUnit);
    if (texture_) {
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, texture_);
    } else {
        glDisable(GL_TEXTURE_2D);
    }
    SetTerrainMaterial(texture_ ? kWhite : kUntexturedTerrain);
}

void TerrainTile::Draw(const WelkaraDemo::Frustum* frustum) const
{
    const TerrainSharedGL& shared = TerrainShared();
    glPushMatrix();
    glTranslated(easting_ - TerrainMesh::kEastingOrigin, 0.0, -(northing_ - TerrainMesh::kNorthingOrigin));
    // lod_ is -1 until a level is chosen and 0 beyond the draw distance.
    if (lod_ > 0 && shared.ready) {
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        // An array left enabled by another draw would be read through its old pointer.
        glDisableClientState(GL_COLOR_ARRAY);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        BindSurfaceTextures();

        // A pointer call remembers the buffer bound at that moment, so binding the texture
        // coordinates' buffer afterwards does not disturb these two. A vertex is 24 bytes, its
        // normal 12 bytes in.
        glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
        glVertexPointer(3, GL_FLOAT, 24, ArrayStart(vertexBuffer_, vertices_.data(), 0));
        glNormalPointer(GL_FLOAT, 24, ArrayStart(vertexBuffer_, vertices_.data(), 12));
        const int top = TopLevel();
        const TerrainLayoutGL& layout = TerrainLayout(top);
        glBindBuffer(GL_ARRAY_BUFFER, layout.texCoordBuffer);
        for (unsigned unit : {kDetailUnit, kBaseUnit}) {
            glClientActiveTexture(GL_TEXTURE0 + unit);
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            // Each vertex has two pairs in 16 bytes, the base coordinates first and the detail's
            // after them.
            const std::size_t offset = unit == kDetailUnit ? 8 : 0;
            glTexCoordPointer(2, GL_FLOAT, 16, ArrayStart(layout.texCoordBuffer, layout.texCoords.data(), offset));
        }
        // SetLOD takes any level, but the vertices go no finer than top.
        const int level = std::min(lod_, top);
        const TerrainStrip& strip = layout.strips[level];
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, strip.buffer);
        // llvmpipe shades every vertex a draw names on the drawing thread:
        // the blocks out of sight are left out.
        const std::uint32_t count = static_cast<std::uint32_t>(strip.count);
        const auto runs = frustum ? VisibleRanges(*frustum, level, count)
                                  : std::vector<std::pair<std::uint32_t, std::uint32_t>>{{0, count}};
        for (const auto& [first, length] : runs)
            glDrawElements(GL_TRIANGLE_STRIP, static_cast<GLsizei>(length), GL_UNSIGNED_INT,
                ArrayStart(strip.buffer, strip.indices.data(), first * sizeof(std::uint32_t)));
        // With a buffer still bound, later code passing memory addresses would have them taken as
        // offsets.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
    glPopMatrix();
}

void TerrainTile::DrawWaterSurface() const
{
    using namespace TerrainMesh;
    if (lod_ <= 0 || !hasWater_ || !TerrainShared().ready)
        return;
    glPushMatrix();
    glTranslated(easting_ - kEastingOrigin, 0.0, -(northing_ - kNorthingOrigin));
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    BindSurfaceTextures();
    // The grid's corners with their coordinates (base u = c / 513, v = 1 -
    // r / 513, the detail repeated), which run evenly across the grid, so one
    // quad maps the texture as the mesh does; clockwise seen from above.
    const float side = static_cast<float>(kLast * spacing_);
    // 512 / 513, about 0.998: the last vertex falls just short of the texture's far edge, as in
    // the mesh.
    const float last = static_cast<float>(kLast) / kSide;
    const float corners[4][4] = {{0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, -side, 0.0f, 1.0f - last},
                                 {side, -side, last, 1.0f - last}, {side, 0.0f, last, 1.0f}};
    glBegin(GL_QUADS);
    glNormal3f(0.0f, 1.0f, 0.0f);
    for (const float* corner : corners) {
        // The coordinates come before glVertex3f, which completes the vertex with the values
        // current at that time.
        glMultiTexCoord2f(GL_TEXTURE0 + kBaseUnit, corner[2], corner[3]);
        glMultiTexCoord2f(GL_TEXTURE0 + kDetailUnit, corner[2] * kDetailRepeat, corner[3] * kDetailRepeat);
        glVertex3f(corner[0], 0.0f, corner[1]);
    }
    glEnd();
    glPopMatrix();
}
