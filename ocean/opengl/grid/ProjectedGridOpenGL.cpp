/*
 * Draws the sea in OpenGL, either as a lattice laid over the view or as a mesh placed by a matrix
 * worked out from the camera, and lends its patch program to geometry the host draws itself.
 * Initialize builds the static buffers and the one-texel texture that the draws depend on, so it
 * has to succeed first. A grid draw looks up an effect container by stream, camera and program
 * parts, makes its program current, lets the wake, water and lighting models prepare it, binds the
 * geometry and commits the parameters, in that order. The grid is then lit directly, or written to
 * a surface buffer and lit in a second pass, and a coarser strip may follow for the depth texture.
 * The container map is guarded by a mutex, and ReloadShaders replaces all it holds, so container
 * pointers and program names do not outlive a reload.
 */
#include "ProjectedGridOpenGL.h"

#include "DepthTextureOpenGL.h"
#include "EffectContainerOpenGL.h"
#include "GridStripOpenGL.h"
#include "opengl/water/FFTWaterModelOpenGL.h"
#include "opengl/base/GLCapabilities.h"
#include "opengl/base/GLEntryPoints.h"
#include "opengl/base/OpenGLUtils.h"
#include "opengl/base/StreamScope.h"
#include "SurfaceBufferOpenGL.h"
#include "UnusedGridTextures.h"

#include <Marova/Camera.h>
#include <Marova/Configuration.h>
#include <Marova/Environment.h>

#include "opengl/base/EnvironmentOpenGL.h"
#include "base/LogMessage.h"
#include "base/ShaderFileNames.h"
#include "grid/GridFrame.h"
#include "grid/GridStripTiles.h"
#include "grid/GridWakeBounds.h"
#include "water/OceanLightingModel.h"
#include "wakes/WakeManager.h"
#include "opengl/wakes/WakeManagerOpenGL.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace Marova {

namespace {

void LabelBuffer(bool labels, GLuint buffer, const char* label)
{
    // The entry point is null where the driver has no object labels. A length of -1 tells GL that
    // the label ends at its null character.
    if (labels && buffer && GLFunctions().glObjectLabel) GLFunctions().glObjectLabel(GL_BUFFER, buffer, -1, label);
}

// The wake manager's and water model's context is the grid's effect container.
Stream* AsContext(EffectContainerGL* container) { return reinterpret_cast<Stream*>(container); }

// A run of the bound strip indices, paced where the capabilities say.
void DrawIndices(Stream* stream, const StripRange& indices, const GLCapabilities* caps)
{
    // Without capabilities the run goes out as one unpaced draw.
    DrawStripInPieces(stream, indices.first, indices.count, caps && caps->PacesStrips());
}

// The texture of one texel in place of the sea textures the draw cannot show
// (UnusedGridTextures.h).
void StandInForUnusedTextures(const GLCapabilities& caps, const UnusedGridTextures& unused, GLuint texture,
                              Stream* stream)
{
    if (caps.StandsInForUnusedTextures()) BindOverUnusedGridTextures(unused, texture, stream);
}

// The parts a grid draw can show, where the programs are trimmed: the
// program leaves out the breakers, the wakes, and the Kelvin wakes and
// propeller washes among them, where none can be seen, and the depth map the
// host does not give, whose screen position every vertex would hand on.
// Elsewhere the full program.
GridProgramParts PartsShown(const GLCapabilities& caps, const UnusedGridTextures& unused, bool breakingWaves,
                            const Environment& environment)
{
    // The default value stands for the full program, the one GetEffectContainer builds when it is
    // given no parts.
    GridProgramParts parts;
    if (!caps.TrimsGridPrograms()) return parts;
    // The breakers are dropped only when the grid has breaking waves and none can be seen. With
    // breaking waves switched off the flag stays true.
    parts.breakers = !(breakingWaves && unused.breaker);
    parts.wakes = !unused.wakes;
    parts.kelvinWakes = !unused.hullWake;
    parts.propWashes = !unused.wash;
    parts.depthMap = environment.GetDepthMap() != 0;
    return parts;
}

} // namespace

// Makes no buffers or textures: those wait for Initialize, which needs a current GL context. The
// mutex made here lasts until the end of the destructor.
ProjectedGridOpenGL::ProjectedGridOpenGL(bool breakingWaves, const UserShaderList& userShaders)
    : ProjectedGrid(breakingWaves), userShaders_(userShaders), effectContainersMutex_(CreateMutexCell())
{
}

ProjectedGridOpenGL::~ProjectedGridOpenGL()
{
    // GL names are deleted through the environment's GL side, so this part is skipped once the
    // environment is gone. The containers and maps below are freed either way.
    if (Environment* environment = GetEnvironment()) {
        EnvironmentGL* environmentGL = EnvironmentGL::Get(environment);
        OpenGLUtils::DeleteBuffer(gridVertexBuffer_, GL_ARRAY_BUFFER, environmentGL);
        OpenGLUtils::DeleteBuffer(gridIndexBuffer_, GL_ELEMENT_ARRAY_BUFFER, environmentGL);
        OpenGLUtils::DeleteBuffer(coarseIndexBuffer_, GL_ELEMENT_ARRAY_BUFFER, environmentGL);
        OpenGLUtils::DeleteBuffer(gridStripBuffer_, GL_ELEMENT_ARRAY_BUFFER, environmentGL);
        OpenGLUtils::DeleteBuffer(meshVertexBuffer_, GL_ARRAY_BUFFER, environmentGL);
        OpenGLUtils::DeleteBuffer(meshIndexBuffer_, GL_ELEMENT_ARRAY_BUFFER, environmentGL);
        OpenGLUtils::DeleteTexture(placeholderTexture_, environmentGL);
    }
    delete depthTextures_;
    delete surfaceBuffers_;
    {
        // The inner scope releases the lock before DestroyMutexCell: a mutex must not be destroyed
        // while it is held.
        MutexLock lock(effectContainersMutex_);
        for (auto& entry : effectContainers_) delete entry.second;
        effectContainers_.clear();
    }
    DestroyMutexCell(effectContainersMutex_);
}

// Null when the environment has no GL side. Draw tests this once, and the helpers it calls then
// use the result without testing it again.
const GLCapabilities* ProjectedGridOpenGL::Capabilities() const
{
    const EnvironmentGL* environmentGL = EnvironmentGL::Get(GetEnvironment());
    return environmentGL ? environmentGL->GetCapabilities() : nullptr;
}

// Callers compare this by order as well as by equality: values from OPENGL_CORE_A up take generic
// vertex attributes, lower ones the fixed vertex pointer. New renderer types have to keep to that
// order. Without an environment the value is 0.
int ProjectedGridOpenGL::RendererTypeValue() const
{
    return GetEnvironment() ? static_cast<int>(GetEnvironment()->GetRendererType()) : 0;
}

bool ProjectedGridOpenGL::Initialize(Environment* environment, WaterModelType waterModelType, int gridResolution,
                                     int meshResolution)
{
    // The base class goes first, because the resolutions and the mesh switch read further down
    // come from it.
    if (!ProjectedGrid::Initialize(environment, waterModelType, gridResolution, meshResolution)) return false;
    // glGetString gives null when no GL context is current, which ends the setup here.
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (!version) return false;
    // Compares the first character alone: a version string such as "1.5" is turned away, "2.1" or
    // "4.6" passes.
    if (version[0] < '2') {
        LogMessage("OpenGL 2.0 capabilities not present on this system.");
        return false;
    }
    GLint largestTexture = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largestTexture);
    // Has to come before the first DepthTextureGL is made, since FindDepthTexture reads the fitted
    // size at that moment.
    FitDepthTextureSize(largestTexture);
    bool labels = false;
    Configuration::GetBool("enable-renderer-object-names", &labels);
    if (!CreateGridBuffers(GetGridResolution(), labels)) return false;
    if (IsMeshEnabled() && !CreateMeshBuffers(GetMeshResolution(), labels)) return false;

    // One texel, read unfiltered: a rasterizer on the host runs every lookup
    // of the shader, also those of the maps a draw lacks, and filtering and
    // a level of detail would cost each of them.
    glGenTextures(1, &placeholderTexture_);
    // Four zero bytes, so a lookup gives 0 in every channel. The texture is handed to each effect
    // container and also bound by StandInForUnusedTextures.
    glBindTexture(GL_TEXTURE_2D, placeholderTexture_);
    const GLubyte texel[4] = {0, 0, 0, 0};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
    OpenGLUtils::SetTextureFilter(GL_NEAREST, GL_NEAREST);

    Configuration::GetBool("set-default-state", &setDefaultState_);
    Configuration::GetBool("avoid-opengl-stalls", &avoidStalls_);
    // The maps come last, so after a failed setup FindDepthTexture and FindSurfaceBuffer find none
    // and return null. The tests keep existing maps if Initialize runs again.
    if (!depthTextures_) depthTextures_ = new ContextDataMap<PairKey, DepthTextureGL>();
    if (!surfaceBuffers_) surfaceBuffers_ = new ContextDataMap<PairKey, SurfaceBufferGL>();
    return true;
}

// Fills the n x n lattice with two floats a vertex, then uploads it with two index strips that
// share it: the full one for the lit draw and the coarse one for the depth pass. False, on a side
// below 1 or when memory runs out, makes Initialize fail.
bool ProjectedGridOpenGL::CreateGridBuffers(int n, bool labels)
{
    if (n < 1) return false;
    std::vector<float> vertices;
    std::vector<std::uint32_t> indices;
    try {
        // Widened before the multiplication: at n = 50000 the product n * n is 2.5 billion, more
        // than an int holds.
        vertices.resize(static_cast<std::size_t>(n) * n * 2);
    } catch (const std::bad_alloc&) {
        LogMessage("Failed to allocate system memory for OpenGL vertex buffer");
        return false;
    }
    // The divisor is 1 for a single vertex, which avoids 0 / 0 and puts that vertex at (-1, -1).
    const float last = n > 1 ? static_cast<float>(n - 1) : 1.0f;
    for (int j = 0; j < n; ++j) {
        for (int k = 0; k < n; ++k) {
            float* v = &vertices[(static_cast<std::size_t>(j) * n + k) * 2];
            // Both coordinates run evenly from -1 to 1. With n = 5, last is 4 and j = 1 gives 1 /
            // 4 * 2 - 1 = -0.5, while j = 4 gives 1.
            v[0] = j / last * 2.0f - 1.0f;
            v[1] = k / last * 2.0f - 1.0f;
        }
    }
    try {
        indices = MakeStripIndices(n);
    } catch (const std::bad_alloc&) {
        LogMessage("Failed to allocate system memory for OpenGL index buffer");
        return false;
    }
    // Kept because the vector ends with this function, while BindGridGeometry still needs the
    // count to work out the buffer's size in bytes.
    gridIndexCount_ = static_cast<int>(indices.size());
    // BindGridGeometry tests the same capability to choose between buffer addresses and ordinary
    // binding.
    const bool direct = Capabilities() && Capabilities()->bindlessVertexBuffers;
    gridVertexBuffer_ = OpenGLUtils::CreateBuffer(GL_ARRAY_BUFFER, static_cast<int>(vertices.size() * sizeof(float)),
                                                  GL_STATIC_DRAW, vertices.data(), direct);
    gridIndexBuffer_ = OpenGLUtils::CreateBuffer(GL_ELEMENT_ARRAY_BUFFER,
                                                 static_cast<int>(indices.size() * sizeof(std::uint32_t)),
                                                 GL_STATIC_DRAW, indices.data(), direct);
    LabelBuffer(labels, gridVertexBuffer_, "ProjectedGridOpenGL::Vertex Buffer");
    LabelBuffer(labels, gridIndexBuffer_, "ProjectedGridOpenGL::Index Buffer");

    std::vector<std::uint32_t> coarse;
    try {
        // Sets coarseSide_ too, which CoarseDepthPass needs to find its rows. The indices number
        // the full lattice's vertices, so no second vertex buffer is made: n = 5 takes vertices 0,
        // 2 and 4 along a side (side 3), n = 6 takes 0, 2, 4 and 5 (side 4).
        coarse = MakeCoarseStripIndices(n, coarseSide_);
    } catch (const std::bad_alloc&) {
        LogMessage("Failed to allocate system memory for OpenGL index buffer");
        return false;
    }
    coarseIndexCount_ = static_cast<int>(coarse.size());
    coarseIndexBuffer_ = OpenGLUtils::CreateBuffer(GL_ELEMENT_ARRAY_BUFFER,
                                                   static_cast<int>(coarse.size() * sizeof(std::uint32_t)),
                                                   GL_STATIC_DRAW, coarse.data(), direct);
    LabelBuffer(labels, coarseIndexBuffer_, "ProjectedGridOpenGL::Depth Pass Index Buffer");
    return true;
}

// Lays out an m x m mesh with an even core and rings that stretch outwards. Positions are worked
// out in double and stored as four floats, x, y, height and 1, which is the 16-byte stride
// DrawMesh passes on.
bool ProjectedGridOpenGL::CreateMeshBuffers(int m, bool labels)
{
    if (m < 1) return false;
    std::vector<float> vertices;
    std::vector<std::uint32_t> indices;
    try {
        vertices.resize(static_cast<std::size_t>(m) * m * 4);
        indices = MakeStripIndices(m);
    } catch (const std::bad_alloc&) {
        LogMessage("Failed to allocate system memory for OpenGL vertex buffer");
        return false;
    }
    const double d = 4.0 * GetFFTTileSizeY();
    // The core takes three quarters of the cells and spans four FFT tiles: m = 128 gives g = 96, a
    // step of d / 96 and a core from index 16 to 112. With m = 1, g is 0 and the step falls back
    // to d instead of dividing by zero.
    const int g = static_cast<int>(0.75 * m);
    const double step = g > 0 ? d / g : d;
    // Mesh size over the even lattice's full width. The stretch below reaches this factor plus 1
    // at the outermost ring.
    const double h = GetMeshSize() / (m * step);
    const double half = m / 2.0;
    const int lo = m / 2 - g / 2;
    const int hi = m / 2 + g / 2;
    const bool round = !IsFlat();
    const double radius = GetMeanEarthRadius();
    for (int i = 0; i < m; ++i) {
        for (int k = 0; k < m; ++k) {
            double x = step * (k - half);
            double y = step * (i - half);
            if (i < lo || i > hi || k < lo || k > hi) {
                // Rings outside the even core stretch outwards to the mesh size.
                const int u = std::max({i - hi, lo - i, lo - k, k - hi});
                // The sixth power starts almost flat, so the rings join the core without a visible
                // jump. For m = 128 the first ring outside has u = 1 and (2 / 32)^6, about
                // 0.00000006; index 0 has u = 16 and a factor of 1, which puts the edge half the
                // mesh size beyond its even place.
                const double v = std::pow(2.0 * u / (0.25 * m), 6.0) * h + 1.0;
                x *= v;
                y *= v;
            }
            float* out = &vertices[(static_cast<std::size_t>(i) * m + k) * 4];
            out[0] = static_cast<float>(x);
            out[1] = static_cast<float>(y);
            // Lowers the vertex by the amount the earth curves away: with a radius of 6371 and a
            // distance of 100, in the same unit, the drop is about 0.785. The difference of two
            // large numbers needs double, as floats near 6371000 lie 0.5 apart.
            out[2] = round ? static_cast<float>(-(std::sqrt(x * x + y * y + radius * radius) - radius)) : 0.0f;
            out[3] = 1.0f;
        }
    }
    meshIndexCount_ = static_cast<int>(indices.size());
    meshVertexBuffer_ = OpenGLUtils::CreateBuffer(GL_ARRAY_BUFFER, static_cast<int>(vertices.size() * sizeof(float)),
                                                  GL_STATIC_DRAW, vertices.data(), false);
    meshIndexBuffer_ = OpenGLUtils::CreateBuffer(GL_ELEMENT_ARRAY_BUFFER,
                                                 static_cast<int>(indices.size() * sizeof(std::uint32_t)),
                                                 GL_STATIC_DRAW, indices.data(), false);
    LabelBuffer(labels, meshVertexBuffer_, "ProjectedGridOpenGL::Mesh Vertex Buffer");
    LabelBuffer(labels, meshIndexBuffer_, "ProjectedGridOpenGL::Mesh Index Buffer");
    return true;
}

// The container of the full program. The patch functions, the mesh and the shader getters all use
// this one.
EffectContainerGL* ProjectedGridOpenGL::GetEffectContainer(Stream* context, Camera* camera)
{
    return GetEffectContainer(context, camera, GridProgramParts());
}

// Finds or builds the container for this stream, camera and choice of parts. The build happens
// under the lock, so two calls for the same key cannot both build one. Null means that no stream
// could be had for the context.
EffectContainerGL* ProjectedGridOpenGL::GetEffectContainer(Stream* context, Camera* camera,
                                                           const GridProgramParts& parts)
{
    StreamScope scope(GetEnvironment(), context);
    Stream* stream = scope.GetStream();
    if (!stream) return nullptr;
    EffectContainerGL* made = nullptr;
    {
        MutexLock lock(effectContainersMutex_);
        // A reference into the map: a new key gets a null entry, and the assignment below fills it
        // in place.
        EffectContainerGL*& container = effectContainers_[ContainerKey{stream, camera, parts}];
        if (container) return container;
        container = made = new EffectContainerGL(stream, camera, this, userShaders_, placeholderTexture_, parts);
    }
    // The host sets up the full programs' context itself.
    if (parts.Index() != 0) SetupModels(made, camera);
    // Reached only for a container just built, as one already in the map returned above.
    return made;
}

// The pointers still belong to the grid and dangle after ReloadShaders or the destructor, so a
// caller should not keep the list.
void ProjectedGridOpenGL::GetEffectContainers(EffectContainerList& containers) const
{
    MutexLock lock(effectContainersMutex_);
    for (const auto& entry : effectContainers_) containers.push_back(entry.second);
}

// One depth texture for each stream and camera. Null before Initialize has finished or without a
// stream; callers test for it.
DepthTextureGL* ProjectedGridOpenGL::FindDepthTexture(Stream* stream, Camera* camera)
{
    if (!depthTextures_ || !stream) return nullptr;
    return depthTextures_->FindOrCreate(PairKey(stream, camera), [&] {
        return new DepthTextureGL(stream, camera, GetEnvironment(), GetDepthTextureSize());
    });
}

// Does for the full program what GetEffectContainer does by itself for the trimmed ones, and makes
// the depth texture ahead of the first draw.
bool ProjectedGridOpenGL::SetupContext(Stream* context, Camera* camera)
{
    StreamScope scope(GetEnvironment(), context);
    SetupModels(GetEffectContainer(context, camera), camera);
    FindDepthTexture(scope.GetStream(), camera);
    return true;
}

// Lets each model look up what it needs in the container's programs. A water model that is not the
// FFT one is passed over, and so are a missing lighting model and wake manager.
void ProjectedGridOpenGL::SetupModels(EffectContainerGL* container, Camera* camera)
{
    if (FFTWaterModelOpenGL* water = dynamic_cast<FFTWaterModelOpenGL*>(GetWaterModel()))
        water->FindUniforms(container);
    if (GetLightingModel()) GetLightingModel()->SetupContext(container);
    if (GetWakeManager()) GetWakeManager()->SetupContext(AsContext(container), camera);
}

void ProjectedGridOpenGL::SetCulling(Stream* stream)
{
    // Called again at the end of ShadeSurface, which switches culling off for its rectangle.
    if (IsDoubleSided())
        stream->Disable(GL_CULL_FACE);
    else
        stream->Enable(GL_CULL_FACE);
}

// Draws the sea once for a camera: as the mesh where UseMesh says so, otherwise as the grid,
// through the surface buffer or lit directly, followed by the depth pass if asked for. On the way
// out the colour mask, depth writes and front face are put back to GL's defaults, not to what the
// host had set.
void ProjectedGridOpenGL::Draw(double time, bool depthWrites, bool aboveWater, bool depthPass, Stream* context,
                               Camera* camera)
{
    StreamScope scope(GetEnvironment(), context);
    Stream* stream = scope.GetStream();
    const GLCapabilities* caps = Capabilities();
    if (!stream || !caps) return;

    if (UseMesh(camera)) {
        DrawMesh(time, depthWrites, aboveWater, depthPass, stream, camera, GetEffectContainer(context, camera));
        return;
    }
    // PrepareGridProgram uses the water and lighting models without testing them, so the grid is
    // given up here when either is missing.
    if (!dynamic_cast<FFTWaterModelOpenGL*>(GetWaterModel()) || !GetLightingModel()) return;
    // Where the grid lies this frame, for every program it draws with and for
    // its tiles.
    const GridFrame frame = ComputeGridFrame(*this, camera, true);
    // Worked out once, so that the parts left out of the programs and the textures stood in for
    // rest on the same answer.
    const UnusedGridTextures unused =
        FindUnusedGridTextures(GetWakeManager(), camera, *GetEnvironment(), GetSeaFrame(), HasBreakingWaves());
    // Holds both the host's context, which GetEffectContainer resolves again, and the stream
    // already resolved from it.
    const GridPass pass{time, aboveWater, context, stream, camera, frame, unused};
    const GridProgramParts parts = PartsShown(*caps, unused, HasBreakingWaves(), *GetEnvironment());
    // Null means that this sea is lit directly. The rows run from -1 to 1, so half their span is a
    // share between 0 and 1: rows from -1 to 0.2 give 0.6.
    SurfaceBufferGL* surface = FindSurfaceBuffer(stream, camera);
    // Before the sea's pixels are counted, the share of the grid's rows on
    // the sea stands for the share of the view.
    const bool throughSurface = surface && surface->IsWorthwhile(0.5 * (frame.rows.high - frame.rows.low));
    // A copy, so that parts itself stays without writesSurface for the shading pass, the fallback
    // and the depth pass.
    GridProgramParts gridParts = parts;
    gridParts.writesSurface = throughSurface;
    EffectContainerGL* container = GetEffectContainer(context, camera, gridParts);
    if (!PrepareGridDraw(pass, container)) return;

    // Only the rows that reach the sea on screen: the others would fold onto
    // the horizon. And of those, none where the sea lies under the host's
    // terrain, and coarse ones where it lies flat or the cells are far finer
    // than the waves; the tiles no wake stirs first.
    const double low = frame.warp.Unwarp(frame.rows.low), high = frame.warp.Unwarp(frame.rows.high);
    // The frame's rows are warped, while the strip functions take the lattice's even coordinate,
    // hence the unwarping above. This run of the static strip stands unless UploadGridStrip puts a
    // strip of its own in its place.
    RowStrip strip{StripIndicesForRows(GetGridResolution(), low, high)};
    strip.own = UploadGridStrip(low, high, frame, camera, strip);
    // PrepareGridDraw has just bound the static index buffer. The same binding must follow every
    // later PrepareGridDraw, or the frame's strip ranges would read the static indices.
    if (strip.own) stream->BindBuffer(GL_ELEMENT_ARRAY_BUFFER, gridStripBuffer_);
    SetCulling(stream);
    // Holds for the grid's strips and is set back to counter-clockwise at the end. The mesh path
    // returns before it.
    stream->FrontFace(GL_CW);
    stream->Enable(GL_DEPTH_TEST);
    // The surface buffer takes the wash only from programs that hand it on.
    const int surfaceTargets = parts.wakes && (parts.kelvinWakes || parts.propWashes) ? 5 : 4;
    // Begin can refuse, and the else branch then draws the grid lit. The fifth target is asked for
    // when the program has the wakes and, with them, the Kelvin wakes or the propeller washes.
    if (throughSurface && surface->Begin(surfaceTargets)) {
        // The nearest sea in each pixel, as the lit grid would leave it.
        stream->DepthMask(GL_TRUE);
        // The targets hold values to be shaded later, which blending would mix. Depth is written
        // here whatever depthWrites says, since the nearest surface has to win; ShadeSurface
        // applies the host's choice.
        stream->Disable(GL_BLEND);
        surface->BeginSeaPixelCount();
        DrawRows(pass, strip, container, gridParts);
        surface->EndSeaPixelCount();
        surface->End();
        // End has to come first: the shading pass reads the targets as textures, and GL leaves
        // reading a texture that is being drawn to undefined.
        ShadeSurface(pass, depthWrites, parts, surface);
    } else {
        if (throughSurface) {
            // The host's framebuffer cannot be copied: the lit program draws.
            container = GetEffectContainer(context, camera, parts);
            if (!PrepareGridDraw(pass, container)) return;
            if (strip.own) stream->BindBuffer(GL_ELEMENT_ARRAY_BUFFER, gridStripBuffer_);
        }
        stream->DepthMask(depthWrites ? GL_TRUE : GL_FALSE);
        stream->Enable(GL_BLEND);
        stream->BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // Leaves the host's alpha channel as it is. The mask is opened again after the depth pass.
        if (HasAlphaMask()) stream->ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
        // Counted on the direct path as well, so that a surface buffer not in use now still gets a
        // pixel count to judge the next draws by.
        if (surface) surface->BeginSeaPixelCount();
        DrawRows(pass, strip, container, parts);
        if (surface) surface->EndSeaPixelCount();
    }
    if (depthPass) {
        // The depth texture takes the position alone: a program that
        // leaves out the lighting and what the pixels would be handed.
        GridProgramParts depthParts = parts;
        // Starts from parts, not gridParts, so the depth program does not write the surface
        // targets. The wakes stay in where they can be seen, because they move the vertices.
        depthParts.depthOnly = true;
        EffectContainerGL* depthContainer = GetEffectContainer(context, camera, depthParts);
        // Only the program is prepared, without the lighting: CoarseDepthPass binds its own index
        // buffer and commits the parameters itself.
        if (PrepareGridProgram(pass, depthContainer, false)) CoarseDepthPass(low, high, depthContainer, stream, camera);
    }
    if (HasAlphaMask()) stream->ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    stream->DepthMask(GL_TRUE);
    stream->FrontFace(GL_CCW);
    OpenGLUtils::UnbindGeometry(*caps, GetEnvironment(), stream);
}

// Draws the strip in one go, or in two when its calm tiles can do with a cheaper program. The
// caller must have left the full program current with its geometry bound, which is why the tiles
// with wakes come first. calmParts is a copy, so clearing its wakes does not reach the caller.
void ProjectedGridOpenGL::DrawRows(const GridPass& pass, const RowStrip& strip, EffectContainerGL* full,
                                   GridProgramParts calmParts)
{
    Stream* stream = pass.stream;
    if (!(strip.calmIndices > 0 && calmParts.wakes && calmTilesWithoutWakes_)) {
        DrawIndices(stream, strip.indices, Capabilities());
        return;
    }
    // The calm cells lie at the front of the strip. With 9000 indices from 0 and 3000 of them
    // calm, this draws 3000 to 8999 and the last call 0 to 2999. The calm count is even, so the
    // first range starts on the right winding.
    DrawIndices(stream, StripRange{strip.indices.first + strip.calmIndices, strip.indices.count - strip.calmIndices},
                Capabilities());
    // The calm tiles with a program without the wakes, whose wake terms would
    // all be 0 there: a rasterizer on the host runs every vertex through each
    // wake.
    calmParts.wakes = false;
    EffectContainerGL* calm = GetEffectContainer(pass.context, pass.camera, calmParts);
    // If the program without wakes cannot be prepared, the full one draws the calm tiles too, at a
    // higher cost but with the same result. They are left out only when both fail.
    if (!PrepareGridDraw(pass, calm) && !PrepareGridDraw(pass, full)) return;
    stream->BindBuffer(GL_ELEMENT_ARRAY_BUFFER, gridStripBuffer_);
    DrawIndices(stream, StripRange{strip.indices.first, strip.calmIndices}, Capabilities());
}

// True when the host has added no shaders and the user vertex shader is the default file. Classify
// is told, because host code could move vertices in ways the tiles cannot foresee.
bool ProjectedGridOpenGL::VerticesRunOwnCodeOnly() const
{
    return userShaders_.empty() && std::strcmp(GetUserVertexShaderFileName(), kDefaultUserVertexShaderFileName) == 0;
}

// Gathers what the vertex program does this frame and has the tiles classified by it. False makes
// UploadGridStrip keep to the static strip.
bool ProjectedGridOpenGL::ClassifyStripTiles(const GridFrame& frame, Camera* camera)
{
    GridWakeBounds wakes;
    GridStripProgram program;
    program.ownCodeOnly = VerticesRunOwnCodeOnly();
    // Points at a local, so it holds only until this function returns.
    program.wakes = &wakes;
    // Without a wake manager the bounds stay empty; one of another kind than the OpenGL manager
    // leaves wakesReach at its default.
    if (WakeManager* manager = GetWakeManager()) manager->AddGridBounds(camera, wakes);
    if (const auto* manager = dynamic_cast<const WakeManagerOpenGL*>(GetWakeManager()))
        program.wakesReach = manager->GetGridWakeReach();
    return stripTiles_.Classify(*this, frame, camera, program);
}

// Lays a strip for this frame's tiles and describes it in strip. Every return of false comes
// before strip is written, so the caller's run of the static strip then still holds.
bool ProjectedGridOpenGL::UploadGridStrip(double low, double high, const GridFrame& frame, Camera* camera,
                                          RowStrip& strip)
{
    const GLCapabilities* caps = Capabilities();
    const GLEntryPoints& gl = GLFunctions();
    if (!caps || !caps->LaysGridStrips() || !gl.glGenBuffers || !gl.glBindBuffer || !gl.glBufferData) return false;
    if (!ClassifyStripTiles(frame, camera)) return false;
    if (!gridStripBuffer_) {
        gl.glGenBuffers(1, &gridStripBuffer_);
        // A new buffer is empty, so the remembered strip is dropped; otherwise Lay could report no
        // change and the buffer would stay unfilled.
        gridStrip_.Clear();
    }
    // The buffer keeps the last strip until one laid anew replaces it.
    const std::vector<std::uint32_t>& indices = gridStrip_.GetIndices();
    // Lay returns true when the buffer has to be filled anew. The reference taken above shows the
    // new indices only because GetIndices hands out the strip's own vector.
    if (gridStrip_.Lay(GetGridResolution(), low, high, stripTiles_.GetTiles())) {
        // Through the array target, which no vertex array object holds.
        gl.glBindBuffer(GL_ARRAY_BUFFER, gridStripBuffer_);
        // glBufferData replaces the whole store, so draws already queued still read the old
        // indices.
        gl.glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                        indices.data(), GL_STREAM_DRAW);
        gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
    strip.calmIndices = gridStrip_.GetCalmCount();
    strip.indices = StripRange{0, static_cast<int>(indices.size())};
    return true;
}

// Makes the container ready for a lit draw of the grid, and leaves the static index buffer bound.
// Expects capabilities to be there, as Draw has checked.
bool ProjectedGridOpenGL::PrepareGridDraw(const GridPass& pass, EffectContainerGL* container)
{
    if (!PrepareGridProgram(pass, container, true)) return false;
    StandInForUnusedTextures(*Capabilities(), pass.unused, placeholderTexture_, pass.stream);
    BindGridGeometry(gridIndexBuffer_, gridIndexCount_, container, pass.stream);
    container->CommitParameters();
    return true;
}

// Lights the pixels the surface buffer holds and blends them into the host's framebuffer. It takes
// the parts without writesSurface. If the shading program cannot be prepared, nothing is drawn.
void ProjectedGridOpenGL::ShadeSurface(const GridPass& pass, bool depthWrites, GridProgramParts parts,
                                       SurfaceBufferGL* surface)
{
    Stream* stream = pass.stream;
    parts.shadesSurface = true;
    EffectContainerGL* shading = GetEffectContainer(pass.context, pass.camera, parts);
    if (!PrepareGridProgram(pass, shading, true)) return;
    StandInForUnusedTextures(*Capabilities(), pass.unused, placeholderTexture_, stream);
    shading->CommitParameters();
    surface->BindTextures();
    float rect[4];
    surface->GetViewRect(rect);
    // glUniform writes to the current program, which PrepareGridProgram has set. A location of -1
    // means that the program does not use the rectangle.
    if (shading->GetSurfaceRectLocation() >= 0)
        stream->Uniform4f(shading->GetSurfaceRectLocation(), rect[0], rect[1], rect[2], rect[3]);
    // The pixels carry the sea's depth: the host's depth test passes where
    // it passed for the grid.
    stream->Disable(GL_CULL_FACE);
    stream->DepthMask(depthWrites ? GL_TRUE : GL_FALSE);
    stream->Enable(GL_BLEND);
    stream->BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    if (HasAlphaMask()) stream->ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    // Lower renderer types draw through the fixed vertex pointer, which the second argument tells
    // DrawView.
    surface->DrawView(shading->GetVertexAttribLocation(), RendererTypeValue() < OPENGL_CORE_A,
                      SeaPartOfView(pass.camera, rect));
    surface->UnbindTextures();
    // Draw's depth pass may follow and needs the grid's own culling again.
    SetCulling(stream);
}

ScreenRect ProjectedGridOpenGL::SeaPartOfView(Camera* camera, const float viewRect[4]) const
{
    // Every pixel the pass covers runs the whole lighting, a pixel the sea
    // left empty as much as one it covers: where the sky shows beyond the
    // horizon, that was a third of the pass and more. The rectangle grows by
    // two pixels each way against rounding at its edges.
    ScreenRect part;
    ScreenRect sea;
    // Without a rectangle for the sea, the default ScreenRect goes to DrawView.
    if (!GetSeaScreenRect(camera, sea)) return part;
    // The screen spans 2 units, so two pixels are 4 over its size: the last two values of viewRect
    // must be one over the width and the height. A width of 1280 gives a margin of 0.003125. The
    // bounds are then held within -1 and 1.
    const double marginX = 4.0 * viewRect[2], marginY = 4.0 * viewRect[3];
    part.left = std::max(sea.left - marginX, -1.0);
    part.right = std::min(sea.right + marginX, 1.0);
    part.bottom = std::max(sea.bottom - marginY, -1.0);
    part.top = std::min(sea.top + marginY, 1.0);
    return part;
}

// The surface buffer for this stream and camera, built on first use. Null, which means lighting
// the grid directly, when the capabilities do not call for it, the sea is curved or there are too
// few texture units.
SurfaceBufferGL* ProjectedGridOpenGL::FindSurfaceBuffer(Stream* stream, Camera* camera)
{
    const GLCapabilities* caps = Capabilities();
    if (!surfaceBuffers_ || !stream || !caps || !caps->ShadesSeaThroughSurfaceBuffer() || !IsFlat() ||
        !SurfaceBufferGL::HasUnits(*caps))
        return nullptr;
    return surfaceBuffers_->FindOrCreate(PairKey(stream, camera), [&] {
        bool labels = false;
        Configuration::GetBool("enable-renderer-object-names", &labels);
        return new SurfaceBufferGL(stream, labels);
    });
}

// Makes the program current and lets the models set their values in it. Nothing is bound or
// committed yet: the caller does both. With lit false the lighting model is left out, as for the
// depth pass.
bool ProjectedGridOpenGL::PrepareGridProgram(const GridPass& pass, EffectContainerGL* container, bool lit)
{
    FFTWaterModelOpenGL* water = dynamic_cast<FFTWaterModelOpenGL*>(GetWaterModel());
    WakeManager* wakes = GetWakeManager();
    const GLuint program = container ? container->GetProgram() : 0;
    // A failed build leaves no program; drawing would use the host's.
    if (!program) return false;

    // Has to precede the models' preparation, since GL sets uniforms in the current program.
    pass.stream->UseProgram(program);
    container->SetParameters(pass.aboveWater, pass.camera, pass.frame);
    if (wakes && !wakes->PrepShaders(AsContext(container), pass.camera)) return false;
    if (!water->PrepGridShaders(pass.time, container, pass.camera)) return false;
    return !lit || GetLightingModel()->PrepShaders(container);
}

// Draws the mesh with the patch program, the same way a host's patch is drawn, and then its depth
// pass with the geometry still bound.
void ProjectedGridOpenGL::DrawMesh(double time, bool depthWrites, bool aboveWater, bool depthPass, Stream* stream,
                                   Camera* camera, EffectContainerGL* container)
{
    const GLCapabilities* caps = Capabilities();
    const bool typeAboveLegacy = RendererTypeValue() >= OPENGL_CORE_A;
    const int m = GetMeshResolution();
    if (caps->bindlessVertexBuffers) {
        // Sizes in bytes: four floats a vertex and four bytes an index. m = 128 gives 128 * 128 *
        // 16 = 262144 for the vertices.
        OpenGLUtils::SetGeometryAddresses(meshVertexBuffer_, m * m * 16,
                                          static_cast<GLuint>(container->GetPatchVertexAttribLocation()), 0,
                                          meshIndexBuffer_, meshIndexCount_ * 4, true, stream);
    } else {
        // Must come before SetPatchShader, whose VertexAttribPointer takes its data from the array
        // buffer bound at that moment.
        OpenGLUtils::BindVertexAndIndexBuffers(meshVertexBuffer_, meshIndexBuffer_, typeAboveLegacy, stream);
        if (!typeAboveLegacy) stream->VertexPointer(4, GL_FLOAT, 0, nullptr);
    }
    Matrix4 meshMatrix;
    ComputeMeshMatrix(meshMatrix, camera);
    // The vertices are 16 bytes apart, of which the attribute reads the first three floats.
    // depthPass goes in as decalPass, with false for depthPass itself, so SetPatchShader does not
    // open the depth texture: DepthPass below does that.
    if (SetPatchShader(time, 16, 0, false, &meshMatrix, aboveWater, false, depthPass, stream, camera)) {
        SetCulling(stream);
        stream->Enable(GL_DEPTH_TEST);
        stream->DepthMask(depthWrites ? GL_TRUE : GL_FALSE);
        stream->Enable(GL_BLEND);
        stream->BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        if (HasAlphaMask()) stream->ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
        const StripRange indices{0, meshIndexCount_};
        DrawIndices(stream, indices, Capabilities());
        if (depthPass) DepthPass(indices, container, stream, camera);
        if (HasAlphaMask()) stream->ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        stream->DepthMask(GL_TRUE);
    }
    // Runs even when SetPatchShader failed, because that can happen after it made the patch
    // program current. The flags match those of that call, so no depth texture is closed here.
    UnsetPatchShader(false, depthPass, stream, camera);
    OpenGLUtils::UnbindGeometry(*caps, GetEnvironment(), stream);
}

// Draws the given run into the depth texture with whatever program and geometry the caller has
// bound. Does nothing when there is no valid depth texture.
void ProjectedGridOpenGL::DepthPass(const StripRange& indices, EffectContainerGL* container, Stream* stream,
                                    Camera* camera)
{
    DepthTextureGL* depth = FindDepthTexture(stream, camera);
    if (!depth || !depth->IsValid()) return;
    depth->Begin(false);
    DrawIndices(stream, indices, Capabilities());
    depth->End();
}

void ProjectedGridOpenGL::CoarseDepthPass(double low, double high, EffectContainerGL* container, Stream* stream,
                                          Camera* camera)
{
    // The decals read the depth at a fraction of the view's resolution, and
    // the full lattice would shade every vertex a second time: a lattice of
    // every second vertex draws it at a quarter of the vertices. A row of
    // the coarse lattice more on either side covers its last, narrower cell.
    const double row = coarseSide_ > 1 ? 2.0 / (coarseSide_ - 1) : 0.0;
    // The rows are widened by one coarse row: a side of 129 gives 2 / 128 = 0.015625 at each end.
    // A side of 1 or less gives 0 instead of a division by zero.
    const StripRange indices = StripIndicesForRows(coarseSide_, low - row, high + row);
    // Replaces the index buffer of the lit draw but keeps the vertex buffer, whose numbering the
    // coarse indices share.
    BindGridGeometry(coarseIndexBuffer_, coarseIndexCount_, container, stream);
    container->CommitParameters();
    DepthPass(indices, container, stream, camera);
}

// Points the program at the lattice with the given index buffer, full or coarse. The vertex layout
// is two floats, 8 bytes, in all the branches.
void ProjectedGridOpenGL::BindGridGeometry(std::uint32_t indexBuffer, int indexCount, EffectContainerGL* container,
                                           Stream* stream)
{
    const GLCapabilities* caps = Capabilities();
    const bool typeAboveLegacy = RendererTypeValue() >= OPENGL_CORE_A;
    const int location = container->GetVertexAttribLocation();
    if (caps->bindlessVertexBuffers) {
        // At a resolution of 512 the vertices take 512 * 512 * 8 = 2097152 bytes.
        OpenGLUtils::SetGeometryAddresses(gridVertexBuffer_, GetGridResolution() * GetGridResolution() * 8,
                                          static_cast<GLuint>(location), 0, indexBuffer, indexCount * 4, true,
                                          stream);
    } else {
        OpenGLUtils::BindVertexAndIndexBuffers(gridVertexBuffer_, indexBuffer, typeAboveLegacy, stream);
    }
    if (caps->bindlessVertexBuffers || typeAboveLegacy) {
        // A negative location means that the program has no such attribute, and
        // glVertexAttribPointer must not be given one.
        if (location >= 0) {
            stream->VertexAttribPointer(static_cast<GLuint>(location), 2, GL_FLOAT, GL_FALSE, 8, nullptr);
            stream->EnableVertexAttribArray(static_cast<GLuint>(location));
        }
    } else {
        stream->VertexPointer(2, GL_FLOAT, 0, nullptr);
    }
}

// Sets up the patch program for geometry the caller draws next. With depthPass and decalPass both
// set, it also opens the depth texture, so UnsetPatchShader must follow with the same two flags to
// close it. depthPass without decalPass is refused.
bool ProjectedGridOpenGL::SetPatchShader(double time, int vertexStride, int positionOffset,
                                         bool doublePrecisionVertices, const Matrix4* modelMatrix, bool aboveWater,
                                         bool depthPass, bool decalPass, Stream* context, Camera* camera)
{
    if ((depthPass && !decalPass) || !GetEnvironment()) return false;
    StreamScope scope(GetEnvironment(), context);
    Stream* stream = scope.GetStream();
    EffectContainerGL* container = GetEffectContainer(context, camera);
    if (!stream || !container) return false;
    stream->UseProgram(container->GetPatchProgram());

    FFTWaterModelOpenGL* water = dynamic_cast<FFTWaterModelOpenGL*>(GetWaterModel());
    OceanLightingModel* lighting = GetLightingModel();
    WakeManager* wakes = GetWakeManager();
    // Both models are used without further tests below. The wakes are optional.
    if (!water || !lighting) return false;
    if (wakes && !wakes->PrepPatchShaders(AsContext(container), camera)) return false;
    if (!water->PrepPatchShaders(time, container, camera)) return false;
    if (!lighting->PrepPatchShaders(container)) return false;
    if (const GLCapabilities* caps = Capabilities())
        StandInForUnusedTextures(
            *caps,
            FindUnusedGridTextures(wakes, camera, *GetEnvironment(), GetSeaFrame(), container->HasBreakingWaves()),
            placeholderTexture_, stream);

    const int location = container->GetPatchVertexAttribLocation();
    // The pointer is an offset into the array buffer the caller has bound, so the caller binds its
    // vertices first. Below OPENGL_CORE_A nothing is set here, and the vertex pointer is the
    // caller's to set.
    if (RendererTypeValue() >= OPENGL_CORE_A && location >= 0) {
        stream->VertexAttribPointer(static_cast<GLuint>(location), 3,
                                    doublePrecisionVertices ? GL_DOUBLE : GL_FLOAT, GL_FALSE, vertexStride,
                                    reinterpret_cast<const void*>(static_cast<std::intptr_t>(positionOffset)));
        stream->EnableVertexAttribArray(static_cast<GLuint>(location));
    }
    stream->Enable(GL_BLEND);
    stream->BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // A null matrix gives a default Matrix4; SetPatchMatrix can put another one in later.
    container->SetPatchParameters(modelMatrix ? *modelMatrix : Matrix4(), aboveWater, camera,
                                  ComputeGridFrame(*this, camera, false));
    if (depthPass && decalPass) {
        DepthTextureGL* depth = FindDepthTexture(stream, camera);
        if (!depth || !depth->IsValid()) return false;
        // Everything that can fail before this has returned already, so the depth texture is
        // opened only for a patch program that is fully prepared.
        depth->Begin(true);
    }
    return container->CommitParameters();
}

// Changes the matrix alone, for drawing a further patch without going through SetPatchShader
// again.
bool ProjectedGridOpenGL::SetPatchMatrix(const Matrix4& modelMatrix, Stream* context, Camera* camera)
{
    EffectContainerGL* container = GetEffectContainer(context, camera);
    if (!container) return false;
    container->SetPatchMatrix(modelMatrix);
    return true;
}

bool ProjectedGridOpenGL::UnsetPatchShader(bool depthPass, bool decalPass, Stream* context, Camera* camera)
{
    // SetPatchShader refuses this pair of flags before it changes anything, so there is nothing to
    // undo.
    if (depthPass && !decalPass) return true;
    StreamScope scope(GetEnvironment(), context);
    Stream* stream = scope.GetStream();
    if (!stream) return true;
    stream->DisableVertexAttribArray(0);
    stream->UseProgram(0);
    // The same test under which SetPatchShader opened the depth texture, which keeps Begin and End
    // paired.
    if (depthPass && decalPass) {
        DepthTextureGL* depth = FindDepthTexture(stream, camera);
        if (depth && depth->IsValid()) depth->End();
    }
    return true;
}

// Builds the full program if this stream and camera have none yet. 0 means no program; a name
// returned earlier is out of date after ReloadShaders.
std::uint64_t ProjectedGridOpenGL::GetShader(Stream* context, Camera* camera)
{
    EffectContainerGL* container = GetEffectContainer(context, camera);
    return container ? container->GetProgram() : 0;
}

std::uint64_t ProjectedGridOpenGL::GetPatchShader(Stream* context, Camera* camera)
{
    EffectContainerGL* container = GetEffectContainer(context, camera);
    return container ? container->GetPatchProgram() : 0;
}

// Makes the texture if it does not exist yet, so the host can fetch its name before the first
// depth pass. 0 when there is none.
std::uint64_t ProjectedGridOpenGL::GetDepthTexture(Stream* context, Camera* camera)
{
    StreamScope scope(GetEnvironment(), context);
    DepthTextureGL* depth = FindDepthTexture(scope.GetStream(), camera);
    return depth ? depth->GetTexture() : 0;
}

// 0 wherever FindSurfaceBuffer gives none, that is where the sea is lit directly.
std::uint32_t ProjectedGridOpenGL::GetSurfaceTarget(Stream* context, Camera* camera, int target)
{
    StreamScope scope(GetEnvironment(), context);
    SurfaceBufferGL* surface = FindSurfaceBuffer(scope.GetStream(), camera);
    return surface ? surface->GetTarget(target) : 0;
}

// Saves the host's state on the legacy renderer alone; for the others it does nothing and still
// returns true. Each call there needs a PopState, as GL's attribute stacks are shallow.
bool ProjectedGridOpenGL::PushState(Stream* context)
{
    StreamScope scope(GetEnvironment(), context);
    Stream* stream = scope.GetStream();
    if (!stream || RendererTypeValue() != OPENGL_LEGACY) return true;
    // The current program is not part of what PushAttrib saves, so it is kept separately. Reading
    // it back can make the driver wait, so avoidStalls_ skips it, and PopState then finds the list
    // empty and leaves the program as it is.
    if (!avoidStalls_) {
        GLint program = 0;
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        savedPrograms_.push_back(static_cast<std::uint32_t>(program));
    }
    stream->PushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
    stream->PushAttrib(0xFFFFF);
    return true;
}

bool ProjectedGridOpenGL::PopState(Stream* context)
{
    StreamScope scope(GetEnvironment(), context);
    Stream* stream = scope.GetStream();
    const GLCapabilities* caps = Capabilities();
    if (!stream || !caps) return true;
    // Unbinds at most 32 units: a driver with 192 gets 32 cleared, one with 16 gets 16.
    const int units = std::min(caps->maxCombinedTextureImageUnits, 32);
    for (int i = 0; i < units; ++i) {
        stream->ActiveTexture(GL_TEXTURE0 + i);
        stream->BindTexture(GL_TEXTURE_2D, 0);
        stream->BindTexture(GL_TEXTURE_CUBE_MAP, 0);
    }
    if (RendererTypeValue() == OPENGL_LEGACY) {
        if (!savedPrograms_.empty()) {
            // Last in, first out, so nested pairs of PushState and PopState each get their own
            // program back.
            stream->UseProgram(savedPrograms_.back());
            savedPrograms_.pop_back();
        }
        // Comes after the unbinding above, which would otherwise wipe the texture bindings just
        // restored for the host.
        stream->PopAttrib();
        stream->PopClientAttrib();
    }
    return true;
}

// Puts GL into the state the drawing expects. The long list is for the legacy renderer with
// set-default-state on; every other case, legacy without that option included, takes the short one
// at the end.
bool ProjectedGridOpenGL::SetDefaultState(Stream* context)
{
    if (!GetEnvironment()) return false;
    StreamScope scope(GetEnvironment(), context);
    Stream* stream = scope.GetStream();
    const GLCapabilities* caps = Capabilities();
    if (!stream || !caps) return false;

    if (setDefaultState_ && RendererTypeValue() == OPENGL_LEGACY) {
        for (GLenum cap : {GL_ALPHA_TEST, GL_AUTO_NORMAL, GL_BLEND, GL_COLOR_MATERIAL}) stream->Disable(cap);
        stream->Enable(GL_CULL_FACE);
        stream->Enable(GL_DEPTH_TEST);
        for (GLenum cap : {GL_DITHER, GL_FOG, GL_LIGHT0, GL_LIGHT1, GL_LIGHT2, GL_LIGHT3, GL_LIGHTING})
            stream->Disable(cap);
        stream->Enable(GL_LINE_SMOOTH);
        for (GLenum cap : {GL_LINE_STIPPLE, GL_COLOR_LOGIC_OP, GL_INDEX_LOGIC_OP, GL_NORMALIZE, GL_POINT_SMOOTH,
                           GL_POLYGON_OFFSET_LINE, GL_POLYGON_OFFSET_FILL, GL_POLYGON_OFFSET_POINT, GL_POLYGON_SMOOTH,
                           GL_POLYGON_STIPPLE, GL_SCISSOR_TEST})
            stream->Disable(cap);
        for (int i = 0; i < caps->maxClipPlanes; ++i) stream->Disable(GL_CLIP_PLANE0 + i);
        stream->FrontFace(GL_CCW);
        // The switch is touched only where multisampling is supported, since GL reports an error
        // for one it does not know.
        if (caps->multisample) stream->Disable(GL_SAMPLE_ALPHA_TO_COVERAGE);
        stream->BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        stream->BindBuffer(GL_ARRAY_BUFFER, 0);
        for (int i = 0; i < caps->maxTextureUnits; ++i) {
            stream->ActiveTexture(GL_TEXTURE0 + i);
            for (GLenum cap : {GL_TEXTURE_RECTANGLE, GL_TEXTURE_1D, GL_TEXTURE_2D, GL_TEXTURE_3D, GL_TEXTURE_GEN_S,
                               GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R, GL_TEXTURE_GEN_Q})
                stream->Disable(cap);
        }
        // The loop leaves the last unit active, and later texture calls would go there.
        stream->ActiveTexture(GL_TEXTURE0);
        stream->ClientActiveTexture(GL_TEXTURE0);
        for (GLenum array : {GL_NORMAL_ARRAY, GL_FOG_COORD_ARRAY, GL_INDEX_ARRAY, GL_EDGE_FLAG_ARRAY,
                             GL_SECONDARY_COLOR_ARRAY})
            stream->DisableClientState(array);
        if (caps->nvUnifiedMemory) stream->DisableClientState(GL_VERTEX_ATTRIB_ARRAY_UNIFIED_NV);
        return true;
    }
    // The vertex array object goes first: it holds the index buffer binding, so clearing that
    // binding with the host's object still bound would take the index buffer out of it.
    stream->BindVertexArray(0);
    stream->BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    stream->BindBuffer(GL_ARRAY_BUFFER, 0);
    stream->Disable(GL_BLEND);
    stream->Enable(GL_CULL_FACE);
    stream->Enable(GL_DEPTH_TEST);
    for (GLenum cap : {GL_DITHER, GL_COLOR_LOGIC_OP, GL_POLYGON_OFFSET_LINE, GL_POLYGON_OFFSET_FILL,
                       GL_POLYGON_OFFSET_POINT, GL_POLYGON_SMOOTH, GL_SCISSOR_TEST})
        stream->Disable(cap);
    if (caps->multisample) stream->Disable(GL_SAMPLE_ALPHA_TO_COVERAGE);
    return true;
}

// Rebuilds every container under its old key with the new user shaders, then has the models reload
// theirs. The result is the wake manager's when the wakes are reloaded too, otherwise true.
bool ProjectedGridOpenGL::ReloadShaders(const UserShaderList& userShaders, bool reloadWakes)
{
    // Set before the rebuild, as the new containers are built from this list.
    userShaders_ = userShaders;
    std::vector<ContainerKey> keys;
    {
        MutexLock lock(effectContainersMutex_);
        for (auto& entry : effectContainers_) {
            // The keys are copied out because the map is emptied before anything is rebuilt; they
            // carry the stream, camera and parts each new container needs.
            keys.push_back(entry.first);
            delete entry.second;
        }
        effectContainers_.clear();
    }
    for (const ContainerKey& key : keys) {
        MutexLock lock(effectContainersMutex_);
        effectContainers_[key] =
            new EffectContainerGL(key.stream, key.camera, this, userShaders_, placeholderTexture_, key.parts);
    }
    if (GetWaterModel()) GetWaterModel()->ReloadShaders();
    if (GetLightingModel()) GetLightingModel()->ReloadShaders();
    if (reloadWakes && GetWakeManager()) return GetWakeManager()->ReloadShaders(userShaders_);
    return true;
}

} // namespace Marova
