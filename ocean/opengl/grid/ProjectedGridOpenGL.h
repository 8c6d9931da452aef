#pragma once
// The sea surface on OpenGL: an N x N screen-space grid (and, close to the
// ground, an optional world-space mesh) stored as one triangle strip, the
// effect containers of each (stream, camera) pair (one for each set of parts
// its draws show) and its depth texture, the host-state save and restore
// around the ocean's drawing, and the patch program the host draws its own
// geometry with as sea surface.
#include <Marova/MarovaAllocator.h>

#include "base/ContextDataMap.h"
#include "EffectContainerOpenGL.h"
#include "GridStripCacheOpenGL.h"
#include "GridStripOpenGL.h"
#include "base/MutexLock.h"
#include "grid/GridStripTiles.h"
#include "grid/ProjectedGrid.h"
#include "UnusedGridTextures.h"

#include <cstdint>
#include <deque>
#include <map>
#include <tuple>
#include <utility>
#include <vector>

namespace Marova {

class DepthTextureGL;
class EnvironmentGL;
class SurfaceBufferGL;
struct GLCapabilities;
struct GridFrame;

class ProjectedGridOpenGL : public ProjectedGrid {
public:
    using EffectContainerList = std::vector<EffectContainerGL*>;

    ProjectedGridOpenGL(bool breakingWaves, const UserShaderList& userShaders);
    ~ProjectedGridOpenGL() override;

    bool SetupContext(Stream* context, Camera* camera) override;
    bool Initialize(Environment* environment, WaterModelType waterModelType, int gridResolution,
                    int meshResolution) override;
    bool SetPatchShader(double time, int vertexStride, int positionOffset, bool doublePrecisionVertices,
                        const Matrix4* modelMatrix, bool aboveWater, bool depthPass, bool decalPass,
                        Stream* context, Camera* camera) override;
    bool SetPatchMatrix(const Matrix4& modelMatrix, Stream* context, Camera* camera) override;
    bool UnsetPatchShader(bool depthPass, bool decalPass, Stream* context, Camera* camera) override;
    void Draw(double time, bool depthWrites, bool aboveWater, bool depthPass, Stream* context,
              Camera* camera) override;
    std::uint64_t GetShader(Stream* context, Camera* camera) override;
    std::uint64_t GetPatchShader(Stream* context, Camera* camera) override;
    bool PushState(Stream* context) override;
    bool PopState(Stream* context) override;
    bool SetDefaultState(Stream* context) override;
    bool ReloadShaders(const UserShaderList& userShaders, bool reloadWakes) override;
    std::uint64_t GetDepthTexture(Stream* context, Camera* camera) override;

    // The pair's container, made (and its programs built) on first use; null
    // only when no stream can be chosen.
    EffectContainerGL* GetEffectContainer(Stream* context, Camera* camera);
    // The pair's container whose programs draw only the given parts; one
    // that leaves a part out takes the models' records as it is made.
    EffectContainerGL* GetEffectContainer(Stream* context, Camera* camera, const GridProgramParts& parts);
    // Every container made so far.
    void GetEffectContainers(EffectContainerList& containers) const;

    // The host's shader objects attached to every grid program.
    const UserShaderList& GetUserShaders() const { return userShaders_; }
    int GetMeshIndexCount() const { return meshIndexCount_; }

    // The tiles the last draw laid its own strip over.
    const GridTiles& GetStripTiles() const { return stripTiles_.GetTiles(); }
    // Whether the calm tiles of its own strip are drawn by the program
    // without the wakes (by default), or, for comparison, by the full one.
    void SetCalmTilesWithoutWakes(bool on) { calmTilesWithoutWakes_ = on; }
    // The texture of the pair's surface buffer's colour target (0 to
    // SurfaceBufferGL::kTargetCount - 1) as the last draw through it left
    // it; 0 without one.
    std::uint32_t GetSurfaceTarget(Stream* context, Camera* camera, int target);

private:
    using PairKey = std::pair<Stream*, Camera*>;
    struct ContainerKey {
        Stream* stream;
        Camera* camera;
        GridProgramParts parts;
        bool operator<(const ContainerKey& other) const
        {
            return std::make_tuple(stream, camera, parts.Index()) <
                   std::make_tuple(other.stream, other.camera, other.parts.Index());
        }
    };

    // What every program of one draw of the grid is prepared with.
    struct GridPass {
        double time;
        bool aboveWater;
        Stream* context;  // the host's, which keys the containers
        Stream* stream;   // the one the commands go through
        Camera* camera;
        const GridFrame& frame;
        const UnusedGridTextures& unused;
    };
    // The strip indices of the grid's rows a draw takes: the grid's own, or
    // the strip it laid for the frame (own), of which the first calmIndices
    // draw the tiles no wake stirs.
    struct RowStrip {
        StripRange indices;
        int calmIndices = 0;
        bool own = false;
    };

    bool CreateGridBuffers(int resolution, bool labels);
    bool CreateMeshBuffers(int resolution, bool labels);
    void DrawMesh(double time, bool depthWrites, bool aboveWater, bool depthPass, Stream* stream, Camera* camera,
                  EffectContainerGL* container);
    // Binds the grid program of the container and sends it the parameters,
    // the wakes, the waves and, when lit, the light. False when it cannot
    // draw.
    bool PrepareGridProgram(const GridPass& pass, EffectContainerGL* container, bool lit);
    // The strip's rows with the full container's program bound, the calm
    // tiles (of the frame's own strip) with a program without the wakes
    // where calmParts draws them.
    void DrawRows(const GridPass& pass, const RowStrip& strip, EffectContainerGL* full, GridProgramParts calmParts);
    void DepthPass(const StripRange& indices, EffectContainerGL* container, Stream* stream, Camera* camera);
    // The depth pass of the projected grid over the coarse lattice's rows
    // between low and high, its indices bound as the full lattice's were.
    void CoarseDepthPass(double low, double high, EffectContainerGL* container, Stream* stream, Camera* camera);
    void BindGridGeometry(std::uint32_t indexBuffer, int indexCount, EffectContainerGL* container, Stream* stream);
    // Whether the grid program's vertices run no hooks of the host's.
    bool VerticesRunOwnCodeOnly() const;
    // Where the grid lays strips of its own (GLCapabilities::LaysGridStrips)
    // and the host's terrain hides the sea under land, the sea lies flat, the
    // near cells are far finer than the waves or the waves past the wakes
    // rise under a pixel: the grid's rows between low and high as
    // MakeGridStrip lays them, uploaded for this frame into the grid's strip
    // buffer, and their range into the strip's indices and calmIndices.
    // False, and the strip untouched, when the grid's own indices draw.
    bool UploadGridStrip(double low, double high, const GridFrame& frame, Camera* camera, RowStrip& strip);
    // The tiles of the grid's own strip as the frame places the grid
    // (stripTiles_); false where none is worth a strip of its own.
    bool ClassifyStripTiles(const GridFrame& frame, Camera* camera);
    // Binds the container's grid program with its parameters, the textures
    // standing in for unused ones, and the grid's geometry. False when it
    // cannot draw.
    bool PrepareGridDraw(const GridPass& pass, EffectContainerGL* container);
    // The pass that shades the surface buffer the grid's pixels wrote, once
    // per pixel of the part of the view where sea can show, into the host's
    // framebuffer.
    void ShadeSurface(const GridPass& pass, bool depthWrites, GridProgramParts parts, SurfaceBufferGL* surface);
    // That part (the whole view where it cannot be told), in normalised
    // device coordinates; viewRect is the surface buffer's (GetViewRect).
    ScreenRect SeaPartOfView(Camera* camera, const float viewRect[4]) const;
    // The pair's surface buffer where the sea is shaded once per pixel: on a
    // rasterizer on the host, for a flat sea; null elsewhere.
    SurfaceBufferGL* FindSurfaceBuffer(Stream* stream, Camera* camera);
    void SetCulling(Stream* stream);
    void SetupModels(EffectContainerGL* container, Camera* camera);
    DepthTextureGL* FindDepthTexture(Stream* stream, Camera* camera);
    const GLCapabilities* Capabilities() const;
    int RendererTypeValue() const;

    std::uint32_t gridVertexBuffer_ = 0;
    std::uint32_t gridIndexBuffer_ = 0;
    std::uint32_t placeholderTexture_ = 0;
    int gridIndexCount_ = 0;
    std::uint32_t coarseIndexBuffer_ = 0;
    int coarseIndexCount_ = 0;
    int coarseSide_ = 0;
    // The frame's own strip (UploadGridStrip), its buffer and tiles.
    std::uint32_t gridStripBuffer_ = 0;
    GridStripCacheGL gridStrip_;
    GridStripTiles stripTiles_;
    std::deque<std::uint32_t, MarovaAllocator<std::uint32_t>> savedPrograms_;
    UserShaderList userShaders_;
    std::uint32_t meshVertexBuffer_ = 0;
    std::uint32_t meshIndexBuffer_ = 0;
    int meshIndexCount_ = 0;
    ContextDataMap<PairKey, DepthTextureGL>* depthTextures_ = nullptr;
    ContextDataMap<PairKey, SurfaceBufferGL>* surfaceBuffers_ = nullptr;
    bool setDefaultState_ = true;
    bool avoidStalls_ = false;
    bool calmTilesWithoutWakes_ = true;
    // No camera listener here: the lighting and water models key their
    // records by container, so containers live until reload or destruction.
    using EffectContainers = std::map<ContainerKey, EffectContainerGL*, std::less<ContainerKey>,
                                      MarovaAllocator<std::pair<const ContainerKey, EffectContainerGL*>>>;
    EffectContainers effectContainers_;
    MutexCell* effectContainersMutex_ = nullptr;
};

} // namespace Marova
