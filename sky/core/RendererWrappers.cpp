// The members around an export that do more than forward it: they refuse a
// null handle, convert the library's types to the export's, fall back on
// locking a vertex buffer when reading or writing it fails, or set the
// buffers a draw needs around it. Without their exports (or before
// Initialize succeeds) they answer the neutral result, as the forwarders do.
#include <Welkara/Extension/Renderer.h>

#include "ConfigValue.h"
#include "RendererBackEnd.h"

#include <cstring>

namespace Welkara {

namespace {

void ToFloats4(const Vector4& v, float out[4])
{
    out[0] = static_cast<float>(v.x);
    out[1] = static_cast<float>(v.y);
    out[2] = static_cast<float>(v.z);
    out[3] = static_cast<float>(v.w);
}

// A w of 1 makes the vector a point, so a translation in a matrix applies to it: (1, 2, 3) becomes
// 1, 2, 3, 1.
void ToFloats4(const Vector3& v, float out[4])
{
    ToFloats4(Vector4(v, 1.0), out);
}

} // namespace

bool Renderer::SetReverseZ(bool reverse)
{
    // Answers true even if the back end lacks the export, so the result does not tell whether
    // reverse Z took effect.
    if (auto fn = Table().SetReverseZ) fn(reverse, context_);
    return true;
}

// ---- Shaders ----

void* Renderer::LoadShaderFromFile(const char* shaderFile, const ShaderDefineList* defines)
{
    // The setting is checked at each load. The null it leads to is refused by the shader members
    // below, so callers can go on without special handling.
    if (ConfigBool("disable-shaders", false)) return nullptr;
    auto fn = Table().LoadShaderFromFile;
    if (!fn) return nullptr;
    const char* userVertexFile = nullptr;
    const char* userFragmentFile = nullptr;
    // The user files depend on the type given to Initialize, and are null for types other than the
    // two OpenGL ones.
    GetUserShaderFiles(rendererType_, &userVertexFile, &userFragmentFile);
    const bool objectNames = ConfigBool("enable-renderer-object-names", false);
    return fn(shaderFile, userVertexFile, userFragmentFile, objectNames, defines, context_);
}

void Renderer::DeleteShader(void* shader)
{
    if (!shader) return;
    if (auto fn = Table().DeleteShader) fn(shader, context_);
}

int Renderer::GetConstantLocation(void* shader, const char* name)
{
    // Here "not found" is -1 instead of the forwarders' 0, because 0 can be a real location in
    // OpenGL.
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

// Converts into a local array and goes on to the float overload, which does the null check. The
// array lasts just for that call.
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
    // Sixteen floats, one for each element of the 4 by 4 matrix; the float overload refuses a null
    // shader.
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

// Takes no context, as the shader handle is all the export asks for.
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

// ---- Vertex buffers read and written without their exports ----

bool Renderer::GetVertexBuffer(void* buffer, int start, Vertex* out, int count)
{
    // The export is tried first; if it is absent or answers false, the copy is made through a lock
    // instead. Both start and count are in vertices: start 5 with count 10 covers vertices 5 to
    // 14, and out must have room for count of them.
    if (auto fn = Table().GetVertexBuffer)
        if (fn(buffer, start, out, count, context_)) return true;
    if (!LockVertexBuffer(buffer)) return false;
    if (const Vertex* vertices = GetVertices(buffer)) std::memcpy(out, vertices + start, sizeof(Vertex) * count);
    // Once the lock has succeeded the buffer is unlocked on every path, even if there were no
    // vertices to copy.
    UnlockVertexBuffer(buffer);
    return true;
}

bool Renderer::UpdateVertexBuffer(void* buffer, int start, const Vertex* in, int count, bool flag)
{
    // Works like GetVertexBuffer in the other direction. The flag reaches the export alone; the
    // locking path makes no use of it.
    if (auto fn = Table().UpdateVertexBuffer)
        if (fn(buffer, start, in, count, flag, context_)) return true;
    if (!LockVertexBuffer(buffer)) return false;
    if (Vertex* vertices = GetVertices(buffer)) std::memcpy(vertices + start, in, sizeof(Vertex) * count);
    UnlockVertexBuffer(buffer);
    return true;
}

// ---- Textures ----

std::uint64_t Renderer::GetTextureAddress(void* texture)
{
    // Null is answered here with 0 and does not reach the export.
    if (!texture) return 0;
    auto fn = Table().GetTextureAddress;
    return fn ? fn(texture) : 0;
}

bool Renderer::ReleaseTexture(void* texture)
{
    if (!texture) return false;
    auto fn = Table().ReleaseTexture;
    return fn ? fn(texture) : false;
}

// ---- Drawing ----

bool Renderer::DrawStrip(void* vertexBuffer, void* indexBuffer, int startIndex, int indexCount, int vertexCount,
                         bool vertexFlag, bool drawFlag)
{
    // The export is looked up before any buffer is set, so a back end without it leaves the
    // bindings as they were.
    auto fn = Table().DrawStrip;
    if (!fn) return false;
    if (!SetVertexBuffer(vertexBuffer, vertexFlag)) return false;
    bool result = false;
    // If the index buffer cannot be set, the draw is skipped but the vertex buffer is still unset.
    // The buffers are released in the reverse of the order in which they were set.
    if (SetIndexBuffer(indexBuffer)) {
        result = fn(indexBuffer, startIndex, indexCount, vertexCount, drawFlag, context_);
        UnsetIndexBuffer();
    }
    UnsetVertexBuffer();
    return result;
}

// Sets no buffers itself: the caller must have set them and must unset them afterwards. This suits
// several draws from the same buffers, which DrawStrip would set and unset each time. The draw
// flag is fixed to true.
bool Renderer::DrawBoundStrip(void* indexBuffer, int startIndex, int indexCount, int vertexCount)
{
    auto fn = Table().DrawStrip;
    return fn ? fn(indexBuffer, startIndex, indexCount, vertexCount, true, context_) : false;
}

bool Renderer::DrawPoints(void* vertexBuffer, double pointSize, int count, int start, bool vertexFlag)
{
    auto fn = Table().DrawPoints;
    // The order of the test matters: without the export SetVertexBuffer is not called, so there is
    // nothing to unset. The result is held in a local so that the unset can follow the draw.
    if (!fn || !SetVertexBuffer(vertexBuffer, vertexFlag)) return false;
    const bool result = fn(pointSize, count, start, context_);
    UnsetVertexBuffer();
    return result;
}

// Follows the same sequence as DrawPoints; the return value is that of the draw, not of the unset.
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
    // SetCurrentColor is required although it is not called here, so a back end without it draws
    // no line strips. The vertex buffer is handed to the export instead of being set around it.
    if (!fn || !Table().SetCurrentColor) return false;
    return fn(vertexBuffer, rgba, vertexCount, width, context_);
}

} // namespace Welkara
