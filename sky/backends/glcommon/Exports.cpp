// The module's 137 plain exports, each handed to the class that does the work.
#include "Backend.h"
#include "DrawCommands.h"
#include "Export.h"
#include "GPUBufferGL.h"
#include "OcclusionQuery.h"
#include "RenderTargetGL.h"
#include "RenderTextureGL.h"
#include "ShaderLibrary.h"
#include "StateCommands.h"
#include "TextureCommands.h"

#include <WelkaraBackend/BackendInterface.h>

#include <cstdint>
#include <type_traits>

using namespace WelkaraGL;
using Welkara::Vertex;

namespace {

// The exports keep no statics of their own: what outlasts a call sits in these singletons, in a
// StreamContext, behind a handle or in OpenGL. Each helper fetches its singleton anew, so an
// export works however early it is called.
Backend& B() { return Backend::Instance(); }
StateCommands& State() { return StateCommands::Instance(); }
DrawCommands& Draw() { return DrawCommands::Instance(); }
TextureCommands& Textures() { return TextureCommands::Instance(); }
// Gives the stream for an opaque context pointer. SetContext, ContextBeingDeleted and
// ShutdownShaderSystem cast the pointer themselves instead, so the back-end sees exactly what the
// caller passed, null included.
StreamContext& S(void* context) { return StreamOf(context); }
// These casts check nothing. A handle must be the one its own kind of create call gave out: a
// vertex buffer passed where an index buffer is expected compiles and is then read as the wrong
// class. Null stays null through static_cast, which is why the release exports can delete the
// result without a test.
VertexBufferGL* VB(void* p) { return static_cast<VertexBufferGL*>(p); }
IndexBufferGL* IB(void* p) { return static_cast<IndexBufferGL*>(p); }
TextureGL* Tex(void* p) { return static_cast<TextureGL*>(p); }
ShaderProgram* Prog(void* p) { return static_cast<ShaderProgram*>(p); }
RenderTextureGL* RT(void* p) { return static_cast<RenderTextureGL*>(p); }
RenderTargetGL* Target(void* p) { return static_cast<RenderTargetGL*>(p); }
// Takes ownership of made. With no slot to store it in, the object is deleted here, as the caller
// would have no handle to release it by. When made is null the delete does nothing, and the slot
// keeps its old value, so a caller that gets no bool back, as from InitRenderTarget, must clear
// the slot first to notice a failure.
template <typename T>
bool Out(void** slot, T* made) { if (!slot || !made) { delete made; return false; } *slot = made; return true; }

} // namespace

// Context and capabilities.
WK_EXPORT void SetContext(void* context, void* streamContext) { B().SetContext(static_cast<StreamContext*>(context), streamContext); }
WK_EXPORT bool HasInstancing() { return B().HasInstancing(); }
WK_EXPORT bool HasBindlessTextures() { return B().HasBindlessTextures(); }
WK_EXPORT bool HasUBOs() { return B().HasUBOs(); }
WK_EXPORT bool HasSSBOs() { return B().HasSSBOs(); }
WK_EXPORT bool Has64BitSupport() { return B().Has64BitSupport(); }
WK_EXPORT bool HasBindlessIndirectRendering() { return B().HasBindlessIndirectRendering(); }
WK_EXPORT bool HasFloatTextures() { return B().HasFloatTextures(); }
WK_EXPORT bool HasQuads() { return B().HasQuads(); }
WK_EXPORT bool RasterizesOnHost() { return B().Caps().RasterizesOnCPU(); }
WK_EXPORT int GetMax3DTextureSize() { return B().Caps().Max3DTextureSize(); }
WK_EXPORT bool HasPointSprites() { return B().HasPointSprites(); }

// GPU buffers. Without bindless support there are no GPU addresses to give.
WK_EXPORT Welkara::GPUBuffer* CreateBuffer(const char* name, int kind, unsigned bytes, bool flagA, bool flagB) { return new GPUBufferGL(name, kind, bytes, flagA, flagB); }
// Deletes through the base class, which works because GPUBuffer's destructor is virtual
// (GPUBufferGL overrides it). Null is accepted.
WK_EXPORT void DestroyBuffer(Welkara::GPUBuffer* buffer) { delete buffer; }
WK_EXPORT std::uint64_t GetTextureAddress(void* texture) { return 0; }
WK_EXPORT void MakeTextureAddressResident(std::uint64_t handle) {}
WK_EXPORT std::uint64_t GetBufferAddress(void* buffer) { return 0; }
WK_EXPORT void MakeBufferResident(void* buffer, bool resident) {}
WK_EXPORT bool IsBufferResident(void* buffer) { return false; }
// The commands are dropped, and with a void return the caller is not told, so nothing appears on
// screen from this call.
WK_EXPORT void DrawMultiStrips(const Welkara::MultiDrawCommandList* commands, void* context) {}

// Environment and frame.
WK_EXPORT void* SetEnvironment(bool rightHanded, void* environment, Welkara::ResourceLoader* loader, Welkara::Allocator* allocator, void* reservedA, void* reservedB, bool avoidStalls, const char* userVertexShaderFile, const char* userFragmentShaderFile, bool useUBOs, bool streamFlag) { return B().SetEnvironment(rightHanded, loader, allocator, avoidStalls, userVertexShaderFile, userFragmentShaderFile, useUBOs, streamFlag); }
WK_EXPORT void HeartBeat() { B().HeartBeat(); }
WK_EXPORT void ContextBeingDeleted(void* context) { B().ContextBeingDeleted(static_cast<StreamContext*>(context)); }
// The flag is kept in the stream, not globally, so GetForceImmediate has to be given the same
// context to read back what was set here.
WK_EXPORT void SetForceImmediate(bool force, void* context) { S(context).forceImmediate = force; }
WK_EXPORT bool GetForceImmediate(void* context) { return S(context).forceImmediate; }
WK_EXPORT void ExecuteStream(void* stream, void* context) {}  // every call runs immediately: nothing is queued
WK_EXPORT void DeviceLost() {}   // OpenGL contexts are not lost as Direct3D devices are
WK_EXPORT void DeviceReset() {}

// Clearing and raster state.
WK_EXPORT void ClearScreen(const float* rgba, void* context) { State().ClearScreen(S(context), rgba); }
// The context comes first here and last in most other exports. The order is part of the bound
// signature, which the assertions at the end of the file check.
WK_EXPORT void ClearDepth(void* context, double depth) { State().ClearDepth(S(context), depth); }
WK_EXPORT void SetReverseZ(bool reverse, void* context) { State().SetReverseZ(S(context), reverse); }
WK_EXPORT bool EnableBlending(int sourceFactor, int destinationFactor, void* context) { return State().EnableBlending(S(context), sourceFactor, destinationFactor); }
WK_EXPORT void DisableBlending(void* context) { State().DisableBlending(S(context)); }
WK_EXPORT bool EnableBackfaceCulling(bool enable, void* context) { return State().EnableBackfaceCulling(S(context), enable); }
WK_EXPORT void BackfaceCullClockwise(bool clockwise, void* context) { State().BackfaceCullClockwise(S(context), clockwise); }
WK_EXPORT bool EnableDepthWrites(bool enable, void* context) { return State().EnableDepthWrites(S(context), enable); }
WK_EXPORT bool EnableDepthReads(bool enable, void* context) { return State().EnableDepthReads(S(context), enable); }
WK_EXPORT void SetViewport(int x, int y, int width, int height, void* context) { State().SetViewport(S(context), x, y, width, height); }
// The signature has no context, so StateCommands is given no stream to answer from, unlike in
// SetViewport. The same holds for GetDepthRange.
WK_EXPORT void GetViewport(int* x, int* y, int* width, int* height) { State().GetViewport(x, y, width, height); }
WK_EXPORT void SetDepthRange(float zNear, float zFar, void* context) { State().SetDepthRange(S(context), zNear, zFar); }
WK_EXPORT void GetDepthRange(float* zNear, float* zFar) { State().GetDepthRange(zNear, zFar); }
WK_EXPORT void PushAllState(void* context) { State().PushAllState(S(context)); }
WK_EXPORT void PopAllState(void* context) { State().PopAllState(S(context)); }
WK_EXPORT bool SetDefaultState(void* context) { return State().SetDefaultState(S(context)); }

// Fixed-function values and matrices.
WK_EXPORT bool EnableFog(bool enable, void* context) { return State().EnableFog(S(context), enable); }
WK_EXPORT bool ConfigureFog(double density, double start, double end, const float* rgba, void* context) { return State().ConfigureFog(S(context), density, start, end, rgba); }
WK_EXPORT void EnableLighting(bool enable, void* context) { State().EnableLighting(S(context), enable); }
WK_EXPORT void EnableTexture2D(bool enable, void* context) { State().EnableTexture2D(S(context), enable); }
WK_EXPORT void EnableTexture3D(bool enable, void* context) { State().EnableTexture3D(S(context), enable); }
WK_EXPORT void SetCurrentColor(const float* rgba, void* context) { State().SetCurrentColor(S(context), rgba); }
WK_EXPORT void GetTextureMatrix(double* m, void* context) { State().GetTextureMatrix(S(context), m); }
WK_EXPORT bool SetTextureMatrix(const double* m, void* context) { return State().SetTextureMatrix(S(context), m); }
WK_EXPORT void SetProjectionMatrix(const double* m, void* context) { State().SetProjectionMatrix(S(context), m); }
WK_EXPORT void GetModelviewMatrix(double* m, void* context) { State().GetModelviewMatrix(S(context), m); }
WK_EXPORT bool SetModelviewMatrix(const double* m, void* context) { return State().SetModelviewMatrix(S(context), m); }
WK_EXPORT void GetFOV(double* fieldOfView, void* context) { State().GetFOV(S(context), fieldOfView); }
// Point sprites are switched in the back-end's profile, not in the stream, so this and
// DisablePointSprites act the same whichever context is passed.
WK_EXPORT void EnablePointSprites(void* context) { B().GetProfile().EnablePointSprites(true); }
WK_EXPORT void DisablePointSprites(void* context) { B().GetProfile().EnablePointSprites(false); }

// Shaders.
WK_EXPORT void* LoadShaderFromFile(const char* shaderFile, const char* userVertexShaderFile, const char* userFragmentShaderFile, bool objectNames, const Welkara::ShaderDefineList* defines, void* context) { return ShaderLibrary::Instance().LoadFromFile(S(context), shaderFile, userVertexShaderFile, userFragmentShaderFile, objectNames, defines); }
WK_EXPORT void* LoadShaderFromSource(const char* vertexSource, const char* fragmentSource, void* context) { return ShaderLibrary::Instance().LoadFromSource(S(context), vertexSource, fragmentSource); }
// Without a shader the answer is -1, the value OpenGL itself gives for a uniform it cannot find.
// glUniform calls ignore location -1 silently, so a caller may pass it on.
WK_EXPORT int GetConstantLocation(void* shader, const char* name) { return shader ? Prog(shader)->Location(name) : -1; }
// The two setters by location return nothing, so a null shader is skipped without a sign. The
// setters by name below return false for it, and otherwise the program's own answer.
WK_EXPORT void SetConstantVector4AtLocation(void* shader, int location, const float* v) { if (shader) Prog(shader)->SetVector4(location, v); }
WK_EXPORT void SetConstantMatrix4AtLocation(void* shader, int location, const float* m) { if (shader) Prog(shader)->SetMatrix4(location, m); }
WK_EXPORT bool SetConstantVector4(void* shader, const char* name, const float* v) { return shader && Prog(shader)->SetVector4(name, v); }
WK_EXPORT bool SetConstantInt(void* shader, const char* name, int value) { return shader && Prog(shader)->SetInt(name, value); }
WK_EXPORT bool SetConstantMatrix4(void* shader, const char* name, const float* m) { return shader && Prog(shader)->SetMatrix4(name, m); }
WK_EXPORT bool PreConstantsSet(void* shader) { return shader != nullptr; }   // constants go straight to the program
WK_EXPORT bool PostConstantsSet(void* shader) { return shader != nullptr; }
// glUseProgram comes first because glUniform calls write to the program in use: with the order
// reversed, a matrix sent that way would land in the program bound before. A null shader returns
// false and leaves the earlier program bound; only UnbindShader takes it away.
WK_EXPORT bool BindShader(void* shader, void* context) { if (!shader) return false; glUseProgram(Prog(shader)->Program()); State().ApplyTextureMatrixToProgram(S(context)); return true; }
WK_EXPORT void UnbindShader(void* context) { glUseProgram(0); }
WK_EXPORT void DeleteShader(void* shader, void* context) { delete Prog(shader); }
// The pointer is the OpenGL program name itself, widened through uintptr_t to pointer size:
// program 7 comes back as the address 0x7. It must be cast back to an integer and never
// dereferenced, and it is not a handle the other shader exports accept.
WK_EXPORT void* GetShaderProgramObject(void* shader) { return shader ? reinterpret_cast<void*>(static_cast<std::uintptr_t>(Prog(shader)->Program())) : nullptr; }
// Replaces the stream's whole list by assignment. Null stores a default-made list, so entries from
// an earlier call do not linger.
WK_EXPORT void SetUserShaders(const Welkara::UserShaderList* shaders, void* context) { S(context).userShaders = shaders ? *shaders : Welkara::UserShaderList(); }
WK_EXPORT void ShutdownShaderSystem(void* context) { B().ShutdownShaderSystem(static_cast<StreamContext*>(context)); }
WK_EXPORT void* GetLineShader(void* context) { return nullptr; }  // lines draw with the fixed-function path

// Vertex and index buffers.
WK_EXPORT void* AllocateVertexBuffer(int vertexCount, const char* debugName, bool flag, void* context) { return VertexBufferGL::Create(vertexCount, debugName, flag, B().Caps().MirrorsBuffers()); }
WK_EXPORT bool LockVertexBuffer(void* vertexBuffer) { return vertexBuffer && VB(vertexBuffer)->Lock(); }
// Callers lock first, fetch the vertices, write, and then unlock. A null buffer gives null, so the
// result needs a test before use.
WK_EXPORT Vertex* GetVertices(void* vertexBuffer, void* context) { return vertexBuffer ? VB(vertexBuffer)->Vertices() : nullptr; }
WK_EXPORT void UnlockVertexBuffer(void* vertexBuffer, void* context) { if (vertexBuffer) VB(vertexBuffer)->Unlock(); }
WK_EXPORT bool GetVertexBuffer(void* vertexBuffer, int start, Vertex* out, int count, void* context) { return vertexBuffer && VB(vertexBuffer)->Read(start, out, count); }
// The null test runs first and stops the expression, so a missing buffer gives false and Update is
// never reached. GetVertexBuffer above works the same way.
WK_EXPORT bool UpdateVertexBuffer(void* vertexBuffer, int start, const Vertex* in, int count, bool flag, void* context) { return vertexBuffer && VB(vertexBuffer)->Update(start, in, count); }
WK_EXPORT void ReleaseVertexBuffer(void* vertexBuffer, void* context) { delete VB(vertexBuffer); }
// Null is not stopped here as it is in the lock and read exports: the cast keeps it null and
// DrawCommands receives it. SetIndexBuffer and the draws that take a buffer pass it on in the same
// way.
WK_EXPORT bool SetVertexBuffer(void* vertexBuffer, bool flag, void* context) { return Draw().SetVertexBuffer(S(context), VB(vertexBuffer), flag); }
WK_EXPORT void UnsetVertexBuffer(void* context) { Draw().UnsetVertexBuffer(S(context)); }
// MirrorsBuffers is asked for each new buffer and settles how it works for life: with a host copy,
// Unlock uploads the copy; without one, Lock maps the buffer object. An indexCount of 0 or less
// gives null, and so does a buffer object that cannot be made.
WK_EXPORT void* AllocateIndexBuffer(int indexCount, const char* debugName, bool flag, void* context) { return IndexBufferGL::Create(indexCount, debugName, flag, B().Caps().MirrorsBuffers()); }
// False can also mean that the buffer object could not be mapped, which happens only to buffers
// without a host copy. GetIndices then gives null, so one of the two results has to be tested
// before writing.
WK_EXPORT bool LockIndexBuffer(void* indexBuffer) { return indexBuffer && IB(indexBuffer)->Lock(); }
// Null unless the buffer is locked. The pointer must not be kept past UnlockIndexBuffer: without a
// host copy it points into a mapping that Unlock ends.
WK_EXPORT unsigned* GetIndices(void* indexBuffer) { return indexBuffer ? IB(indexBuffer)->Indices() : nullptr; }
WK_EXPORT void UnlockIndexBuffer(void* indexBuffer, void* context) { if (indexBuffer) IB(indexBuffer)->Unlock(); }
// A buffer may be released while locked, since deleting a mapped buffer object unmaps it. Pointers
// from GetIndices end with it.
WK_EXPORT void ReleaseIndexBuffer(void* indexBuffer, void* context) { delete IB(indexBuffer); }
WK_EXPORT bool SetIndexBuffer(void* indexBuffer, void* context) { return Draw().SetIndexBuffer(S(context), IB(indexBuffer)); }
WK_EXPORT void UnsetIndexBuffer(void* context) { Draw().UnsetIndexBuffer(S(context)); }

// Drawing.
WK_EXPORT bool DrawStrip(void* indexBuffer, int startIndex, int indexCount, int vertexCount, bool flag, void* context) { return flag ? Draw().DrawStrip(S(context), IB(indexBuffer), startIndex, indexCount, vertexCount) : Draw().DrawTriangles(S(context), IB(indexBuffer), startIndex, indexCount, vertexCount); }
// Takes no flag, so instanced draws go down the strip path only; DrawStrip can also draw a plain
// triangle list.
WK_EXPORT bool DrawStripInstanced(void* indexBuffer, int startIndex, int indexCount, int vertexCount, int instanceCount, void* context) { return Draw().DrawStripInstanced(S(context), IB(indexBuffer), startIndex, indexCount, vertexCount, instanceCount); }
// The count comes before the start, here and in DrawPoints, while DrawStrip takes the start first.
// All are ints, so swapped arguments compile and draw the wrong range.
WK_EXPORT bool DrawQuads(int vertexCount, int startVertex, void* context) { return Draw().DrawQuads(S(context), vertexCount, startVertex); }
WK_EXPORT bool DrawPoints(double pointSize, int count, int start, void* context) { return Draw().DrawPoints(S(context), pointSize, count, start); }
WK_EXPORT bool DrawLineStrip(void* vertexBuffer, const float* rgba, unsigned vertexCount, float width, void* context) { return Draw().DrawLineStrip(S(context), VB(vertexBuffer), rgba, vertexCount, width); }
WK_EXPORT bool DrawAALine(const float* rgba, double width, const double* p1, const double* p2, void* context) { return Draw().DrawAALine(S(context), rgba, width, p1, p2); }
// The points arrive as void and are cast unchecked: the caller has to pass the address of a
// Welkara::LinePointList, not of a bare array of coordinates.
WK_EXPORT void DrawAALines(const float* rgba, double width, const void* points, void* context) { Draw().DrawAALines(S(context), rgba, width, static_cast<const Welkara::LinePointList*>(points)); }

// Textures.
WK_EXPORT bool LoadTextureFromFile(const char* resourceName, void** textureOut, bool flagA, bool flagB, const char* debugName) { return Textures().LoadFromFile(resourceName, textureOut, flagA, flagB, debugName); }
// The plain name stands for one format: this goes to the luminance-alpha loader, and float and 3D
// texels have exports of their own.
WK_EXPORT bool LoadTexture(const void* pixels, int width, int height, void** textureOut, bool flagA, bool flagB, const char* debugName) { return Textures().LoadLuminanceAlpha(pixels, width, height, textureOut, flagA, flagB, debugName); }
WK_EXPORT bool LoadFloatTextureRGB(const float* pixels, int width, int height, void** textureOut, const char* debugName) { return Textures().LoadFloatRGB(pixels, width, height, textureOut, debugName); }
WK_EXPORT bool LoadFloatTexture(const float* pixels, int width, int height, void** textureOut, const char* debugName) { return Textures().LoadFloat(pixels, width, height, textureOut, debugName); }
WK_EXPORT bool Load3DTexture(const void* texels, int width, int height, int depth, void** textureOut, bool flagA, bool flagB, bool flagC, const char* debugName) { return Textures().Load3D(texels, width, height, depth, textureOut, flagA, flagB, flagC, debugName); }
WK_EXPORT bool Load3DTextureRGB(const void* texels, int width, int height, int depth, void** textureOut, bool flagA, bool flagB, bool flagC, const char* debugName) { return Textures().Load3DRGB(texels, width, height, depth, textureOut, flagA, flagB, flagC, debugName); }
WK_EXPORT bool Load3DTextureLA(const void* texels, int width, int height, int depth, void** textureOut, bool flagA, bool flagB, bool flagC, const char* debugName) { return Textures().Load3DLA(texels, width, height, depth, textureOut, flagA, flagB, flagC, debugName); }
// Eight ints stand in a row: the extent, the offset, then the row and slice pitch. The compiler
// cannot catch a swap, so keep this order when editing either side.
WK_EXPORT bool SubLoad3DTextureLA(const void* texels, int width, int height, int depth, int x, int y, int z, int rowPitch, int slicePitch, void* texture, void* context) { return Textures().SubLoad3DLA(texels, width, height, depth, x, y, z, rowPitch, slicePitch, Tex(texture)); }
WK_EXPORT bool Load3DTextureFloat(const float* texels, int width, int height, int depth, void** textureOut, bool flagA, bool flagB, bool flagC, const char* debugName) { return Textures().Load3DFloat(texels, width, height, depth, textureOut, flagA, flagB, flagC, debugName); }
WK_EXPORT void CreateLuminanceTexture(int width, int height, void** textureOut, const char* debugName) { Textures().CreateLuminance(width, height, textureOut, debugName); }
// The stream is not passed on, so the copy works on whichever OpenGL context is current on the
// calling thread.
WK_EXPORT void CopyLuminanceFromScreen(int x, int y, int width, int height, void* texture, void* context) { Textures().CopyLuminanceFromScreen(x, y, width, height, Tex(texture)); }
WK_EXPORT void CopyLuminanceIntoTexture(void* texture, const void* pixels, int width, int height, void* context) { Textures().CopyLuminanceIntoTexture(Tex(texture), pixels, width, height); }
// This and Enable3DTexture make the same call. Whether the texture is 2D or 3D is not said here,
// so it can only be learned from the TextureGL.
WK_EXPORT void EnableTexture(void* texture, int unit, void* context) { Textures().Enable(S(context), Tex(texture), unit); }
WK_EXPORT void Enable3DTexture(void* texture, int unit, void* context) { Textures().Enable(S(context), Tex(texture), unit); }
// Only the unit is given, not the texture or its kind, so TextureCommands has to clear the unit
// without being told what was bound there.
WK_EXPORT void DisableTexture(int unit, void* context) { Textures().Disable(S(context), unit); }
// Textures are released through TextureCommands, not deleted here as buffers and shaders are, and
// the caller gets its answer.
WK_EXPORT bool ReleaseTexture(void* texture) { return Textures().Release(Tex(texture)); }
// Packs the OpenGL texture name into a pointer as GetShaderProgramObject does: texture 5 becomes
// the address 0x5. Only calls that want the bare name can use it; the texture exports need the
// TextureGL handle.
WK_EXPORT void* GetNativeTexture(void* texture) { return texture ? reinterpret_cast<void*>(static_cast<std::uintptr_t>(Tex(texture)->name)) : nullptr; }
WK_EXPORT bool GetPixels(int x, int y, int width, int height, void* out, bool flag, void* context) { return Textures().GetPixels(x, y, width, height, out); }
WK_EXPORT bool SetPixels(int x, int y, int width, int height, const void* pixels, void* context) { return Textures().SetPixels(x, y, width, height, pixels); }

// Render targets and textures.
WK_EXPORT void InitRenderTarget(int width, int height, void** targetOut) { Out(targetOut, RenderTargetGL::Create(width, height)); }
// No context comes with this call, so the back-end's current stream is used, and SetContext has to
// have chosen the right one before.
WK_EXPORT void MakeRenderTargetCurrent(void* target) { if (target) Target(target)->Begin(B().Current()); }
WK_EXPORT void RestoreRenderTarget(void* target) { if (target) Target(target)->End(); }
// Both handles are tested because CopyInto takes the render texture by reference, and a null
// pointer must not be dereferenced to make one.
WK_EXPORT bool CopyRenderTargetInto(void* target, void* renderTexture) { return target && renderTexture && Target(target)->CopyInto(*RT(renderTexture)); }
WK_EXPORT void SetRenderTargetDrawnDepth(void* target, float depth) { if (target) Target(target)->DrawnAtDepth(depth); }
WK_EXPORT void ReleaseRenderTarget(void* target) { delete Target(target); }
// The first of the two false values asks for a plain texture; InitRenderTextureCube passes true
// there. The texture is made before Out looks at the slot, so a null slot costs a creation and a
// deletion.
WK_EXPORT bool InitRenderTexture(int width, int height, void** textureOut, const char* debugName, void* context) { return Out(textureOut, RenderTextureGL::Create(width, height, false, false, debugName)); }
// Plain and cube render textures are one class and share Begin. A plain one has a single image, so
// its face is fixed at 0.
WK_EXPORT void MakeRenderTextureCurrent(void* renderTexture, bool flag) { if (renderTexture) RT(renderTexture)->Begin(flag, 0); }
WK_EXPORT void MakeRenderTextureRegionCurrent(void* renderTexture, int x, int y, int width, int height) { if (renderTexture) RT(renderTexture)->BeginRegion(x, y, width, height); }
// Despite its name this binds nothing itself: it calls End, which closes what
// MakeRenderTextureCurrent or MakeRenderTextureRegionCurrent began.
WK_EXPORT void BindRenderTexture(void* renderTexture, Welkara::Camera* camera) { if (renderTexture) RT(renderTexture)->End(); }
// The slot is written only when both pointers are given, so callers should clear it beforehand.
WK_EXPORT void GetRenderTextureTextureHandle(void* renderTexture, void** textureOut) { if (renderTexture && textureOut) *textureOut = RT(renderTexture)->Texture(); }
WK_EXPORT void ReleaseRenderTexture(void* renderTexture) { delete RT(renderTexture); }
// Unlike the plain version, this hands Create the stream as well, looked up from the context.
WK_EXPORT bool InitRenderTextureCube(int width, int height, void** cubeOut, bool flagA, bool flagB, const char* debugName, void* context) { return Out(cubeOut, RenderTextureGL::Create(width, height, true, flagB, debugName, &S(context))); }
WK_EXPORT void MakeRenderTextureCubeCurrent(void* cube, bool flag, int face) { if (cube) RT(cube)->Begin(flag, face); }
WK_EXPORT void BindRenderTextureCube(void* cube) { if (cube) RT(cube)->End(); }
WK_EXPORT void GetRenderTextureCubeTextureHandle(void* cube, void** textureOut) { if (cube && textureOut) *textureOut = RT(cube)->Texture(); }
WK_EXPORT void ReleaseRenderTextureCube(void* cube) { delete RT(cube); }

// Occlusion queries.
WK_EXPORT void StartOcclusionQuery(void** querySlot) { OcclusionQuery::Start(querySlot); }
// Wants the query itself, not the address of the slot that StartOcclusionQuery takes. A void**
// converts silently to void*, so passing the slot by mistake still compiles.
WK_EXPORT void EndOcclusionQuery(void* query) { OcclusionQuery::End(query); }
WK_EXPORT int GetOcclusionQueryResult(void* query) { return OcclusionQuery::Result(query); }

// Every export has exactly the shape the library binds.
#define WK_BACKEND_FUNCTION(Ret, Name, Params, Args) \
    static_assert(std::is_same<decltype(&::Name), WelkaraBackend::Name##Fn>::value, #Name " has the bound shape");
#include <WelkaraBackend/BackendFunctions.inc>
