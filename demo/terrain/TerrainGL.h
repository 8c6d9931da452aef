#pragma once
// What every terrain tile draws with, made once with the view's OpenGL context
// current: the detail texture, one triangle strip per level of detail
// (indices into the shared mesh layout) and one texture-coordinate list. They
// live in buffer objects when the driver has them, else in memory.
#include <cstdint>
#include <string>
#include <vector>

struct TerrainStrip {
    unsigned buffer = 0;                 // element-array buffer, or 0
    std::vector<std::uint32_t> indices;  // when there is no buffer
    int count = 0;
};

struct TerrainSharedGL {
    bool ready = false;
    bool useBufferObjects = false;
    bool canTexture = false;             // GL_MAX_TEXTURE_SIZE of at least 512
    unsigned detailTexture = 0;
    TerrainStrip strips[10];
    unsigned texCoordBuffer = 0;         // array buffer, or 0
    std::vector<float> texCoords;        // when there is no buffer
};

// Checks the driver (multitexturing and compressed textures are required:
// without them the user is told and false comes back; buffer objects are
// optional) and makes the shared data; folder holds "terrain-olympic/"
// (empty: the current folder).
bool InitTerrainGL(const std::string& folder = "");
// Frees what InitTerrainGL made.
void ReleaseTerrainGL();
const TerrainSharedGL& TerrainShared();

// The strip of level k (0..9): 2^k quads per side, the grid row by row from
// the south, then the four skirts, joined by degenerate triangles; 2a(a + 6) +
// 16 indices with a = 2^k.
std::vector<std::uint32_t> BuildStripIndices(int level);
// Base (u, v) and detail (u, v) of every vertex of the mesh layout.
std::vector<float> BuildTerrainTexCoords();

// Fills a new buffer object of the target through a write-only mapping.
unsigned FillBufferObject(unsigned target, std::size_t bytes, unsigned usage, const void* data);
