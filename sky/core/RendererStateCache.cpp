// The state the Renderer keeps a copy of: read back from the context at each
// switch, or set through it. Repeated requests are skipped where the copy
// says they change nothing ("always-apply-state" sends them anyway), values
// the application asks for are answered from the copy, and locks hold a
// pass's depth state while its renderables draw.
#include <Welkara/Extension/Renderer.h>

#include "ConfigValue.h"

#include <WelkaraBackend/BackendInterface.h>

#include <cstring>

namespace Welkara {

void Renderer::SyncWithContext(void* streamContext)
{
    const WelkaraBackend::FunctionTable& t = Table();
    // The context has to be set first: the viewport and depth range getters below take no context
    // argument.
    if (t.SetContext) t.SetContext(context_, streamContext);
    ClearRenderables();
    // Values marked as supplied are kept, so the back end's answer does not overwrite them.
    if (!viewportSupplied_ && t.GetViewport) t.GetViewport(&viewportX_, &viewportY_, &viewportWidth_, &viewportHeight_);
    if (!depthRangeSupplied_ && t.GetDepthRange) t.GetDepthRange(&depthNear_, &depthFar_);
    // This read is left out when stalls are to be avoided; fieldOfView_ then keeps its earlier
    // value until GetFOV is called.
    if (t.GetFOV && !avoidStalls_) t.GetFOV(&fieldOfView_, context_);
    // The texture matrix is not read back; the copy returns to the default matrix if the back end
    // has the export.
    if (t.GetTextureMatrix) textureMatrix_ = Matrix4();
    if (!modelviewSupplied_ && t.GetModelviewMatrix) t.GetModelviewMatrix(&modelview_.elem[0][0], context_);
    ClearRenderables();
}

// Forgets the copies without calling the back end. With blendEnabled_ false and culling marked
// stale, the next EnableBlending or EnableBackfaceCulling gets past its repeat check.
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
    // Read once, at the first call in the process; changing the setting later has no effect. The
    // cache is reset even when the setting is off or the export is absent.
    static const bool kSetDefaultState = ConfigBool("set-default-state", true);
    ResetStateCache();
    if (!kSetDefaultState) return false;
    auto fn = Table().SetDefaultState;
    if (!fn) return false;
    blendEnabled_ = false;
    return fn(context_);
}

// ---- Viewport, depth range and field of view ----

bool Renderer::SetViewport(int x, int y, int width, int height)
{
    // The copy is stored whether or not the export exists, so GetViewport answers the last
    // request. Repeats are not filtered here.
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
    // Setting 0 and 1 twice in a row reaches the back end once. The comparison is exact, so the
    // slightest difference is sent.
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

// Refreshes the copy from the back end rather than returning a value; GetCachedFOV then hands it
// out without a call.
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

// ---- Matrices ----

bool Renderer::SetModelviewMatrix(const Matrix4& m)
{
    auto fn = Table().SetModelviewMatrix;
    if (!fn) return false;
    modelview_ = m;
    // The product applies the modelview first and the projection second. Both setters rebuild it,
    // so it is right whichever matrix was set last. Without the export the copies stay unchanged.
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

// The handedness decides the depth mapping: right-handed takes z from -n to -f onto -1 to 1, the
// other branch takes n to f onto 0 to 1. The two ends of every axis must differ, because their
// differences are divisors.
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
    // In the right-handed case a width of 800 sends x = 0 to -1 and x = 800 to 1.
    SetOrtho(0.0, width, 0.0, height, 0.0, 1.0);
}

Matrix4* Renderer::GetTextureBiasMatrix(Matrix4* out) const
{
    // Both matrices take x from the -1 to 1 range to 0 to 1. Direct3D counts texture rows from the
    // top, so y = 1 goes to 0 there, but to 1 otherwise.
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
    // A repeat is dropped only if blending is on with the same two factors. Callers pass force
    // when state may have been changed behind the copy.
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
    // Clearing the copy makes the next EnableBlending go through, even with the factors used
    // before.
    blendEnabled_ = false;
    blendSource_ = -1;
    blendDestination_ = -1;
    fn(context_);
}

bool Renderer::EnableBackfaceCulling(bool enable)
{
    // Under Direct3D repeats are sent every time; elsewhere they are dropped unless
    // ResetStateCache marked the copy stale.
    if (enable == cullingEnabled_ && !cullingStale_ && !IsDirect3D() && !alwaysApplyState_) return true;
    cullingEnabled_ = enable;
    cullingStale_ = false;
    auto fn = Table().EnableBackfaceCulling;
    return fn ? fn(enable, context_) : false;
}

bool Renderer::EnableDepthReads(bool enable)
{
    // While locked, a request is answered with true but not carried out. DrawQueue locks this in a
    // pass without depth reads, so a renderable's request through here cannot turn them on.
    if (depthReadLock_) return true;
    auto fn = Table().EnableDepthReads;
    return fn ? fn(enable, context_) : false;
}

bool Renderer::EnableDepthWrites(bool enable)
{
    // DrawQueue locks this in a pass that writes depth: a renderable asking to stop writing gets
    // true, and writes stay on.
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
    // Copies as many bytes as fogColor_ holds, so rgba must point to at least that many. The
    // values are kept without the export too, for GetFog.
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

// ---- Bound shader and texture ----

bool Renderer::BindShader(void* shader)
{
    // A null handle is refused and leaves the bound shader alone; UnbindShader is the way to clear
    // it.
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

void Renderer::EnableTexture(void* texture, int unit)
{
    auto fn = Table().EnableTexture;
    if (!fn) return;
    // One copy serves all units, so it names the texture enabled last, whatever its unit;
    // disabling any unit sets it to null.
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

} // namespace Welkara
