#pragma once
// What every terrain tile draws with, made with the view's OpenGL context
// current: the detail texture, and per mesh layout (see TerrainMesh.h; the
// tiles of a terrain usually share one) one triangle strip per level of
// detail and one texture-coordinate list. They live in buffer objects when
// the driver has them, else in memory.
#include <cstdint>
#include <string>
#include <vector>

struct TerrainStrip {
    unsigned buffer = 0;                 // element-array buffer, or 0
    std::vector<std::uint32_t> indices;  // when there is no buffer
    int count = 0;
};

// The strips of the levels up to the layout's top, and its coordinates.
struct TerrainLayoutGL {
    bool made = false;
    TerrainStrip strips[10];
    unsigned texCoordBuffer = 0;         // array buffer, or 0
    std::vector<float> texCoords;        // when there is no buffer
};

struct TerrainSharedGL {
    bool ready = false;
    bool useBufferObjects = false;
    bool canTexture = false;             // GL_MAX_TEXTURE_SIZE of at least 512
    unsigned detailTexture = 0;
    TerrainLayoutGL layouts[10];         // by top level, made when first asked for
};

// Checks the driver (multitexturing and compressed textures are required:
// without them the user is told and false comes back; buffer objects are
// optional) and makes the shared data; folder holds "terrain-olympic/"
// (empty: the current folder).
bool InitTerrainGL(const std::string& folder = "");
// Frees what InitTerrainGL made.
void ReleaseTerrainGL();
const TerrainSharedGL& TerrainShared();
// The strips and coordinates of the layout with that top level (0..9), made
// now if they were not; after InitTerrainGL.
const TerrainLayoutGL& TerrainLayout(int top);

// The material of a tile without its texture, and of the ground beyond the
// tiles: a muted green.
extern const float kUntexturedTerrain[4];

// The texture units the terrain draws with. The cloud shadow comes first, so
// that it takes away the sun's share of the light before the tile's texture
// and the detail colour it (TerrainShadow.h).
constexpr unsigned kShadowUnit = 0;
constexpr unsigned kBaseUnit = 1;
constexpr unsigned kDetailUnit = 2;

// The level ground (y = 0) around the rectangle x in [west, east], z in
// [north, south] (north < south), out past the far clip plane (100 km): four
// quads, clockwise seen from above, lit and fogged as the tiles are, in the
// untextured material. Where the far plane cuts it off, just under the
// horizon, a band standing on it 90 km around the eye, up to the eye's
// height, hides the sky box's underside. It leaves the base and detail units
// off and the material white, as the textured tiles leave it.
void DrawGroundBeyond(double west, double east, double north, double south, const double eye[3]);

// Quads across a band of a strip's grid (a level with fewer spans one band).
constexpr std::uint32_t kStripBandQuads = 32;

// The strip of level k (0..top) in the layout with that top level: 2^k quads
// per side, the grid row by row from the south in bands of columns from the
// west, then the four skirts, joined by degenerate triangles;
// 2a(a + 6) + 16 + 4a(b - 1) indices with a = 2^k and b bands.
std::vector<std::uint32_t> BuildStripIndices(int level, int top = 9);
// Where row pair k (k = b a + q: band b from the west, row q from the south)
// of level's strip begins, on an even index. Each but the first follows the
// degenerate pair that joins it to the one before; the grid's row pairs end
// two indices before StripRowPairStart(level, bands * a), where the skirts'
// joining pair begins. A draw from one row pair's start to two indices
// before another's draws the row pairs between them as the whole strip does.
std::uint32_t StripRowPairStart(int level, std::uint32_t rowPair);
// Base (u, v) and detail (u, v) of every vertex of that layout: those of the
// grid vertex each stands for.
std::vector<float> BuildTerrainTexCoords(int top = 9);

// Fills a new buffer object of the target through a write-only mapping.
unsigned FillBufferObject(unsigned target, std::size_t bytes, unsigned usage, const void* data);
