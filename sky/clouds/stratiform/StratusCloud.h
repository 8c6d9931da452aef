#pragma once
// The one cloud of a stratus deck: a slab of the deck's length, width and
// thickness drawn as a top and a bottom surface of a regular grid with the
// stratiform program ("Shaders/Stratiform.cg"). The grid is cut into nine
// tiles: a centre whose coverage texture repeats across the deck, four edge
// strips and four corners whose textures fade the coverage out toward the
// border. A deck wrapping around the camera has the centre tile alone, with
// the unfaded texture, and follows the camera snapped to the texture's
// repeat. The coverage textures are made from the grey image "stratus.tga";
// a 2048 x 2 float texture carries the program's colour tables. The slab
// also answers how much stratus fog lies at a point.
#include <Welkara/Extension/Cloud.h>
#include <Welkara/WelkaraAllocator.h>

namespace Welkara {

class BillboardRenderingParameters;
class CloudLayerTcsUserData;
class IndexBuffer;
class Renderer;
class ShaderConstantWriter;
class VertexBuffer;

class StratusCloud : public Cloud {
public:
    // Tile order: 0 centre; 1 low-x edge; 2 high-x edge; 3 low-z edge;
    // 4 high-z edge; 5 low x, low z; 6 low x, high z; 7 high x, low z;
    // 8 high x, high z. Low z is the grid's first rows (texture v near 0).
    static constexpr int kTileCount = 9;
    static constexpr int kColorTextureWidth = 2048;
    static constexpr int kColorTextureHeight = 2;
    // Grid points a side at most, whatever the deck's length: 100 MB of
    // vertices, twenty times the 50 points of a 200 km deck at the default
    // density; a longer deck gets a coarser grid rather than gigabytes.
    static constexpr int kMaxGridDimension = 1024;

    StratusCloud(CloudDeck* layer, double randomValue);
    ~StratusCloud() override;

    Vector3* GetSortPosition(Vector3* out, Camera* camera, ThreadCameraStreamData* stream) override;
    void Draw(const FrameContext* context, Camera* camera, Camera* camera2, BillboardMatrixSource* matrixSource,
              ViewPositionSource* viewSource, bool passFlag, ThreadCameraStreamData* stream) override;
    // Over a wrapping deck (or with "stratus-force-planar-sort") the nearer
    // of the base and top planes, 0 from inside; otherwise by the sort
    // position.
    double GetDistance(const Vector3* eye, const Vector3* towardPoint, const Matrix4* modelview, bool rightHanded,
                       bool byScreenDepth, Camera* camera, ThreadCameraStreamData* stream) override;
    bool IsCulled(Camera*, ThreadCameraStreamData*) override { return false; }
    // Keeps the light; pass 1 queues the slab unless the renderer's fog is
    // denser than "stratus-fog-render-cutoff".
    bool UpdateForPass(int pass, const Vector3* lightPosition, const Vector3* lightDirection,
                       const Color* lightColor, bool forceRelight, Sky* sky, bool passFlag, Camera* camera,
                       ThreadCameraStreamData* stream) override;
    void GetSize(double* sizeX, double* sizeZ, double* sizeY) const override;

    // Whether a slab of these sides has an area to lay: each finite and
    // above 0 even halved in the vertices' floats (a side of 0 or 4.9e-324
    // has none).
    static bool HasArea(double length, double width);
    // Builds the textures, tiles and strips. A slab too short for two grid
    // points a side gets none; a missing "stratus.tga" leaves every tile
    // without a texture, and a buffer that cannot be made leaves its tile
    // out: the slab then draws nothing there.
    void CreateGeometry(double length, double width, double thickness, double density, ThreadCameraStreamData* stream);
    // 0..1: stratus fog at a world point. 1 inside a slab of full coverage,
    // falling over the scud thickness above and below it (through the
    // coverage texture with "stratus-handle-broken-visibility").
    float GetFogFactorAt(const Vector3& worldPoint, ThreadCameraStreamData* stream);

    // The steps of CreateGeometry.
    void GenerateCoverageTextures(double coverageAmount, double a, double b, ThreadCameraStreamData* stream);
    void GenerateColorTexture(ThreadCameraStreamData* stream);
    // Vertices of columns c0..c1-1 and rows r0..r1-1 of the grid, bottom
    // surface first; null for an empty tile.
    VertexBuffer* BuildTile(int c0, int c1, int r0, int r1, float uFirst, float uLast, float vFirst, float vLast);
    // One strip over the rows of a tile's top or bottom surface; null for an
    // empty one.
    IndexBuffer* BuildTileIndices(int columns, int rows, bool top);

    void* tileTextures[kTileCount] = {};
    VertexBuffer* tileVertexBuffers[kTileCount] = {};
    IndexBuffer* topIndexBuffers[kTileCount] = {};
    IndexBuffer* bottomIndexBuffers[kTileCount] = {};
    void* colorTexture = nullptr;
    float stepX = 0.0f, stepZ = 0.0f;
    float halfLength = 0.0f, halfWidth = 0.0f;
    float fadeFalloff = 5.0f;
    WkVector<unsigned char> coverageCopies[kTileCount];
    int textureWidth = 0, textureHeight = 0;
    int gridDimension = 50;
    int edgeCellsX = 0, edgeCellsZ = 0;
    double slabLength = 0.0, slabWidth = 0.0, slabThickness = 0.0;
    double cellX = 0.0, cellZ = 0.0;
    double coverage = 0.0;
    double bulgeExponent = 0.6;
    double skyColorScale[3] = {1.0, 1.0, 1.0};
    double groundColorScale[3] = {1.0, 1.0, 1.0};
    float deckLightScale = 1.0f;
    Vector3 lightDirection;
    double sunColor[3] = {0.0, 0.0, 0.0};
    double fogRenderCutoff = 0.005;
    bool handleBrokenVisibility = false;
    ThreadCameraStreamData* stream = nullptr;

private:
    // What one draw sees of the slab (defined with Draw).
    struct SlabView;
    // Everything CreateGeometry made, released.
    void ReleaseGeometry();
    // The steps of Draw: which surfaces the eye sees (false: none), the
    // renderer's state for them (true when the fog was off before), the
    // program's light, the slab placed in the view, its shape, and one
    // surface's tiles.
    bool SeeSlab(Camera* camera, ViewPositionSource* viewSource, CloudLayerTcsUserData* data,
                 ThreadCameraStreamData* stream, SlabView* view) const;
    bool SetSlabState(Renderer* renderer, BillboardRenderingParameters* billboards, const SlabView& view) const;
    void SetSlabLight(const ShaderConstantWriter& constants, const FrameContext* context, Camera* camera,
                      BillboardRenderingParameters* billboards, const Color& ambient, const SlabView& view) const;
    void PlaceSlab(Camera* camera, Camera* camera2, CloudLayerTcsUserData* data, const SlabView& view,
                   Camera* placed, Vector3* modelPosition) const;
    void SetSlabShape(const ShaderConstantWriter& constants, Camera* camera, const Camera& placed,
                      const Vector3& modelPosition, const SlabView& view) const;
    void DrawSurface(bool top, Renderer* renderer, void* program, const ShaderConstantWriter& constants,
                     const SlabView& view) const;
};

// The colour tables of the stratiform program, 2048 x 2 RGB floats row after
// row: in each row texels 0..1800 a table over 0 to 180 degrees in tenths
// of a degree, in texels 2000..2009 ten entries of three values.
void FillStratusColorTable(float* texels);

} // namespace Welkara
