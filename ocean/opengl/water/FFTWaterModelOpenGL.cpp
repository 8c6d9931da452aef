/*
 * Feeds the simulated sea surface to the grid's OpenGL programs as a displacement texture and a
 * mipmapped slope-foam texture, and reads height maps back for sampling on the host. Initialize
 * makes the textures and offers them to the FFT back-end, which either writes them itself or
 * leaves arrays for Prepare to upload. Grid and patch draws both go through Prepare, which differs
 * between them only in the program and the uniform slots. Height maps take a separate path:
 * CopyHeightMap starts or makes a copy per camera and SampleHeightMap reads it, both under
 * heightMapMutex_.
 */
#include "FFTWaterModelOpenGL.h"

#include "opengl/grid/EffectContainerOpenGL.h"
#include "opengl/base/GLCapabilities.h"
#include "opengl/base/GLEntryPoints.h"
#include "opengl/grid/GridSamplerUnitsOpenGL.h"
#include "opengl/base/GLExtensions.h"
#include "opengl/base/OpenGLUtils.h"
#include "opengl/base/TextureBindingOpenGL.h"
#include "opengl/base/UniformBufferOpenGL.h"
#include "opengl/base/UniformTableOpenGL.h"

#include <Marova/Camera.h>
#include <Marova/Configuration.h>
#include <Marova/Environment.h>
#include <Marova/Stream.h>

#include "opengl/base/EnvironmentOpenGL.h"
#include "fft/FFT.h"
#include "base/LogMessage.h"

#include <algorithm>
#include <vector>

namespace Marova {

namespace {

// Both tables are generated from the same parameter list, so that a slot's name and kind cannot
// drift apart. Name has to be a string literal, since it is joined to the prefix at compile time.
// The macro is defined differently for each table, so the list has to undefine it after use.
const char* const kWaterUniformNames[FFTWaterUniformTableGL::kSlotCount] = {
#define MAROVA_WATER_PARAMETER(Id, Name, Kind) "marv_" Name,
#include "water/WaterParameterList.inc"
};

const UniformKind kWaterUniformKinds[FFTWaterUniformTableGL::kSlotCount] = {
#define MAROVA_WATER_PARAMETER(Id, Name, Kind) ParameterKindGL::Kind,
#include "water/WaterParameterList.inc"
};

UniformKind WaterUniformKind(int slot) { return kWaterUniformKinds[slot]; }

// The slope-foam arrays as the texture's first level to upload(level, width,
// height, texels), and with the chain, each level built from it in turn.
template <typename Upload>
void UploadSlopeFoamLevels(const float* slopeFoam, int nx, int ny, BoxMipChain* chain, const Upload& upload)
{
    // Level 0 goes up straight from the array. Without a chain that is all, and the caller sees to
    // the smaller levels.
    upload(0, nx, ny, slopeFoam);
    if (!chain) return;
    chain->Build(slopeFoam, nx, ny, 4);
    // The chain counts its levels from 1, as level 0 is the array itself. GetLevel sets w and h to
    // the size of the level it returns.
    for (int level = 1, w = 0, h = 0; level <= chain->GetLevelCount(); ++level) {
        const float* texels = chain->GetLevel(level, w, h);
        upload(level, w, h, texels);
    }
}

// Null when the environment has no OpenGL side, so callers check the result before they use it.
const GLCapabilities* CapabilitiesOf(const Environment* environment)
{
    const EnvironmentGL* environmentGL = EnvironmentGL::Get(environment);
    return environmentGL ? environmentGL->GetCapabilities() : nullptr;
}

} // namespace

// The name table handed to records_ is static and so outlives it. The textures are not made here
// but in Initialize.
FFTWaterModelOpenGL::FFTWaterModelOpenGL(Environment* environment, WaterModelType type, int quality)
    : FFTWaterModel(environment, type, quality), records_(this, kWaterUniformNames, WaterUniformKind)
{
}

// Without an environment the texture names are not deleted. The pixel buffers and fences of each
// camera's copy are released under the mutex, after this model has been taken off that camera's
// destruction listeners.
FFTWaterModelOpenGL::~FFTWaterModelOpenGL()
{
    if (environment_) {
        EnvironmentGL* environmentGL = EnvironmentGL::Get(environment_);
        OpenGLUtils::DeleteTexture(displacementName_, environmentGL);
        OpenGLUtils::DeleteTexture(slopeFoamName_, environmentGL);
    }
    {
        MutexLock lock(heightMapMutex_);
        for (auto& entry : heightMapCopies_) {
            entry.first->RemoveDestructionListeners(this);
            ReleasePixelBuffers(entry.second);
        }
    }
    records_.Clear();
}

bool FFTWaterModelOpenGL::Initialize(const WaterModelInitRecord& record, bool)
{
    const GLCapabilities* capabilities = CapabilitiesOf(environment_);
    if (!FFTWaterModel::Initialize(record, capabilities && capabilities->bindlessTextures)) return false;
    // These flags must be set before CreateTextures, which picks the way mipmaps are made from
    // hasFramebufferObjects_.
    hasFramebufferObjects_ = HasExtension("GL_EXT_framebuffer_object");
    // Reading back through pixel buffers needs the buffers as well as fences to tell when a copy
    // has arrived, and the configuration must ask for it too. Otherwise CopyHeightMap reads
    // straight into host memory.
    usePixelBuffers_ = HasExtension("GL_ARB_pixel_buffer_object") && HasExtension("GL_ARB_sync");
    bool usePBO = false;
    Configuration::GetBool("height-map-copy-use-pbo", &usePBO);
    if (!usePBO) usePixelBuffers_ = false;
    return CreateTextures();
}

bool FFTWaterModelOpenGL::CreateTextures()
{
    // The largest value serves as "nothing uploaded yet", so that the first Prepare finds a
    // different generation and uploads the arrays.
    uploadedGeneration_ = ~std::uint64_t(0);
    glGenTextures(1, &displacementName_);
    glBindTexture(GL_TEXTURE_2D, displacementName_);
    OpenGLUtils::SetTextureWrap(GL_REPEAT, GL_REPEAT);
    // No mipmap filter here, so level 0 alone makes the texture complete. Its contents are
    // undefined until the first write.
    OpenGLUtils::SetTextureFilter(GL_LINEAR, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, nx_, ny_, 0, GL_RGB, GL_FLOAT, nullptr);

    glGenTextures(1, &slopeFoamName_);
    glBindTexture(GL_TEXTURE_2D, slopeFoamName_);
    OpenGLUtils::SetTextureWrap(GL_REPEAT, GL_REPEAT);
    OpenGLUtils::SetTextureFilter(GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR);
    // Four floats per texel of the largest level. The smaller levels read only the start of the
    // same array.
    const std::vector<float> zeros(static_cast<std::size_t>(nx_) * ny_ * 4, 0.0f);
    const GLCapabilities* capabilities = CapabilitiesOf(environment_);
    // Three ways to get the smaller levels: the driver rebuilds them whenever level 0 is written,
    // the host builds and uploads them, or glGenerateMipmap is called. The choice made here is
    // kept in builtMipChain_ and decides how Prepare uploads later.
    const bool automaticMipmaps =
        environment_ && !hasFramebufferObjects_ && environment_->GetRendererType() < OPENGL_CORE_A;
    builtMipChain_ = !automaticMipmaps && capabilities && capabilities->UploadsBuiltMipLevels();
    if (automaticMipmaps) {
        // Set before the image is specified, so that this first upload already fills the smaller
        // levels.
        glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_TRUE);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, nx_, ny_, 0, GL_RGBA, GL_FLOAT, zeros.data());
    } else if (builtMipChain_) {
        // Every level of zeros, so that the texture is never drawn into.
        for (int level = 0, w = nx_, h = ny_;; ++level, w = std::max(w / 2, 1), h = std::max(h / 2, 1)) {
            // Each side is halved and held at 1 until both are 1. A 512 by 256 texture goes
            // 512x256, 256x128 and so on to 2x1 and 1x1, ten levels in all. The mipmap filter
            // needs the full chain, or the texture is incomplete.
            glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA32F, w, h, 0, GL_RGBA, GL_FLOAT, zeros.data());
            if (w == 1 && h == 1) break;
        }
    } else {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, nx_, ny_, 0, GL_RGBA, GL_FLOAT, zeros.data());
        if (GLFunctions().glGenerateMipmap) GLFunctions().glGenerateMipmap(GL_TEXTURE_2D);
    }

    // Comes after both textures have storage, as the back-end may write into them. On failure the
    // names are kept, and the destructor deletes them.
    if (!fft_ || !fft_->SetOutputTextures(displacementName_, slopeFoamName_)) return false;

    // Handles carry the names; GetTextures yields slope-foam first.
    slopeFoamTexture_ = reinterpret_cast<void*>(static_cast<std::uintptr_t>(slopeFoamName_));
    displacementTexture_ = reinterpret_cast<void*>(static_cast<std::uintptr_t>(displacementName_));

    bool labels = false;
    Configuration::GetBool("enable-renderer-object-names", &labels);
    // The label entry point is missing on drivers without debug support. A length of -1 tells
    // OpenGL that the string ends at its null character.
    if (labels && GLFunctions().glObjectLabel) {
        GLFunctions().glObjectLabel(GL_TEXTURE, displacementName_, -1, "FFTWaterModelOpenGL::Displacement Texture");
        GLFunctions().glObjectLabel(GL_TEXTURE, slopeFoamName_, -1, "FFTWaterModelOpenGL::Sloap Foam Texture");
    }
    return true;
}

FFTWaterUniformsGL* FFTWaterModelOpenGL::FindUniforms(EffectContainerGL* container)
{
    return records_.Find(container, environment_);
}

// The pointer passed as a stream is really the grid's EffectContainerGL, here and in the two
// overrides below; a real Stream would be misread. Asking for the record now does the uniform
// lookup before the first draw.
void FFTWaterModelOpenGL::SetupContext(Stream* context)
{
    FindUniforms(reinterpret_cast<EffectContainerGL*>(context));
}

bool FFTWaterModelOpenGL::PrepShaders(double time, Stream* context, Camera* camera)
{
    return PrepGridShaders(time, reinterpret_cast<EffectContainerGL*>(context), camera);
}

bool FFTWaterModelOpenGL::PrepPatchShaders(Stream* context, Camera* camera)
{
    // This call brings no time, so the patch uses the model's stored time_.
    return PrepPatchShaders(time_, reinterpret_cast<EffectContainerGL*>(context), camera);
}

bool FFTWaterModelOpenGL::PrepGridShaders(double time, EffectContainerGL* container, Camera* camera)
{
    return Prepare(time, container, camera, false);
}

bool FFTWaterModelOpenGL::PrepPatchShaders(double time, EffectContainerGL* container, Camera* camera)
{
    return Prepare(time, container, camera, true);
}

// Common path of the grid and patch draws: prepare the base model, bring both textures up to date
// on their units, then write the uniforms. It returns false, with no texture or uniform touched
// here, if the container, its record or the capabilities are missing or the base model fails. When
// both draws use the same arrays, the second finds the generation unchanged and uploads nothing.
bool FFTWaterModelOpenGL::Prepare(double time, EffectContainerGL* container, Camera* camera, bool patch)
{
    if (!container) return false;
    // The back-end issues through the container's stream.
    if (!FFTWaterModel::PrepShaders(time, container->GetStream(), camera)) return false;
    FFTWaterUniformsGL* record = FindUniforms(container);
    const GLCapabilities* capabilities = CapabilitiesOf(environment_);
    if (!record || !capabilities) return false;

    const GLuint program = patch ? container->GetPatchProgram() : container->GetProgram();
    const std::int32_t* slot = patch ? record->patch.slots : record->grid.slots;
    Stream* stream = container->GetStream();
    UniformBufferGL* parameters = container->GetParameterBlock();
    // An empty block description is passed on when the container has no parameter block.
    const UniformBlockData block = parameters ? parameters->GetSystemBlock() : UniformBlockData();
    const bool programUniforms = capabilities->programUniforms != 0;
    using T = FFTWaterUniformTableGL;

    const GLenum displacementUnit = GetGridSamplerUnit(kDisplacementMapSampler);
    const GLenum slopeFoamUnit = GetGridSamplerUnit(kSlopeFoamMapSampler);
    const bool uploaded = !fft_ || !fft_->WritesOutputTextures();
    // Written anew by the back-end each frame, or uploaded from arrays that
    // changed since the last upload.
    const bool fresh = !uploaded || uploadedGeneration_ != GetArraysGeneration();
    // TexSubImage2D writes into the texture bound at the active unit, so the bind has to come
    // before the upload.
    OpenGLUtils::BindTexture2D(displacementName_, displacementUnit, stream);
    if (uploaded && fresh)
        stream->TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, nx_, ny_, GL_RGB, GL_FLOAT, displacementCopy_);
    // On a rasterizer on the host the slope-foam levels go up built, where
    // generating them would draw each level as a target of its own; and,
    // where the commands go out at once, into a texture made anew: llvmpipe
    // waits for everything queued before it writes into a texture that a
    // scene it still holds has read (finished ones too, as the last frames'
    // sea), which held the frame some 10 ms every other frame.
    const bool chainUploaded = uploaded && builtMipChain_;
    const EnvironmentGL* environmentGL = EnvironmentGL::Get(environment_);
    // RenewSlopeFoamTexture stands last because it has side effects: it runs only once the other
    // conditions hold. It replaces slopeFoamName_, so the bind below must come after it.
    const bool renewed = chainUploaded && fresh && environmentGL && stream == environmentGL->GetStream() &&
                         RenewSlopeFoamTexture(slopeFoamUnit);
    OpenGLUtils::BindTexture2D(slopeFoamName_, slopeFoamUnit, stream);
    if (uploaded && fresh && !renewed) {
        UploadSlopeFoamLevels(slopeFoam_, nx_, ny_, chainUploaded ? &slopeFoamChain_ : nullptr,
                              [stream](int level, int w, int h, const float* texels) {
                                  stream->TexSubImage2D(GL_TEXTURE_2D, level, 0, 0, w, h, GL_RGBA, GL_FLOAT, texels);
                              });
        // Recorded only after the slope-foam upload, since both textures go by the same
        // generation. A renewed texture has recorded it already.
        uploadedGeneration_ = GetArraysGeneration();
    }
    // Works on the texture bound last, so no other bind may come between the slope-foam bind and
    // this call. Textures written by the back-end get new levels on each call, as fresh is then
    // true throughout.
    if (fresh && !chainUploaded &&
        (hasFramebufferObjects_ || (environment_ && environment_->GetRendererType() > OPENGL_LEGACY)))
        stream->GenerateMipmap(GL_TEXTURE_2D);

    // Both textures are on their units now; uploaded ones are read there
    // even with bindless textures.
    const TextureBindingGL binding(
        uploaded ? TextureBindingGL::kTextureUnit : TextureBindingGL::ChoosePath(*capabilities), program,
        container->GetTextureHandleBlock(), programUniforms, stream);
    binding.Assign(displacementName_, displacementUnit, slot[T::kDisplacementMap]);
    binding.Assign(slopeFoamName_, slopeFoamUnit, slot[T::kSlopeFoamMap]);

    const float zoom = environment_ ? environment_->GetZoom() : 1.0f;
    OpenGLUtils::SetUniform2f(program, slot[T::kTextureSize], tileSizeX_, tileSizeY_, block, programUniforms, stream);
    OpenGLUtils::SetUniform1f(program, slot[T::kNoiseAmplitude], currentNoiseAmplitude_, block, programUniforms,
                              stream);
    // The shader gets reciprocals, and the zoom stretches the distances first: a distance of 1000
    // at zoom 2 becomes 1/2000, or 0.0005. The product must not be zero.
    OpenGLUtils::SetUniform1f(program, slot[T::kInvNoiseDistance], 1.0f / (noiseDistance_ * zoom), block,
                              programUniforms, stream);
    OpenGLUtils::SetUniform1f(program, slot[T::kInvDampingDistance],
                              1.0f / (displacementDampingDistance_ * zoom), block, programUniforms, stream);
    OpenGLUtils::SetUniform1f(program, slot[T::kTextureLODBias], lodBias_, block, programUniforms, stream);
    OpenGLUtils::SetUniform1f(program, slot[T::kTime], static_cast<float>(time), block, programUniforms, stream);
    return true;
}

// Replaces the slope-foam texture with a new one filled from the arrays, using direct OpenGL calls
// and no stream. Prepare calls it only when the host uploads, so no back-end is writing into the
// old texture. If no name can be made, it returns false before anything has changed, and Prepare
// uploads into the old texture.
bool FFTWaterModelOpenGL::RenewSlopeFoamTexture(unsigned unit)
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    if (!texture) return false;
    if (auto activeTexture = GLFunctions().glActiveTexture) activeTexture(unit);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Wrap and filter belong to the texture object, so the new one needs them set again, the same
    // as in CreateTextures.
    OpenGLUtils::SetTextureWrap(GL_REPEAT, GL_REPEAT);
    OpenGLUtils::SetTextureFilter(GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR);
    UploadSlopeFoamLevels(slopeFoam_, nx_, ny_, &slopeFoamChain_, [](int level, int w, int h, const float* texels) {
        glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA32F, w, h, 0, GL_RGBA, GL_FLOAT, texels);
    });
    // The draws queued with the old texture keep it until they are drawn.
    OpenGLUtils::DeleteTexture(slopeFoamName_, EnvironmentGL::Get(environment_));
    // The handle given out by GetTextures carries the name, so it has to change together with
    // slopeFoamName_.
    slopeFoamName_ = texture;
    slopeFoamTexture_ = reinterpret_cast<void*>(static_cast<std::uintptr_t>(slopeFoamName_));
    uploadedGeneration_ = GetArraysGeneration();
    return true;
}

void FFTWaterModelOpenGL::ReloadShaders() { records_.Reload(grid_, environment_); }

// --- Height-map copies ---------------------------------------------------------

namespace {

void UnmapBuffer(HeightMapPixelBuffers& pixels, int i)
{
    const GLEntryPoints& gl = GLFunctions();
    if (!pixels.mapped[i]) return;
    gl.glBindBuffer(GL_PIXEL_PACK_BUFFER, pixels.buffers[i]);
    gl.glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
    // The binding is cleared because, while a pack buffer is bound, glGetTexImage takes its
    // pointer as an offset into that buffer and not as host memory.
    gl.glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    pixels.mapped[i] = 0;
    pixels.mappedData[i] = nullptr;
}

} // namespace

// Deletes the fences, then unmaps and deletes the buffers, then frees the record. userData ends up
// null, so a second call for the same copy does nothing.
void FFTWaterModelOpenGL::ReleasePixelBuffers(HeightMapCopy* copy)
{
    if (!copy || !copy->userData) return;
    HeightMapPixelBuffers* pixels = static_cast<HeightMapPixelBuffers*>(copy->userData);
    const GLEntryPoints& gl = GLFunctions();
    for (int i = 0; i < 2; ++i) {
        if (pixels->fences[i]) gl.glDeleteSync(static_cast<GLsync>(pixels->fences[i]));
        pixels->fences[i] = nullptr;
        if (pixels->buffers[i]) {
            UnmapBuffer(*pixels, i);
            gl.glDeleteBuffers(1, &pixels->buffers[i]);
        }
    }
    delete pixels;
    copy->userData = nullptr;
}

// Reads the height map back for one camera. With pixel buffers the copy is only started here and
// SampleHeightMap picks it up later; without them the call returns with the texels in copy->data.
// The OpenGL calls are direct, so the context must be current on this thread. A zero height map
// still makes the camera's entry and its destruction listener, but copies nothing.
void FFTWaterModelOpenGL::CopyHeightMap(std::uint64_t heightMap, const Matrix4& worldToTexture, void*,
                                        Camera* camera)
{
    MutexLock lock(heightMapMutex_);
    HeightMapCopy*& copy = heightMapCopies_[camera];
    if (!copy) {
        copy = new HeightMapCopy();
        copy->userData = new HeightMapPixelBuffers();
        if (camera) camera->AddDestructionListener(&FFTWaterModel::OnCameraDestroyed, this);
    }
    if (heightMap == 0) return;
    HeightMapPixelBuffers& pixels = *static_cast<HeightMapPixelBuffers*>(copy->userData);
    const GLEntryPoints& gl = GLFunctions();

    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(heightMap));
    GLint width = 0, height = 0;
    // The size comes from the texture itself, so a resized height map is noticed without being
    // announced.
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);

    if (width != copy->width || height != copy->height) {
        copy->width = width;
        copy->height = height;
        // The read-back writes one float per texel whatever the texture's
        // format, so the buffers hold exactly that.
        const int size = width * height * static_cast<int>(sizeof(float));
        // A new size needs new stores, so both buffers and their fences are replaced. A map of
        // 1024 by 1024 takes 4,194,304 bytes in each.
        if (usePixelBuffers_ && size > 0) {
            for (int i = 0; i < 2; ++i) {
                if (pixels.buffers[i]) {
                    UnmapBuffer(pixels, i);
                    gl.glDeleteBuffers(1, &pixels.buffers[i]);
                }
                if (pixels.fences[i]) gl.glDeleteSync(static_cast<GLsync>(pixels.fences[i]));
                pixels.fences[i] = nullptr;
                gl.glGenBuffers(1, &pixels.buffers[i]);
                gl.glBindBuffer(GL_PIXEL_PACK_BUFFER, pixels.buffers[i]);
                gl.glBufferData(GL_PIXEL_PACK_BUFFER, size, nullptr, GL_STREAM_READ);
                gl.glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
                // The new store holds nothing yet; clearing this flag keeps SampleHeightMap off it
                // until a copy has been started.
                pixels.filled[i] = 0;
            }
        }
        // Host memory is needed only when there are no pixel buffers to read into.
        if (pixels.buffers[0] == 0) {
            GetAllocator()->Free(copy->data);
            copy->data = static_cast<float*>(GetAllocator()->Allocate(static_cast<std::size_t>(width) * height *
                                                                      sizeof(float)));
        }
    }

    if (pixels.buffers[0] && pixels.buffers[1]) {
        // The two buffers take turns (0, 1, 0, ...), so a new copy goes into one while the other
        // still holds the copy before it.
        pixels.current = 1 - pixels.current;
        const int i = pixels.current;
        // Each buffer keeps the matrix its height map was drawn with. A sample taken from the
        // older buffer must not use the newer matrix.
        pixels.pendingMatrices[i] = worldToTexture;
        gl.glBindBuffer(GL_PIXEL_PACK_BUFFER, pixels.buffers[i]);
        // SampleHeightMap leaves a buffer mapped after reading, and OpenGL refuses to write into a
        // mapped buffer, so it is unmapped first.
        if (pixels.mapped[i]) {
            gl.glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
            pixels.mapped[i] = 0;
            pixels.mappedData[i] = nullptr;
        }
        // With the pack buffer bound, null means offset 0 in that buffer, and the transfer need
        // not finish before the call returns.
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RED, GL_FLOAT, nullptr);
        if (pixels.fences[i]) gl.glDeleteSync(static_cast<GLsync>(pixels.fences[i]));
        // Placed after the read-back command, so that its signal means the texels have arrived.
        pixels.fences[i] = gl.glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        pixels.filled[i] = 1;
        gl.glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    } else if (copy->data) {
        copy->worldToTexture = worldToTexture;
        // With no pack buffer bound, this waits until the texels are in host memory, so matrix and
        // data belong together at once.
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RED, GL_FLOAT, copy->data);
        copy->revision = ++heightMapCopyRevisions_;
    }
}

// Samples the newest height map that can be read without waiting, and falls back to the base class
// when there are no pixel buffers, the chosen one is unfilled or mapping fails. It may map a
// buffer, so it too needs the context current. The inner scope ends the lock before the base class
// is called.
float FFTWaterModelOpenGL::SampleHeightMap(const Vector3& point, float defaultValue, Camera* camera)
{
    {
        MutexLock lock(heightMapMutex_);
        const auto entry = heightMapCopies_.find(camera);
        HeightMapCopy* copy = entry == heightMapCopies_.end() ? nullptr : entry->second;
        HeightMapPixelBuffers* pixels = copy ? static_cast<HeightMapPixelBuffers*>(copy->userData) : nullptr;
        if (pixels && pixels->buffers[0] && pixels->buffers[1]) {
            const GLEntryPoints& gl = GLFunctions();
            const int current = pixels->current;
            int i = 1 - current;
            // A timeout of 0 only asks whether the newest copy has arrived. If it has not, the
            // older buffer is used, so the result may lag by one copy.
            if (pixels->fences[current] &&
                gl.glClientWaitSync(static_cast<GLsync>(pixels->fences[current]), 0, 0) == GL_ALREADY_SIGNALED)
                i = current;
            if (pixels->filled[i]) {
                // The mapping is kept for later samples, so many points read from the same copy
                // cost one map call.
                if (!pixels->mapped[i]) {
                    gl.glBindBuffer(GL_PIXEL_PACK_BUFFER, pixels->buffers[i]);
                    pixels->mappedData[i] = static_cast<float*>(gl.glMapBuffer(GL_PIXEL_PACK_BUFFER, GL_READ_ONLY));
                    pixels->mapped[i] = 1;
                    gl.glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
                }
                if (!pixels->mappedData[i]) {
                    LogMessage("Error mapping height map buffer.");
                } else {
                    copy->worldToTexture = pixels->pendingMatrices[i];
                    const Vector4 texture = Vector4(point.x, point.y, point.z, 1.0).MultiplyMatrix(copy->worldToTexture);
                    const double u = texture.x, v = texture.y;
                    // Written as a negated test so that NaN coordinates are turned away too.
                    // Keeping u and v below 1 also keeps column and row inside the map.
                    if (!(u >= 0.0 && u < 1.0 && v >= 0.0 && v < 1.0)) return -defaultValue;
                    const int column = static_cast<int>(copy->width * u);
                    const int row = static_cast<int>(copy->height * v);
                    const float scale = environment_ ? environment_->GetHeightMapScale() : 1.0f;
                    const float offset = environment_ ? environment_->GetHeightMapOffset() : 0.0f;
                    // Texels lie row after row. In a 4 by 4 map, u = 0.6 and v = 0.3 give column 2
                    // and row 1, so texel 2 + 4 * 1 = 6. A stored 0.75 with scale 100 and offset
                    // -50 is a height of 25.
                    return scale * pixels->mappedData[i][column + copy->width * row] + offset;
                }
            }
        }
    }
    return FFTWaterModel::SampleHeightMap(point, defaultValue, camera);
}

// A camera counts as having a height map once both pixel buffers or the host array exist. Failing
// that, a user height callback is enough, whatever the camera.
bool FFTWaterModelOpenGL::HasHeightMap(Camera* camera)
{
    {
        MutexLock lock(heightMapMutex_);
        const auto entry = heightMapCopies_.find(camera);
        if (entry != heightMapCopies_.end() && entry->second) {
            const HeightMapPixelBuffers* pixels = static_cast<const HeightMapPixelBuffers*>(entry->second->userData);
            if ((pixels && pixels->buffers[0] && pixels->buffers[1]) || entry->second->data) return true;
        }
    }
    return environment_ && environment_->GetUserHeightCallback();
}

void FFTWaterModelOpenGL::RemoveCamera(Camera* camera)
{
    MutexLock lock(heightMapMutex_);
    const auto entry = heightMapCopies_.find(camera);
    if (entry == heightMapCopies_.end()) return;
    // The buffers and fences are released before the base class handles the camera, while the
    // entry just found still leads to them.
    ReleasePixelBuffers(entry->second);
    FFTWaterModel::RemoveCamera(camera);
}

} // namespace Marova
