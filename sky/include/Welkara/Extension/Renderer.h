#pragma once
// Extension API (decks, sky models, effects, renderer back-ends); hosts include <Welkara/Welkara.h>.
// The bridge to the renderer back-end module: one per camera stream. Every
// graphics request of the library is a member here that forwards to one
// export of the module, which is loaded by renderer type, bound by name and
// shared by all Renderers of the process. A missing export, or a Renderer
// whose Initialize did not return 0, gives the neutral result (false, null, 0,
// or -1 for a constant location) without a call.
#include <Welkara/Extension/GPUBuffer.h>
#include <Welkara/Extension/MultiDrawCommand.h>
#include <Welkara/Extension/RenderableListener.h>
#include <Welkara/Extension/Vertex.h>
#include <Welkara/Matrix4.h>
#include <Welkara/MemObject.h>
#include <Welkara/RendererLists.h>
#include <Welkara/Vector3.h>
#include <Welkara/Vector4.h>
#include <Welkara/WelkaraAllocator.h>

#include <cstdint>

namespace WelkaraBackend {
struct FunctionTable;
}

namespace Welkara {

class BillboardMatrixSource;
class Camera;
struct FrameContext;
class ReducedResolutionTarget;
class Renderable;
class Renderer;
class ThreadCameraStreamData;
class ViewPositionSource;

// Takes a dying renderable out of its Renderer's queue.
class RendererRenderableListener : public RenderableListener {
public:
    explicit RendererRenderableListener(Renderer* renderer) : renderer_(renderer) {}
    void RenderableBeingDeleted(Renderable* renderable) override;

private:
    Renderer* renderer_;
};

class Renderer : public MemObject {
public:
    // Initialize results.
    enum { kOk = 0, kNoBackEnd = 3, kNoContext = 4 };

    explicit Renderer(ThreadCameraStreamData* owner);
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;
    virtual ~Renderer();

    // Loads and binds the module of the type on first use (a failed load is
    // not retried), hands it the environment and stores the context it makes
    // through contextOut. 0, 3 (no usable module: unsupported type, missing
    // file, or a module of another type already loaded) or 4 (no context).
    int Initialize(int rendererType, bool rightHanded, void* environment, void** contextOut, bool avoidStalls,
                   bool streamFlag);
    // The per-pass context switch: empties the queue and reads back the
    // viewport, depth range, field of view and modelview not supplied by the
    // application.
    void SyncWithContext(void* streamContext);

    // True when the loaded module exports the function (by its exported name).
    static bool IsBackEndFunctionBound(const char* name);

    void* GetContext() const { return context_; }
    RenderableListener* GetRenderableListener() { return listener_; }
    ThreadCameraStreamData* GetStream() const { return owner_; }
    int GetRendererType() const { return rendererType_; }
    bool IsOpenGL() const;
    bool IsDirect3D() const;
    bool IsRightHanded() const { return rightHanded_; }
    bool GetAvoidStalls() const { return avoidStalls_; }

    // Values the application gave itself, which the context switch then keeps.
    void SetModelviewSupplied(bool supplied) { modelviewSupplied_ = supplied; }
    void SetViewportSupplied(bool supplied) { viewportSupplied_ = supplied; }
    void SetDepthRangeSupplied(bool supplied) { depthRangeSupplied_ = supplied; }

    // The renderable queue.
    void AddRenderable(Renderable* renderable);
    // Erases the first entry equal to it.
    void RemoveRenderable(Renderable* renderable);
    void ClearRenderables();
    // Farthest first (distance plus depth bias); by screen depth when the
    // stream's flag (mirrored by SetSortByScreenDepth, on at first) is set.
    void SortRenderables(Camera* cameraA, Camera* camera, ThreadCameraStreamData* stream);
    void DrawRenderables(bool depthRead, bool depthWrite, const FrameContext* frameContext, Camera* cameraA,
                         Camera* cameraB, BillboardMatrixSource* matrixSource, ViewPositionSource* viewSource,
                         bool flag, ThreadCameraStreamData* stream);
    void SortAndDrawRenderables(bool depthRead, bool depthWrite, const FrameContext* frameContext, Camera* cameraA,
                                Camera* cameraB, BillboardMatrixSource* matrixSource, ViewPositionSource* viewSource,
                                bool flag, ThreadCameraStreamData* stream);
    // From now on DrawRenderables draws each run of renderables that fill
    // with billboards or by ray marching (Renderable::GetFill) into a render
    // target of the back-end at the viewport's size divided by the fill's
    // divisor (at most kMaxReducedResolution), composited into the
    // framebuffer after the run; a divisor of 1 draws directly.
    static constexpr int kMaxReducedResolution = 4;
    void SetReducedResolution(int billboardDivisor, int rayMarchDivisor);
    // What is drawn from here to EndReducedResolution goes into the target
    // of this divisor and is composited as a run of DrawRenderables is;
    // false when the back-end made no target (drawing goes on directly).
    bool BeginReducedResolution(int divisor);
    // What is drawn until EndReducedResolution lies at this depth in
    // normalised device coordinates (a quad over the view, say): the target
    // then keeps its edges against the scene only where the scene lies on
    // both sides of it.
    void ReducedResolutionAtDepth(float depth);
    void EndReducedResolution();
    // While a render texture is given (null stops it), each run that
    // DrawRenderables draws at reduced resolution is, once composited, also
    // laid over that texture stretched over the view, where the back-end can
    // (the crepuscular rays take their occluders so). DrawUncopiedRenderables
    // then draws the queue but for what the last DrawRenderables copied.
    void CopyReducedRunsInto(void* renderTexture) { runCopy_ = renderTexture; }
    void DrawUncopiedRenderables(bool depthRead, bool depthWrite, const FrameContext* frameContext,
                                 Camera* cameraA, Camera* cameraB, BillboardMatrixSource* matrixSource,
                                 ViewPositionSource* viewSource, bool flag, ThreadCameraStreamData* stream);
    // The divisor of the target the renderable being drawn fills: that of
    // its run while a reduced-resolution target took it, else 1.
    int GetDrawingDivisor() const { return drawingDivisor_; }
    void SetSortByScreenDepth(bool byScreenDepth) { sortByScreenDepth_ = byScreenDepth; }
    bool GetSortByScreenDepth() const { return sortByScreenDepth_; }
    // Position of the renderable being drawn (-1 outside a draw) and the queue.
    int GetDrawIndex() const { return drawIndex_; }
    const WkVector<Renderable*>& GetRenderables() const { return queue_; }

    // Context, frame and state blocks.
    void SetContext(void* streamContext);
    void HeartBeat();
    void SetForceImmediate(bool force);
    void PushAllState();
    void PopAllState();
    bool SetDefaultState();
    void SetUserShaders(const UserShaderList* shaders);
    void ShutdownShaderSystem();

    // Capabilities.
    bool HasInstancing();
    bool HasBindlessTextures();
    bool HasUBOs();
    bool HasSSBOs();
    bool Has64BitSupport();
    bool HasBindlessIndirectRendering();
    bool HasFloatTextures();
    bool HasQuads();
    // The driver rasterizes on the host (llvmpipe and the like): the library
    // trades its own work for the rasterizer's there only, so that other
    // drivers draw as they always have. It asks the fact through the
    // decisions below, each named for what it trades.
    bool RasterizesOnHost();
    // The sky box's pixels above the horizon's band are drawn by lighter
    // forms of the low-range Hosek-Wilkie program.
    bool DrawsLighterSkyAboveBand();
    // A stream's cumulus cards share one texture, drawn into together: each
    // change of target would wait for the rasterizer.
    bool SharesCloudCardTexture();
    // A cumulus card shown at another fade than it was drawn at takes a thin
    // medium's coverage, which holds over a larger change of the fade than
    // its own coverage scaled, so that it is drawn again less often.
    bool FadesCloudCardsAsMedium();
    bool CanDrawBindlessInstanced();
    // The largest side of a 3D texture the context makes; 0 when the
    // back-end does not say.
    int GetMax3DTextureSize();

    // Viewport, depth and clearing.
    bool SetViewport(int x, int y, int width, int height);
    bool GetViewport(int* x, int* y, int* width, int* height) const;
    bool SetDepthRange(float zNear, float zFar);
    bool GetDepthRange(float* zNear, float* zFar) const;
    bool GetFOV();
    bool GetCachedFOV(double* fieldOfView) const;
    bool SetReverseZ(bool reverse);
    void ClearScreen(const float* rgba);
    void ClearDepth(double depth);

    // Matrices.
    bool SetModelviewMatrix(const Matrix4& m);
    void SetProjectionMatrix(const Matrix4& m);
    bool SetTextureMatrix(const Matrix4& m);
    void SetOrtho(double left, double right, double bottom, double top, double zNear, double zFar);
    void SetOrtho2D(double width, double height);
    Matrix4* GetTextureBiasMatrix(Matrix4* out) const;
    const Matrix4& GetModelviewMatrix() const { return modelview_; }
    const Matrix4& GetProjectionMatrix() const { return projection_; }
    const Matrix4& GetModelviewProjectionMatrix() const { return modelviewProjection_; }
    const Matrix4& GetTextureMatrix() const { return textureMatrix_; }

    // Fixed-function state.
    bool EnableBlending(int sourceFactor, int destinationFactor, bool force);
    void DisableBlending();
    bool EnableBackfaceCulling(bool enable);
    void BackfaceCullClockwise(bool clockwise);
    bool EnableDepthReads(bool enable);
    bool EnableDepthWrites(bool enable);
    bool EnableFog(bool enable);
    bool ConfigureFog(double density, double start, double end, const float* rgba);
    void GetFog(double* density, double* start, double* end, float* rgba) const;
    bool IsFogEnabled() const { return fogEnabled_; }
    bool IsBlendingEnabled() const { return blendEnabled_; }
    void EnableLighting(bool enable);
    void EnableTexture2D(bool enable);
    void EnableTexture3D(bool enable);
    void SetCurrentColor(const float* rgba);

    // Shaders.
    void* LoadShaderFromFile(const char* shaderFile, const ShaderDefineList* defines);
    bool BindShader(void* shader);
    void UnbindShader();
    void DeleteShader(void* shader);
    void* GetCurrentShader() const { return currentShader_; }
    int GetConstantLocation(void* shader, const char* name);
    bool SetConstantVector4(void* shader, const char* name, const Vector4& v);
    bool SetConstantVector4(void* shader, const char* name, const float* v);
    bool SetConstantVector4(void* shader, const char* name, const Vector3& v);
    void SetConstantVector4AtLocation(void* shader, int location, const Vector4& v);
    void SetConstantVector4AtLocation(void* shader, int location, const float* v);
    void SetConstantVector4AtLocation(void* shader, int location, const Vector3& v);
    bool SetConstantMatrix4(void* shader, const char* name, const Matrix4& m);
    bool SetConstantMatrix4(void* shader, const char* name, const float* m);
    void SetConstantMatrix4AtLocation(void* shader, int location, const Matrix4& m);
    void SetConstantMatrix4AtLocation(void* shader, int location, const float* m);
    bool PreConstantsSet(void* shader);
    bool PostConstantsSet(void* shader);

    // Vertex and index buffers.
    void* AllocateVertexBuffer(int vertexCount, const char* debugName, bool flag);
    bool LockVertexBuffer(void* buffer);
    Vertex* GetVertices(void* buffer);
    void UnlockVertexBuffer(void* buffer);
    bool GetVertexBuffer(void* buffer, int start, Vertex* out, int count);
    bool UpdateVertexBuffer(void* buffer, int start, const Vertex* in, int count, bool flag);
    void ReleaseVertexBuffer(void* buffer);
    bool SetVertexBuffer(void* buffer, bool flag);
    void UnsetVertexBuffer();
    void* AllocateIndexBuffer(int indexCount, const char* debugName, bool flag);
    bool LockIndexBuffer(void* buffer);
    unsigned* GetIndices(void* buffer);
    void UnlockIndexBuffer(void* buffer);
    void ReleaseIndexBuffer(void* buffer);
    bool SetIndexBuffer(void* buffer);
    void UnsetIndexBuffer();

    // GPU buffers and bindless addresses. The flags are the back-end's to read;
    // the OpenGL back-ends make a dynamic buffer, and of kind 0 with storage a
    // shader storage buffer where the driver has them (else a uniform buffer).
    GPUBuffer* CreateBuffer(const char* name, int kind, unsigned bytes, bool dynamic, bool storage);
    void DestroyBuffer(GPUBuffer* buffer);
    std::uint64_t GetBufferAddress(void* buffer);
    void MakeBufferResident(void* buffer, bool resident);
    std::uint64_t GetTextureAddress(void* texture);
    void MakeTextureAddressResident(std::uint64_t handle);

    // Drawing.
    bool DrawStrip(void* vertexBuffer, void* indexBuffer, int startIndex, int indexCount, int vertexCount,
                   bool vertexFlag, bool drawFlag);
    bool DrawBoundStrip(void* indexBuffer, int startIndex, int indexCount, int vertexCount);
    bool DrawStripInstanced(void* indexBuffer, int startIndex, int indexCount, int vertexCount, int instanceCount);
    void DrawMultiStrips(const MultiDrawCommandList* commands);
    bool DrawPoints(void* vertexBuffer, double pointSize, int count, int start, bool vertexFlag);
    bool DrawQuads(void* vertexBuffer, int vertexCount, int startVertex, bool vertexFlag);
    bool DrawLineStrip(void* vertexBuffer, const float* rgba, unsigned vertexCount, float width);
    bool DrawAALine(const float* rgba, double width, const double* p1, const double* p2);
    void DrawAALines(const float* rgba, double width, const void* points);

    // Textures. The flags are the back-end's to read; the OpenGL back-ends
    // repeat the image along S, T (and R) where they are set and clamp it
    // elsewhere.
    bool LoadTextureFromFile(const char* resourceName, void** textureOut, bool repeatS, bool repeatT,
                             const char* debugName);
    bool LoadTexture(const void* pixels, int width, int height, void** textureOut, bool repeatS, bool repeatT,
                     const char* debugName);
    bool LoadFloatTextureRGB(const float* pixels, int width, int height, void** textureOut, const char* debugName);
    bool Load3DTextureRGB(const void* texels, int width, int height, int depth, void** textureOut, bool repeatS,
                          bool repeatT, bool repeatR, const char* debugName);
    bool Load3DTextureLA(const void* texels, int width, int height, int depth, void** textureOut, bool repeatS,
                         bool repeatT, bool repeatR, const char* debugName);
    bool SubLoad3DTextureLA(const void* texels, int width, int height, int depth, int x, int y, int z, int rowPitch,
                            int slicePitch, void* texture);
    void CreateLuminanceTexture(int width, int height, void** textureOut, const char* debugName);
    void EnableTexture(void* texture, int unit);
    void Enable3DTexture(void* texture, int unit);
    void DisableTexture(int unit);
    void* GetCurrentTexture() const { return currentTexture_; }
    bool ReleaseTexture(void* texture);
    void* GetNativeTexture(void* texture);
    bool GetPixels(int x, int y, int width, int height, void* out, bool flag);

    // Render targets. A cube render texture asked for mipmaps has them; the
    // format flag is the back-end's (the OpenGL back-ends do not read it).
    void InitRenderTarget(int width, int height, void** targetOut);
    void MakeRenderTargetCurrent(void* target);
    void RestoreRenderTarget(void* target);
    // Lays what the target last composited over the render texture; false
    // when the back-end cannot.
    bool CopyRenderTargetInto(void* target, void* renderTexture);
    // What the target's current run draws lies at this depth in normalised
    // device coordinates (z over w): it is composited smooth but where the
    // scene's pixels lie both before and behind it.
    void SetRenderTargetDrawnDepth(void* target, float depth);
    void ReleaseRenderTarget(void* target);
    bool InitRenderTexture(int width, int height, void** textureOut, const char* debugName);
    void MakeRenderTextureCurrent(void* renderTexture, bool flag);
    // Draws into the region of the render texture only: the viewport and
    // the scissor on it, so that ClearScreen clears it alone. As ever,
    // BindRenderTexture ends it.
    void MakeRenderTextureRegionCurrent(void* renderTexture, int x, int y, int width, int height);
    void BindRenderTexture(void* renderTexture, Camera* camera);
    void GetRenderTextureTextureHandle(void* renderTexture, void** textureOut);
    void ReleaseRenderTexture(void* renderTexture);
    bool InitRenderTextureCube(int width, int height, void** cubeOut, bool textureFormatFlag, bool mipmaps,
                               const char* debugName);
    void MakeRenderTextureCubeCurrent(void* cube, bool flag, int face);
    void BindRenderTextureCube(void* cube);
    void GetRenderTextureCubeTextureHandle(void* cube, void** textureOut);
    void ReleaseRenderTextureCube(void* cube);

    // Occlusion queries.
    void StartOcclusionQuery(void** querySlot);
    void EndOcclusionQuery(void* query);
    int GetOcclusionQueryResult(void* query);

private:
    friend class RendererRenderableListener;

    struct KeyedRenderable {
        double key;
        Renderable* renderable;
    };

    // The bound exports while this Renderer is usable, else an empty table.
    const WelkaraBackend::FunctionTable& Table() const;
    void ResetStateCache();
    // Every queue entry of a renderable that is being destroyed.
    void ForgetRenderable(Renderable* renderable);
    // DrawRenderables; skipCopied leaves out what the last one copied.
    void DrawQueue(bool depthRead, bool depthWrite, const FrameContext* frameContext, Camera* cameraA,
                   Camera* cameraB, BillboardMatrixSource* matrixSource, ViewPositionSource* viewSource, bool flag,
                   ThreadCameraStreamData* stream, bool skipCopied);
    // Starts drawing into the target of this divisor (made on first use);
    // null when the back-end made none.
    ReducedResolutionTarget* StartTarget(int divisor);
    // Ends the run being drawn into the target and copies it as asked.
    void EndRun(ReducedResolutionTarget* run);

    int rendererType_ = 5;
    bool blendEnabled_ = false;
    int blendSource_ = -1;
    int blendDestination_ = -1;
    void* currentTexture_ = nullptr;
    void* currentShader_ = nullptr;
    bool fogEnabled_ = false;
    double fogDensity_ = 1e-9;
    double fogStart_ = 0.0;
    double fogEnd_ = 1e9;
    float fogColor_[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    bool alwaysApplyState_ = false;
    Matrix4 projection_;
    Matrix4 modelview_;
    Matrix4 modelviewProjection_;
    Matrix4 textureMatrix_;
    int viewportX_ = 0, viewportY_ = 0, viewportWidth_ = 0, viewportHeight_ = 0;
    float depthNear_ = 0.0f;
    float depthFar_ = 1.0f;
    double fieldOfView_ = 0.0;
    bool depthReadLock_ = false;
    bool depthWriteLock_ = false;
    bool modelviewSupplied_ = false;
    bool viewportSupplied_ = false;
    bool depthRangeSupplied_ = false;
    bool rightHanded_ = true;
    bool cullingEnabled_ = false;
    bool cullingStale_ = true;
    WkVector<Renderable*> queue_;
    // Renderables holding this Renderer's listener, released when it dies so
    // that a renderable outliving it never calls into a freed listener.
    WkVector<Renderable*> registered_;
    int drawIndex_ = -1;
    // By Renderable::Fill; and the targets, by divisor.
    int reducedDivisors_[3] = {1, 1, 1};
    int drawingDivisor_ = 1;
    ReducedResolutionTarget* reducedTargets_[kMaxReducedResolution + 1] = {};
    // Where reduced-resolution runs are copied, the renderables of the run
    // being drawn, and those the last DrawRenderables copied (sorted).
    void* runCopy_ = nullptr;
    ReducedResolutionTarget* ownRun_ = nullptr;  // BeginReducedResolution's
    WkVector<Renderable*> runMembers_;
    WkVector<Renderable*> copied_;
    // SortRenderables' keyed queue, kept between sorts rather than
    // allocated afresh every frame.
    WkVector<KeyedRenderable> sortScratch_;
    RendererRenderableListener* listener_ = nullptr;
    void* context_ = nullptr;
    ThreadCameraStreamData* owner_ = nullptr;
    bool avoidStalls_ = false;
    bool sortByScreenDepth_ = true;
    const WelkaraBackend::FunctionTable* table_ = nullptr;
};

} // namespace Welkara
