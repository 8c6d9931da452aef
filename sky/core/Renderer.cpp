#include <Welkara/Renderer.h>

#include "BlendFactorCodes.h"

#include "ConfigValue.h"
#include "ReducedResolutionTarget.h"
#include "RendererBackEnd.h"

#include <Welkara/Allocator.h>
#include <Welkara/Camera.h>
#include <Welkara/Configuration.h>
#include <Welkara/Renderable.h>
#include <Welkara/ResourceLoader.h>

#include <HalvanePlatform/ModuleLoader.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

namespace Welkara {

namespace {

// The module file of each renderer type that has one (without the suffix).
const char* ModuleNameOf(int rendererType)
{
    switch (rendererType) {
    case 0: return "WelkaraOpenGL-MT-DLL";
    case 1: return "WelkaraDirectX9-MT-DLL";
    case 2: return "WelkaraDirectX11-MT-DLL";
    case 3: return "WelkaraDirectX11_1-MT-DLL";
    case 5: return "WelkaraOpenGL32-MT-DLL";
    default: return nullptr;
    }
}

const char* ReadString(const char* key)
{
    const char* value = nullptr;
    Configuration::GetString(key, value);
    return value;
}

// The user shader files configured for a type; none for other types.
void UserShaderFiles(int rendererType, const char** vertexFile, const char** fragmentFile)
{
    *vertexFile = nullptr;
    *fragmentFile = nullptr;
    if (rendererType == 0) {
        *vertexFile = ReadString("user-vert-shader-file-opengl");
        *fragmentFile = ReadString("user-frag-shader-file-opengl");
    } else if (rendererType == 5) {
        *vertexFile = ReadString("user-vert-shader-file-opengl32");
        *fragmentFile = ReadString("user-frag-shader-file-opengl32");
    }
}

void BindTable(RendererBackEnd& backEnd)
{
#define WK_BACKEND_FUNCTION(Ret, Name, Params, Args) \
    backEnd.table.Name = reinterpret_cast<WelkaraBackend::Name##Fn>(Platform::FindSymbol(backEnd.module, #Name));
#include <WelkaraBackend/BackendFunctions.inc>
    backEnd.bound = true;
}

void ToFloats4(const Vector4& v, float out[4])
{
    out[0] = static_cast<float>(v.x);
    out[1] = static_cast<float>(v.y);
    out[2] = static_cast<float>(v.z);
    out[3] = static_cast<float>(v.w);
}

void ToFloats4(const Vector3& v, float out[4])
{
    ToFloats4(Vector4(v, 1.0), out);
}

// A renderable's sort key: its distance plus depth bias (the larger draws
// first).
class RenderableSortKey {
public:
    RenderableSortKey(Camera* cameraA, const Matrix4& modelview, const Vector3& cameraPosition, bool rightHanded,
                      bool byScreenDepth, ThreadCameraStreamData* stream)
        : cameraA_(cameraA), modelview_(modelview), cameraPosition_(cameraPosition), rightHanded_(rightHanded),
          byScreenDepth_(byScreenDepth), stream_(stream)
    {
    }

    double operator()(Renderable* r) const
    {
        Vector3 sortPosition;
        r->GetSortPosition(&sortPosition, cameraA_, stream_);
        return r->GetDistance(&cameraPosition_, &sortPosition, &modelview_, rightHanded_, byScreenDepth_, cameraA_,
                              stream_) +
               r->GetDepthBias();
    }

private:
    Camera* cameraA_;
    const Matrix4& modelview_;
    const Vector3& cameraPosition_;
    bool rightHanded_;
    bool byScreenDepth_;
    ThreadCameraStreamData* stream_;
};

const WelkaraBackend::FunctionTable kEmptyTable{};

} // namespace

void RendererRenderableListener::RenderableBeingDeleted(Renderable* renderable)
{
    renderer_->ForgetRenderable(renderable);
}

Renderer::Renderer(ThreadCameraStreamData* owner) : owner_(owner)
{
    void* block = GetDefaultAllocator()->Allocate(sizeof(RendererRenderableListener));
    if (block) listener_ = new (block) RendererRenderableListener(this);
    RendererBackEnd& backEnd = GetRendererBackEnd();
    Platform::ScopedLock lock(&backEnd.mutex);
    ++backEnd.liveRenderers;
}

Renderer::~Renderer()
{
    for (ReducedResolutionTarget* target : reducedTargets_) delete target;
    for (Renderable* renderable : registered_) renderable->RemoveListener(listener_);
    {
        RendererBackEnd& backEnd = GetRendererBackEnd();
        Platform::ScopedLock lock(&backEnd.mutex);
        if (--backEnd.liveRenderers == 0 && backEnd.module) {
            Platform::FreeModule(backEnd.module);
            backEnd.module = nullptr;
            backEnd.loadAttempted = false;
            backEnd.bound = false;
            backEnd.moduleType = -1;
            backEnd.table = WelkaraBackend::FunctionTable{};
        }
    }
    if (listener_) {
        listener_->~RendererRenderableListener();
        GetDefaultAllocator()->Free(listener_);
    }
}

const WelkaraBackend::FunctionTable& Renderer::Table() const
{
    return table_ ? *table_ : kEmptyTable;
}

bool Renderer::IsBackEndFunctionBound(const char* name)
{
    RendererBackEnd& backEnd = GetRendererBackEnd();
    Platform::ScopedLock lock(&backEnd.mutex);
#define WK_BACKEND_FUNCTION(Ret, Name, Params, Args) \
    if (std::strcmp(name, #Name) == 0) return backEnd.table.Name != nullptr;
#include <WelkaraBackend/BackendFunctions.inc>
    return false;
}

bool Renderer::IsOpenGL() const
{
    return rendererType_ == 0 || rendererType_ == 5;
}

bool Renderer::IsDirect3D() const
{
    return static_cast<unsigned>(rendererType_ - 1) <= 2u;
}

int Renderer::Initialize(int rendererType, bool rightHanded, void* environment, void** contextOut, bool avoidStalls,
                         bool streamFlag)
{
    rendererType_ = rendererType;
    rightHanded_ = rightHanded;
    avoidStalls_ = avoidStalls;
    alwaysApplyState_ = false;
    Configuration::GetBool("always-apply-state", alwaysApplyState_);
    const bool useUBOs = ConfigBool("use-ubos", false);

    void* unusedSlot = nullptr;
    if (!contextOut) contextOut = &unusedSlot;

    RendererBackEnd& backEnd = GetRendererBackEnd();
    Platform::ScopedLock lock(&backEnd.mutex);
    table_ = nullptr;

    const char* moduleName = ModuleNameOf(rendererType);
    if (!moduleName) return kNoBackEnd;
    if (backEnd.module && backEnd.moduleType != rendererType) return kNoBackEnd;

    if (!backEnd.module && !backEnd.loadAttempted) {
        ResourceLoader* loader = GetProcessResourceLoader();
        const std::string folder = loader ? loader->GetRendererDLLPath() : "VC14/x64/";
        backEnd.module = Platform::LoadModule(folder + moduleName + Platform::ModuleSuffix());
        backEnd.loadAttempted = true;
        if (backEnd.module) backEnd.moduleType = rendererType;
    }
    if (backEnd.module && !backEnd.bound) BindTable(backEnd);
    if (backEnd.module) table_ = &backEnd.table;

    int result = backEnd.module ? kOk : kNoBackEnd;
    if (table_ && table_->SetEnvironment) {
        const char* userVertexFile = nullptr;
        const char* userFragmentFile = nullptr;
        UserShaderFiles(rendererType, &userVertexFile, &userFragmentFile);
        void* context = table_->SetEnvironment(rightHanded, environment, GetProcessResourceLoader(),
                                               GetDefaultAllocator(), nullptr, nullptr, avoidStalls, userVertexFile,
                                               userFragmentFile, useUBOs, streamFlag);
        *contextOut = context;
        context_ = context;
        if (!context) result = kNoContext;
    }
    if (result != kNoContext) SyncWithContext(*contextOut);
    if (result != kOk) table_ = nullptr;
    return result;
}

void Renderer::SyncWithContext(void* streamContext)
{
    const WelkaraBackend::FunctionTable& t = Table();
    if (t.SetContext) t.SetContext(context_, streamContext);
    ClearRenderables();
    if (!viewportSupplied_ && t.GetViewport) t.GetViewport(&viewportX_, &viewportY_, &viewportWidth_, &viewportHeight_);
    if (!depthRangeSupplied_ && t.GetDepthRange) t.GetDepthRange(&depthNear_, &depthFar_);
    if (t.GetFOV && !avoidStalls_) t.GetFOV(&fieldOfView_, context_);
    if (t.GetTextureMatrix) textureMatrix_ = Matrix4();
    if (!modelviewSupplied_ && t.GetModelviewMatrix) t.GetModelviewMatrix(&modelview_.elem[0][0], context_);
    ClearRenderables();
}

// ---- Renderable queue ----

void Renderer::AddRenderable(Renderable* renderable)
{
    if (!renderable) return;
    if (listener_) {
        renderable->AddListener(listener_);
        if (std::find(registered_.begin(), registered_.end(), renderable) == registered_.end())
            registered_.push_back(renderable);
    }
    queue_.push_back(renderable);
}

void Renderer::RemoveRenderable(Renderable* renderable)
{
    const auto it = std::find(queue_.begin(), queue_.end(), renderable);
    if (it != queue_.end()) queue_.erase(it);
}

void Renderer::ForgetRenderable(Renderable* renderable)
{
    // A renderable may be queued more than once; none of its entries may
    // survive it.
    queue_.erase(std::remove(queue_.begin(), queue_.end(), renderable), queue_.end());
    registered_.erase(std::remove(registered_.begin(), registered_.end(), renderable), registered_.end());
}

void Renderer::ClearRenderables()
{
    queue_.clear();
    drawIndex_ = -1;
}

void Renderer::SortRenderables(Camera* cameraA, Camera* camera, ThreadCameraStreamData* stream)
{
    // Without the sorting camera every renderable ranks alike: the queue
    // keeps its order.
    if (!cameraA || queue_.size() < 2) return;
    const Matrix4 modelview = camera ? camera->GetModelview() : Matrix4();
    const Vector3 position = camera ? camera->GetPosition() : Vector3();
    const RenderableSortKey keyOf(cameraA, modelview, position, rightHanded_, sortByScreenDepth_, stream);
    // Each key once per sort, not once per comparison; stable, so equal keys
    // keep their queued order.
    sortScratch_.clear();
    for (Renderable* r : queue_) sortScratch_.push_back({keyOf(r), r});
    std::stable_sort(sortScratch_.begin(), sortScratch_.end(),
                     [](const KeyedRenderable& a, const KeyedRenderable& b) { return a.key > b.key; });
    for (std::size_t i = 0; i < sortScratch_.size(); ++i) queue_[i] = sortScratch_[i].renderable;
}

void Renderer::DrawRenderables(bool depthRead, bool depthWrite, const FrameContext* frameContext, Camera* cameraA,
                               Camera* cameraB, BillboardMatrixSource* matrixSource, ViewPositionSource* viewSource,
                               bool flag, ThreadCameraStreamData* stream)
{
    EnableBlending(kBlendOne, kBlendOneMinusSourceAlpha, false);
    EnableDepthReads(depthRead);
    if (depthWrite) EnableDepthWrites(true);
    depthWriteLock_ = depthWrite;
    depthReadLock_ = !depthRead;
    EnableDepthWrites(false);
    EnableTexture2D(true);
    EnableLighting(false);
    drawIndex_ = -1;
    // The target of the run being drawn, if any.
    ReducedResolutionTarget* run = nullptr;
    int runDivisor = 1;
    // Indexing rather than iterators: a draw may delete a renderable, which
    // takes it out of the queue.
    for (std::size_t i = 0; i < queue_.size(); ++i) {
        drawIndex_ = static_cast<int>(i);
        const int divisor = reducedDivisors_[static_cast<int>(queue_[i]->GetFill())];
        if (divisor != runDivisor) {
            if (run) run->End();
            run = nullptr;
            runDivisor = divisor;
            if (divisor > 1) {
                ReducedResolutionTarget*& target = reducedTargets_[divisor];
                if (!target) target = new ReducedResolutionTarget(this);
                if (target->Begin(divisor)) run = target;
            }
        }
        queue_[i]->Draw(frameContext, cameraA, cameraB, matrixSource, viewSource, flag, stream);
    }
    if (run) run->End();
    EnableDepthWrites(true);
    depthWriteLock_ = false;
    depthReadLock_ = false;
}

void Renderer::SetReducedResolution(int billboardDivisor, int rayMarchDivisor)
{
    reducedDivisors_[static_cast<int>(Renderable::Fill::kBillboards)] =
        std::clamp(billboardDivisor, 1, kMaxReducedResolution);
    reducedDivisors_[static_cast<int>(Renderable::Fill::kRayMarch)] =
        std::clamp(rayMarchDivisor, 1, kMaxReducedResolution);
}

void Renderer::SortAndDrawRenderables(bool depthRead, bool depthWrite, const FrameContext* frameContext,
                                      Camera* cameraA, Camera* cameraB, BillboardMatrixSource* matrixSource,
                                      ViewPositionSource* viewSource, bool flag, ThreadCameraStreamData* stream)
{
    SortRenderables(cameraA, cameraB, stream);
    DrawRenderables(depthRead, depthWrite, frameContext, cameraA, cameraB, matrixSource, viewSource, flag, stream);
}

// ---- Context, frame and state blocks ----

void Renderer::SetContext(void* streamContext)
{
    if (auto fn = Table().SetContext) fn(context_, streamContext);
}

void Renderer::HeartBeat()
{
    if (auto fn = Table().HeartBeat) fn();
}

void Renderer::SetForceImmediate(bool force)
{
    if (auto fn = Table().SetForceImmediate) fn(force, context_);
}

void Renderer::PushAllState()
{
    if (auto fn = Table().PushAllState) fn(context_);
}

void Renderer::ResetStateCache()
{
    blendEnabled_ = false;
    blendSource_ = -1;
    blendDestination_ = -1;
    currentTexture_ = nullptr;
    currentShader_ = nullptr;
    cullingStale_ = true;
}

void Renderer::PopAllState()
{
    if (auto fn = Table().PopAllState)
        fn(context_);
    else
        ResetStateCache();
}

bool Renderer::SetDefaultState()
{
    static const bool kSetDefaultState = ConfigBool("set-default-state", true);
    ResetStateCache();
    if (!kSetDefaultState) return false;
    auto fn = Table().SetDefaultState;
    if (!fn) return false;
    blendEnabled_ = false;
    return fn(context_);
}

void Renderer::SetUserShaders(const UserShaderList* shaders)
{
    if (auto fn = Table().SetUserShaders) fn(shaders, context_);
}

void Renderer::ShutdownShaderSystem()
{
    if (auto fn = Table().ShutdownShaderSystem) fn(context_);
}

// ---- Capabilities ----

#define WK_CAPABILITY(Name) \
    bool Renderer::Name() \
    { \
        auto fn = Table().Name; \
        return fn ? fn() : false; \
    }
WK_CAPABILITY(HasInstancing)
WK_CAPABILITY(HasBindlessTextures)
WK_CAPABILITY(HasUBOs)
WK_CAPABILITY(HasSSBOs)
WK_CAPABILITY(Has64BitSupport)
WK_CAPABILITY(HasBindlessIndirectRendering)
WK_CAPABILITY(HasFloatTextures)
WK_CAPABILITY(HasQuads)
#undef WK_CAPABILITY

bool Renderer::CanDrawBindlessInstanced()
{
    return IsOpenGL() && HasInstancing() && HasBindlessTextures() && HasUBOs() && HasSSBOs() && Has64BitSupport();
}

// ---- Viewport, depth and clearing ----

bool Renderer::SetViewport(int x, int y, int width, int height)
{
    viewportX_ = x;
    viewportY_ = y;
    viewportWidth_ = width;
    viewportHeight_ = height;
    if (auto fn = Table().SetViewport) fn(x, y, width, height, context_);
    return true;
}

bool Renderer::GetViewport(int* x, int* y, int* width, int* height) const
{
    *x = viewportX_;
    *y = viewportY_;
    *width = viewportWidth_;
    *height = viewportHeight_;
    return true;
}

bool Renderer::SetDepthRange(float zNear, float zFar)
{
    if (zNear == depthNear_ && zFar == depthFar_ && !alwaysApplyState_) return true;
    depthNear_ = zNear;
    depthFar_ = zFar;
    if (auto fn = Table().SetDepthRange) fn(zNear, zFar, context_);
    return true;
}

bool Renderer::GetDepthRange(float* zNear, float* zFar) const
{
    *zNear = depthNear_;
    *zFar = depthFar_;
    return true;
}

bool Renderer::GetFOV()
{
    if (auto fn = Table().GetFOV) fn(&fieldOfView_, context_);
    return true;
}

bool Renderer::GetCachedFOV(double* fieldOfView) const
{
    *fieldOfView = fieldOfView_;
    return true;
}

bool Renderer::SetReverseZ(bool reverse)
{
    if (auto fn = Table().SetReverseZ) fn(reverse, context_);
    return true;
}

void Renderer::ClearScreen(const float* rgba)
{
    if (auto fn = Table().ClearScreen) fn(rgba, context_);
}

void Renderer::ClearDepth(double depth)
{
    if (auto fn = Table().ClearDepth) fn(context_, depth);
}

// ---- Matrices ----

bool Renderer::SetModelviewMatrix(const Matrix4& m)
{
    auto fn = Table().SetModelviewMatrix;
    if (!fn) return false;
    modelview_ = m;
    modelviewProjection_ = projection_ * modelview_;
    return fn(&m.elem[0][0], context_);
}

void Renderer::SetProjectionMatrix(const Matrix4& m)
{
    auto fn = Table().SetProjectionMatrix;
    if (!fn) return;
    projection_ = m;
    modelviewProjection_ = projection_ * modelview_;
    fn(&m.elem[0][0], context_);
}

bool Renderer::SetTextureMatrix(const Matrix4& m)
{
    auto fn = Table().SetTextureMatrix;
    if (!fn) return false;
    textureMatrix_ = m;
    return fn(&m.elem[0][0], context_);
}

void Renderer::SetOrtho(double l, double r, double b, double t, double n, double f)
{
    if (rightHanded_) {
        SetProjectionMatrix(Matrix4(2.0 / (r - l), 0.0, 0.0, -(r + l) / (r - l),
                                    0.0, 2.0 / (t - b), 0.0, -(t + b) / (t - b),
                                    0.0, 0.0, -2.0 / (f - n), -(f + n) / (f - n),
                                    0.0, 0.0, 0.0, 1.0));
    } else {
        SetProjectionMatrix(Matrix4(2.0 / (r - l), 0.0, 0.0, 0.0,
                                    0.0, 2.0 / (t - b), 0.0, 0.0,
                                    0.0, 0.0, 1.0 / (f - n), n / (n - f),
                                    0.0, 0.0, 0.0, 1.0));
    }
}

void Renderer::SetOrtho2D(double width, double height)
{
    SetOrtho(0.0, width, 0.0, height, 0.0, 1.0);
}

Matrix4* Renderer::GetTextureBiasMatrix(Matrix4* out) const
{
    if (IsDirect3D()) {
        *out = Matrix4(0.5, 0.0, 0.0, 0.5,
                       0.0, -0.5, 0.0, 0.5,
                       0.0, 0.0, 0.0, 1.0,
                       0.0, 0.0, 0.0, 1.0);
    } else {
        *out = Matrix4(0.5, 0.0, 0.0, 0.5,
                       0.0, 0.5, 0.0, 0.5,
                       0.0, 0.0, 0.5, 0.5,
                       0.0, 0.0, 0.0, 1.0);
    }
    return out;
}

// ---- Fixed-function state ----

bool Renderer::EnableBlending(int sourceFactor, int destinationFactor, bool force)
{
    if (!force && blendEnabled_ && blendSource_ == sourceFactor && blendDestination_ == destinationFactor &&
        !alwaysApplyState_)
        return true;
    auto fn = Table().EnableBlending;
    if (!fn) return false;
    blendEnabled_ = true;
    blendSource_ = sourceFactor;
    blendDestination_ = destinationFactor;
    return fn(sourceFactor, destinationFactor, context_);
}

void Renderer::DisableBlending()
{
    auto fn = Table().DisableBlending;
    if (!fn) return;
    blendEnabled_ = false;
    blendSource_ = -1;
    blendDestination_ = -1;
    fn(context_);
}

bool Renderer::EnableBackfaceCulling(bool enable)
{
    if (enable == cullingEnabled_ && !cullingStale_ && !IsDirect3D() && !alwaysApplyState_) return true;
    cullingEnabled_ = enable;
    cullingStale_ = false;
    auto fn = Table().EnableBackfaceCulling;
    return fn ? fn(enable, context_) : false;
}

void Renderer::BackfaceCullClockwise(bool clockwise)
{
    if (auto fn = Table().BackfaceCullClockwise) fn(clockwise, context_);
}

bool Renderer::EnableDepthReads(bool enable)
{
    if (depthReadLock_) return true;
    auto fn = Table().EnableDepthReads;
    return fn ? fn(enable, context_) : false;
}

bool Renderer::EnableDepthWrites(bool enable)
{
    if (depthWriteLock_) return true;
    auto fn = Table().EnableDepthWrites;
    return fn ? fn(enable, context_) : false;
}

bool Renderer::EnableFog(bool enable)
{
    fogEnabled_ = enable;
    auto fn = Table().EnableFog;
    return fn ? fn(enable, context_) : false;
}

bool Renderer::ConfigureFog(double density, double start, double end, const float* rgba)
{
    fogDensity_ = density;
    fogStart_ = start;
    fogEnd_ = end;
    std::memcpy(fogColor_, rgba, sizeof(fogColor_));
    auto fn = Table().ConfigureFog;
    return fn ? fn(density, start, end, rgba, context_) : false;
}

void Renderer::GetFog(double* density, double* start, double* end, float* rgba) const
{
    *density = fogDensity_;
    *start = fogStart_;
    *end = fogEnd_;
    std::memcpy(rgba, fogColor_, sizeof(fogColor_));
}

void Renderer::EnableLighting(bool enable)
{
    if (auto fn = Table().EnableLighting) fn(enable, context_);
}

void Renderer::EnableTexture2D(bool enable)
{
    if (auto fn = Table().EnableTexture2D) fn(enable, context_);
}

void Renderer::EnableTexture3D(bool enable)
{
    if (auto fn = Table().EnableTexture3D) fn(enable, context_);
}

void Renderer::SetCurrentColor(const float* rgba)
{
    if (auto fn = Table().SetCurrentColor) fn(rgba, context_);
}

// ---- Shaders ----

void* Renderer::LoadShaderFromFile(const char* shaderFile, const ShaderDefineList* defines)
{
    if (ConfigBool("disable-shaders", false)) return nullptr;
    auto fn = Table().LoadShaderFromFile;
    if (!fn) return nullptr;
    const char* userVertexFile = nullptr;
    const char* userFragmentFile = nullptr;
    UserShaderFiles(rendererType_, &userVertexFile, &userFragmentFile);
    const bool objectNames = ConfigBool("enable-renderer-object-names", false);
    return fn(shaderFile, userVertexFile, userFragmentFile, objectNames, defines, context_);
}

bool Renderer::BindShader(void* shader)
{
    if (!shader) return false;
    auto fn = Table().BindShader;
    if (!fn) return false;
    currentShader_ = shader;
    return fn(shader, context_);
}

void Renderer::UnbindShader()
{
    auto fn = Table().UnbindShader;
    if (!fn) return;
    currentShader_ = nullptr;
    fn(context_);
}

void Renderer::DeleteShader(void* shader)
{
    if (!shader) return;
    if (auto fn = Table().DeleteShader) fn(shader, context_);
}

int Renderer::GetConstantLocation(void* shader, const char* name)
{
    if (!shader) return -1;
    auto fn = Table().GetConstantLocation;
    return fn ? fn(shader, name) : -1;
}

bool Renderer::SetConstantVector4(void* shader, const char* name, const float* v)
{
    if (!shader) return false;
    auto fn = Table().SetConstantVector4;
    return fn ? fn(shader, name, v) : false;
}

bool Renderer::SetConstantVector4(void* shader, const char* name, const Vector4& v)
{
    float f[4];
    ToFloats4(v, f);
    return SetConstantVector4(shader, name, f);
}

bool Renderer::SetConstantVector4(void* shader, const char* name, const Vector3& v)
{
    float f[4];
    ToFloats4(v, f);
    return SetConstantVector4(shader, name, f);
}

void Renderer::SetConstantVector4AtLocation(void* shader, int location, const float* v)
{
    if (!shader) return;
    if (auto fn = Table().SetConstantVector4AtLocation) fn(shader, location, v);
}

void Renderer::SetConstantVector4AtLocation(void* shader, int location, const Vector4& v)
{
    float f[4];
    ToFloats4(v, f);
    SetConstantVector4AtLocation(shader, location, f);
}

void Renderer::SetConstantVector4AtLocation(void* shader, int location, const Vector3& v)
{
    float f[4];
    ToFloats4(v, f);
    SetConstantVector4AtLocation(shader, location, f);
}

bool Renderer::SetConstantMatrix4(void* shader, const char* name, const float* m)
{
    if (!shader) return false;
    auto fn = Table().SetConstantMatrix4;
    return fn ? fn(shader, name, m) : false;
}

bool Renderer::SetConstantMatrix4(void* shader, const char* name, const Matrix4& m)
{
    float f[16];
    m.ToFloats(f);
    return SetConstantMatrix4(shader, name, f);
}

void Renderer::SetConstantMatrix4AtLocation(void* shader, int location, const float* m)
{
    if (!shader) return;
    if (auto fn = Table().SetConstantMatrix4AtLocation) fn(shader, location, m);
}

void Renderer::SetConstantMatrix4AtLocation(void* shader, int location, const Matrix4& m)
{
    float f[16];
    m.ToFloats(f);
    SetConstantMatrix4AtLocation(shader, location, f);
}

bool Renderer::PreConstantsSet(void* shader)
{
    if (!shader) return false;
    auto fn = Table().PreConstantsSet;
    return fn ? fn(shader) : false;
}

bool Renderer::PostConstantsSet(void* shader)
{
    if (!shader) return false;
    auto fn = Table().PostConstantsSet;
    return fn ? fn(shader) : false;
}

// ---- Vertex and index buffers ----

void* Renderer::AllocateVertexBuffer(int vertexCount, const char* debugName, bool flag)
{
    auto fn = Table().AllocateVertexBuffer;
    return fn ? fn(vertexCount, debugName, flag, context_) : nullptr;
}

bool Renderer::LockVertexBuffer(void* buffer)
{
    auto fn = Table().LockVertexBuffer;
    return fn ? fn(buffer) : false;
}

Vertex* Renderer::GetVertices(void* buffer)
{
    auto fn = Table().GetVertices;
    return fn ? fn(buffer, context_) : nullptr;
}

void Renderer::UnlockVertexBuffer(void* buffer)
{
    if (auto fn = Table().UnlockVertexBuffer) fn(buffer, context_);
}

bool Renderer::GetVertexBuffer(void* buffer, int start, Vertex* out, int count)
{
    if (auto fn = Table().GetVertexBuffer)
        if (fn(buffer, start, out, count, context_)) return true;
    if (!LockVertexBuffer(buffer)) return false;
    if (const Vertex* vertices = GetVertices(buffer)) std::memcpy(out, vertices + start, sizeof(Vertex) * count);
    UnlockVertexBuffer(buffer);
    return true;
}

bool Renderer::UpdateVertexBuffer(void* buffer, int start, const Vertex* in, int count, bool flag)
{
    if (auto fn = Table().UpdateVertexBuffer)
        if (fn(buffer, start, in, count, flag, context_)) return true;
    if (!LockVertexBuffer(buffer)) return false;
    if (Vertex* vertices = GetVertices(buffer)) std::memcpy(vertices + start, in, sizeof(Vertex) * count);
    UnlockVertexBuffer(buffer);
    return true;
}

void Renderer::ReleaseVertexBuffer(void* buffer)
{
    if (auto fn = Table().ReleaseVertexBuffer) fn(buffer, context_);
}

bool Renderer::SetVertexBuffer(void* buffer, bool flag)
{
    auto fn = Table().SetVertexBuffer;
    return fn ? fn(buffer, flag, context_) : false;
}

void Renderer::UnsetVertexBuffer()
{
    if (auto fn = Table().UnsetVertexBuffer) fn(context_);
}

void* Renderer::AllocateIndexBuffer(int indexCount, const char* debugName, bool flag)
{
    auto fn = Table().AllocateIndexBuffer;
    return fn ? fn(indexCount, debugName, flag, context_) : nullptr;
}

bool Renderer::LockIndexBuffer(void* buffer)
{
    auto fn = Table().LockIndexBuffer;
    return fn ? fn(buffer) : false;
}

unsigned* Renderer::GetIndices(void* buffer)
{
    auto fn = Table().GetIndices;
    return fn ? fn(buffer) : nullptr;
}

void Renderer::UnlockIndexBuffer(void* buffer)
{
    if (auto fn = Table().UnlockIndexBuffer) fn(buffer, context_);
}

void Renderer::ReleaseIndexBuffer(void* buffer)
{
    if (auto fn = Table().ReleaseIndexBuffer) fn(buffer, context_);
}

bool Renderer::SetIndexBuffer(void* buffer)
{
    auto fn = Table().SetIndexBuffer;
    return fn ? fn(buffer, context_) : false;
}

void Renderer::UnsetIndexBuffer()
{
    if (auto fn = Table().UnsetIndexBuffer) fn(context_);
}

// ---- GPU buffers and bindless addresses ----

GPUBuffer* Renderer::CreateBuffer(const char* name, int kind, unsigned bytes, bool flagA, bool flagB)
{
    auto fn = Table().CreateBuffer;
    return fn ? fn(name, kind, bytes, flagA, flagB) : nullptr;
}

void Renderer::DestroyBuffer(GPUBuffer* buffer)
{
    if (auto fn = Table().DestroyBuffer) fn(buffer);
}

std::uint64_t Renderer::GetBufferAddress(void* buffer)
{
    auto fn = Table().GetBufferAddress;
    return fn ? fn(buffer) : 0;
}

void Renderer::MakeBufferResident(void* buffer, bool resident)
{
    if (auto fn = Table().MakeBufferResident) fn(buffer, resident);
}

std::uint64_t Renderer::GetTextureAddress(void* texture)
{
    if (!texture) return 0;
    auto fn = Table().GetTextureAddress;
    return fn ? fn(texture) : 0;
}

void Renderer::MakeTextureAddressResident(std::uint64_t handle)
{
    if (auto fn = Table().MakeTextureAddressResident) fn(handle);
}

// ---- Drawing ----

bool Renderer::DrawStrip(void* vertexBuffer, void* indexBuffer, int startIndex, int indexCount, int vertexCount,
                         bool vertexFlag, bool drawFlag)
{
    auto fn = Table().DrawStrip;
    if (!fn) return false;
    if (!SetVertexBuffer(vertexBuffer, vertexFlag)) return false;
    bool result = false;
    if (SetIndexBuffer(indexBuffer)) {
        result = fn(indexBuffer, startIndex, indexCount, vertexCount, drawFlag, context_);
        UnsetIndexBuffer();
    }
    UnsetVertexBuffer();
    return result;
}

bool Renderer::DrawBoundStrip(void* indexBuffer, int startIndex, int indexCount, int vertexCount)
{
    auto fn = Table().DrawStrip;
    return fn ? fn(indexBuffer, startIndex, indexCount, vertexCount, true, context_) : false;
}

bool Renderer::DrawStripInstanced(void* indexBuffer, int startIndex, int indexCount, int vertexCount,
                                  int instanceCount)
{
    auto fn = Table().DrawStripInstanced;
    return fn ? fn(indexBuffer, startIndex, indexCount, vertexCount, instanceCount, context_) : false;
}

void Renderer::DrawMultiStrips(const MultiDrawCommandList* commands)
{
    if (auto fn = Table().DrawMultiStrips) fn(commands, context_);
}

bool Renderer::DrawPoints(void* vertexBuffer, double pointSize, int count, int start, bool vertexFlag)
{
    auto fn = Table().DrawPoints;
    if (!fn || !SetVertexBuffer(vertexBuffer, vertexFlag)) return false;
    const bool result = fn(pointSize, count, start, context_);
    UnsetVertexBuffer();
    return result;
}

bool Renderer::DrawQuads(void* vertexBuffer, int vertexCount, int startVertex, bool vertexFlag)
{
    auto fn = Table().DrawQuads;
    if (!fn || !SetVertexBuffer(vertexBuffer, vertexFlag)) return false;
    const bool result = fn(vertexCount, startVertex, context_);
    UnsetVertexBuffer();
    return result;
}

bool Renderer::DrawLineStrip(void* vertexBuffer, const float* rgba, unsigned vertexCount, float width)
{
    auto fn = Table().DrawLineStrip;
    if (!fn || !Table().SetCurrentColor) return false;
    return fn(vertexBuffer, rgba, vertexCount, width, context_);
}

bool Renderer::DrawAALine(const float* rgba, double width, const double* p1, const double* p2)
{
    auto fn = Table().DrawAALine;
    return fn ? fn(rgba, width, p1, p2, context_) : false;
}

void Renderer::DrawAALines(const float* rgba, double width, const void* points)
{
    if (auto fn = Table().DrawAALines) fn(rgba, width, points, context_);
}

// ---- Textures ----

bool Renderer::LoadTextureFromFile(const char* resourceName, void** textureOut, bool flagA, bool flagB,
                                   const char* debugName)
{
    auto fn = Table().LoadTextureFromFile;
    return fn ? fn(resourceName, textureOut, flagA, flagB, debugName) : false;
}

bool Renderer::LoadTexture(const void* pixels, int width, int height, void** textureOut, bool flagA, bool flagB,
                           const char* debugName)
{
    auto fn = Table().LoadTexture;
    return fn ? fn(pixels, width, height, textureOut, flagA, flagB, debugName) : false;
}

bool Renderer::LoadFloatTextureRGB(const float* pixels, int width, int height, void** textureOut,
                                   const char* debugName)
{
    auto fn = Table().LoadFloatTextureRGB;
    return fn ? fn(pixels, width, height, textureOut, debugName) : false;
}

bool Renderer::Load3DTextureRGB(const void* texels, int width, int height, int depth, void** textureOut, bool flagA,
                                bool flagB, bool flagC, const char* debugName)
{
    auto fn = Table().Load3DTextureRGB;
    return fn ? fn(texels, width, height, depth, textureOut, flagA, flagB, flagC, debugName) : false;
}

bool Renderer::Load3DTextureLA(const void* texels, int width, int height, int depth, void** textureOut, bool flagA,
                               bool flagB, bool flagC, const char* debugName)
{
    auto fn = Table().Load3DTextureLA;
    return fn ? fn(texels, width, height, depth, textureOut, flagA, flagB, flagC, debugName) : false;
}

bool Renderer::SubLoad3DTextureLA(const void* texels, int width, int height, int depth, int x, int y, int z,
                                  int rowPitch, int slicePitch, void* texture)
{
    auto fn = Table().SubLoad3DTextureLA;
    return fn ? fn(texels, width, height, depth, x, y, z, rowPitch, slicePitch, texture, context_) : false;
}

void Renderer::CreateLuminanceTexture(int width, int height, void** textureOut, const char* debugName)
{
    if (auto fn = Table().CreateLuminanceTexture) fn(width, height, textureOut, debugName);
}

void Renderer::EnableTexture(void* texture, int unit)
{
    auto fn = Table().EnableTexture;
    if (!fn) return;
    currentTexture_ = texture;
    fn(texture, unit, context_);
}

void Renderer::Enable3DTexture(void* texture, int unit)
{
    auto fn = Table().Enable3DTexture;
    if (!fn) return;
    currentTexture_ = texture;
    fn(texture, unit, context_);
}

void Renderer::DisableTexture(int unit)
{
    auto fn = Table().DisableTexture;
    if (!fn) return;
    currentTexture_ = nullptr;
    fn(unit, context_);
}

bool Renderer::ReleaseTexture(void* texture)
{
    if (!texture) return false;
    auto fn = Table().ReleaseTexture;
    return fn ? fn(texture) : false;
}

void* Renderer::GetNativeTexture(void* texture)
{
    auto fn = Table().GetNativeTexture;
    return fn ? fn(texture) : nullptr;
}

bool Renderer::GetPixels(int x, int y, int width, int height, void* out, bool flag)
{
    auto fn = Table().GetPixels;
    return fn ? fn(x, y, width, height, out, flag, context_) : false;
}

// ---- Render targets ----

void Renderer::InitRenderTarget(int width, int height, void** targetOut)
{
    if (auto fn = Table().InitRenderTarget) fn(width, height, targetOut);
}

void Renderer::MakeRenderTargetCurrent(void* target)
{
    if (auto fn = Table().MakeRenderTargetCurrent) fn(target);
}

void Renderer::RestoreRenderTarget(void* target)
{
    if (auto fn = Table().RestoreRenderTarget) fn(target);
}

void Renderer::ReleaseRenderTarget(void* target)
{
    if (auto fn = Table().ReleaseRenderTarget) fn(target);
}

bool Renderer::InitRenderTexture(int width, int height, void** textureOut, const char* debugName)
{
    auto fn = Table().InitRenderTexture;
    return fn ? fn(width, height, textureOut, debugName, context_) : false;
}

void Renderer::MakeRenderTextureCurrent(void* renderTexture, bool flag)
{
    if (auto fn = Table().MakeRenderTextureCurrent) fn(renderTexture, flag);
}

void Renderer::BindRenderTexture(void* renderTexture, Camera* camera)
{
    if (auto fn = Table().BindRenderTexture) fn(renderTexture, camera);
}

void Renderer::GetRenderTextureTextureHandle(void* renderTexture, void** textureOut)
{
    if (auto fn = Table().GetRenderTextureTextureHandle) fn(renderTexture, textureOut);
}

void Renderer::ReleaseRenderTexture(void* renderTexture)
{
    if (auto fn = Table().ReleaseRenderTexture) fn(renderTexture);
}

bool Renderer::InitRenderTextureCube(int width, int height, void** cubeOut, bool flagA, bool flagB,
                                     const char* debugName)
{
    auto fn = Table().InitRenderTextureCube;
    return fn ? fn(width, height, cubeOut, flagA, flagB, debugName, context_) : false;
}

void Renderer::MakeRenderTextureCubeCurrent(void* cube, bool flag, int face)
{
    if (auto fn = Table().MakeRenderTextureCubeCurrent) fn(cube, flag, face);
}

void Renderer::BindRenderTextureCube(void* cube)
{
    if (auto fn = Table().BindRenderTextureCube) fn(cube);
}

void Renderer::GetRenderTextureCubeTextureHandle(void* cube, void** textureOut)
{
    if (auto fn = Table().GetRenderTextureCubeTextureHandle) fn(cube, textureOut);
}

void Renderer::ReleaseRenderTextureCube(void* cube)
{
    if (auto fn = Table().ReleaseRenderTextureCube) fn(cube);
}

// ---- Occlusion queries ----

void Renderer::StartOcclusionQuery(void** querySlot)
{
    if (auto fn = Table().StartOcclusionQuery) fn(querySlot);
}

void Renderer::EndOcclusionQuery(void* query)
{
    if (auto fn = Table().EndOcclusionQuery) fn(query);
}

int Renderer::GetOcclusionQueryResult(void* query)
{
    auto fn = Table().GetOcclusionQueryResult;
    return fn ? fn(query) : 0;
}

} // namespace Welkara
