/*
 * Feeds ship wakes and other water disturbances to the ocean shaders, and owns the spray particles
 * drawn with them. For each effect container a cached record holds the uniform locations; Prepare
 * picks the grid or patch set, and Upload walks the camera's visible disturbances and writes them
 * as tables, counts and a reach. Those values go straight into the program or into a uniform
 * block's system copy, which Prepare then uploads and binds. Sprays are kept separately, one set
 * per stream and camera, made on first use from the shared particle settings. Initialize has to
 * load the textures before either path can use them.
 */
#include "WakeManagerOpenGL.h"

#include "opengl/grid/ContainerUniformRecordsOpenGL.h"
#include "opengl/grid/EffectContainerOpenGL.h"
#include "opengl/base/GLCapabilities.h"
#include "opengl/base/GLEntryPoints.h"
#include "opengl/grid/GridSamplerUnitsOpenGL.h"
#include "opengl/base/OpenGLUtils.h"
#include "opengl/base/StreamScope.h"
#include "opengl/base/TGAUploadOpenGL.h"
#include "opengl/base/UniformBufferOpenGL.h"
#include "opengl/particles/PSFXContainerOpenGL.h"
#include "opengl/particles/ParticleSystemManagerOpenGL.h"
#include "opengl/particles/ParticleSystemOpenGL.h"

#include <Marova/Camera.h>
#include <Marova/Configuration.h>
#include <Marova/Environment.h>
#include <Marova/WakeGenerator.h>

#include "base/TGALoader.h"
#include "wakes/CircularWave.h"
#include "opengl/base/EnvironmentOpenGL.h"
#include "wakes/KelvinWake.h"
#include "wakes/LeewardDampener.h"
#include "base/LogMessage.h"
#include "particles/ParticleSystemFactory.h"
#include "shared/Pi.h"
#include "wakes/PropWashSegment.h"
#include "wakes/WakeSprayContextData.h"

#include <algorithm>
#include <cmath>

namespace Marova {

namespace {

// The grid hands its effect container as the wake manager's context.
EffectContainerGL* AsContainer(Stream* context) { return reinterpret_cast<EffectContainerGL*>(context); }

// Null when the environment has no OpenGL side; the callers test for that before reading any
// capability.
const GLCapabilities* CapabilitiesOf(const Environment* environment)
{
    const EnvironmentGL* environmentGL = EnvironmentGL::Get(environment);
    return environmentGL ? environmentGL->GetCapabilities() : nullptr;
}

// One row of the table in LoadTextures: the file, the wrap mode for both axes, the message logged
// if loading fails and the debug label.
struct WakeTexture {
    const char* name;
    GLint wrap;
    const char* failure;
    const char* label;
};

using Items = WaterDisturbanceList::Items;

// One upload of the wakes into a program, or into its wake block's system
// copy: the points go camera-relative, or into the local frame on the
// bindless renderer type, and the writer keeps how far from the camera any
// disturbance written reaches (the shaders skip the wake terms beyond it).
struct WakeWriter {
    GLuint program;
    // Default-constructed when there is no uniform block, otherwise the block's system copy that
    // the setters below write into.
    UniformBlockData data;
    bool programUniforms;
    Stream* stream;
    bool inBasis;
    // A reference to the manager's matrix, so a writer must not outlive the manager; Upload keeps
    // it on the stack.
    const Matrix3& basis;
    Vector3 cameraPosition;
    // Only ever grows, through Reaches, and so ends as the largest distance of the disturbances
    // written.
    double reach = 0.0;

    void Float(int location, double value) const
    {
        OpenGLUtils::SetUniform1f(program, location, static_cast<float>(value), data, programUniforms, stream);
    }
    void Int(int location, int value) const
    {
        OpenGLUtils::SetUniform1i(program, location, value, data, programUniforms, stream);
    }
    // Components are narrowed to float only here, after Point has taken the camera position away,
    // so the subtraction works on the vector's own values.
    void Float3(int location, const Vector3& v) const
    {
        OpenGLUtils::SetUniform3f(program, location, static_cast<float>(v.x), static_cast<float>(v.y),
                                  static_cast<float>(v.z), data, programUniforms, stream);
    }
    // With the camera at (100, 0, 0), a point at (130, 0, 0) becomes (30, 0, 0). On the bindless
    // type the point is rotated by the basis instead and the camera position isn't subtracted.
    Vector3 Point(const Vector3& p) const { return inBasis ? p.MultiplyMatrix(basis) : p - cameraPosition; }
    // An offset between two points has no origin, so the camera position must not be subtracted
    // from it.
    Vector3 Direction(const Vector3& v) const { return inBasis ? v.MultiplyMatrix(basis) : v; }
    void Reaches(double distance) { reach = std::max(reach, distance); }
};

// Each step writes the disturbances of its kind the camera sees, up to its
// table's count, and answers how many it wrote.
int WriteCircularWaves(WakeWriter& write, const Items& items,
                       const WakeUniformArraysGL::Table<CW_MEMBER_COUNT>& entries, const Camera& camera)
{
    int count = 0;
    for (const WaterDisturbance* d : items) {
        // Once the table is full the rest of the list is ignored, so list order decides which
        // waves are kept.
        if (count >= static_cast<int>(entries.size())) break;
        if (d->kind != CIRCULAR_WAVE) continue;
        const auto& wave = static_cast<const CircularWave&>(*d);
        // The bounding sphere is the ring's radius plus a quarter wavelength: radius 20 and
        // wavelength 8 give 22.
        if (camera.CullSphere(wave.position, wave.wavelength * 0.25 + wave.radius)) continue;
        // The count advances only for waves that pass the tests, so entries fill from zero without
        // gaps and the count returned covers exactly those written.
        const auto& entry = entries[static_cast<std::size_t>(count++)];
        // A wave centred 100 from the camera with radius 20 and wavelength 8 reaches 100 + 20 + 4
        // = 124.
        write.Reaches((wave.position - write.cameraPosition).Length() + wave.radius + wave.wavelength * 0.5);
        write.Float(entry[CW_AMPLITUDE], wave.amplitude);
        write.Float(entry[CW_RADIUS], wave.radius);
        // The wave number, 2 pi over the wavelength: a wavelength of 8 gives about 0.785. A zero
        // wavelength gives 0 and avoids the division.
        write.Float(entry[CW_K], wave.wavelength > 0.0 ? kTwoPi / wave.wavelength : 0.0);
        write.Float(entry[CW_HALF_WAVELENGTH], wave.wavelength * 0.5);
        write.Float3(entry[CW_POSITION], write.Point(wave.position));
    }
    return count;
}

int WriteKelvinWakes(WakeWriter& write, const Items& items, const WakeUniformArraysGL::Table<KW_MEMBER_COUNT>& entries,
                     const Camera& camera)
{
    int count = 0;
    for (const WaterDisturbance* d : items) {
        if (count >= static_cast<int>(entries.size())) break;
        if (d->kind != KELVIN_WAKE) continue;
        const auto& wake = static_cast<const KelvinWake&>(*d);
        // A static wake uses its stored ship position and a moving one asks its source for the
        // current position. Without a source the ship falls back on the wake's own position, which
        // makes the track length zero.
        const Vector3 ship =
            wake.isStatic ? wake.shipPosition : wake.source ? wake.source->GetPosition() : wake.position;
        const Vector3 centre = (wake.position + ship) * 0.5;
        // The sphere sits midway along the track with a radius of half its length times the square
        // root of two, so a track of 100 is tested with about 70.7.
        if (camera.CullSphere(centre, 0.5 * (wake.position - ship).Length() * 1.414213562373095)) continue;
        const auto& entry = entries[static_cast<std::size_t>(count++)];
        const double trackLength = (wake.position - ship).Length();
        // Starts from the farther end of the track and adds room for the wake's sideways spread.
        // With ends 200 and 300 away, a track of 100 and a hull wake 10 wide, the reach is 300 +
        // 35.36 + 10 = 345.36.
        write.Reaches(std::max((wake.position - write.cameraPosition).Length(),
                               (ship - write.cameraPosition).Length()) +
                      0.3536 * trackLength + wake.hullWakeWidth);
        write.Float(entry[KW_AMPLITUDE], wake.amplitude);
        write.Float3(entry[KW_POSITION], write.Point(wake.position));
        write.Float3(entry[KW_SHIP_POSITION], write.Point(ship));
        write.Float(entry[KW_FOAM_AMOUNT], wake.GetFoamFactor() * wake.foamScale);
        write.Float(entry[KW_HULL_WAKE_WIDTH], wake.hullWakeWidth);
        // A hull wake length of zero is sent as a reciprocal of 0, not as a division by zero.
        write.Float(entry[KW_HULL_WAKE_LENGTH_RECIPROCAL],
                    wake.hullWakeLength > 0.0f ? 1.0 / wake.hullWakeLength : 0.0);
    }
    return count;
}

// washLength: the wake manager's, over which the wash's texture repeats.
int WritePropWashes(WakeWriter& write, const Items& items, const WakeUniformArraysGL::Table<PW_MEMBER_COUNT>& entries,
                    float washLength)
{
    // There is no sphere test in this step: every segment in the list takes an entry until the
    // table is full.
    int count = 0;
    for (const WaterDisturbance* d : items) {
        if (count >= static_cast<int>(entries.size())) break;
        if (d->kind != PROP_WASH_SEGMENT) continue;
        const auto& wash = static_cast<const PropWashSegment&>(*d);
        const auto& entry = entries[static_cast<std::size_t>(count++)];
        // The segment runs from its position to position plus deltaVector. The farther of the two
        // ends counts, widened by half the wash width.
        write.Reaches(std::max((wash.position - write.cameraPosition).Length(),
                               (wash.position + wash.deltaVector - write.cameraPosition).Length()) +
                      0.5 * wash.width);
        // A segment without a source counts as having travelled nothing.
        const float travelled = wash.source ? static_cast<float>(wash.source->GetTotalDistance()) : 0.0f;
        write.Float3(entry[PW_PROP_POSITION], write.Point(wash.position));
        write.Float(entry[PW_WASH_WIDTH], wash.width);
        // Sent as a direction because it's the offset to the segment's other end, not a place in
        // the world.
        write.Float3(entry[PW_DELTA_POS], write.Direction(wash.deltaVector));
        write.Float(entry[PW_DIST_FROM_SOURCE], wash.GetDistanceTravelled());
        // Only the remainder within one repeat is sent: 2350 travelled with a wash length of 1000
        // gives 350. The guard matters because fmod by zero yields NaN.
        write.Float(entry[PW_WASH_LENGTH], washLength > 0.0f ? std::fmod(travelled, washLength) : 0.0f);
        write.Float(entry[PW_ALPHA_START], wash.alphaStart);
        write.Float(entry[PW_ALPHA_END], wash.alphaEnd);
    }
    return count;
}

int WriteLeewardDampeners(WakeWriter& write, const Items& items,
                          const WakeUniformArraysGL::Table<LD_MEMBER_COUNT>& entries, const Camera& camera)
{
    int count = 0;
    for (const WaterDisturbance* d : items) {
        if (count >= static_cast<int>(entries.size())) break;
        if (d->kind != LEEWARD_DAMPENER) continue;
        const auto& dampener = static_cast<const LeewardDampener&>(*d);
        // The sphere's radius is the full bow to stern length, not half of it, so the test errs
        // towards keeping the dampener.
        if (camera.CullSphere(dampener.position, (dampener.sternPoint - dampener.bowPoint).Length())) continue;
        const auto& entry = entries[static_cast<std::size_t>(count++)];
        const double hull = (dampener.sternPoint - dampener.bowPoint).Length();
        // With the bow 50 away, the stern 80 away and a hull of 30, the reach is 80 + 30 = 110.
        write.Reaches(std::max((dampener.bowPoint - write.cameraPosition).Length(),
                               (dampener.sternPoint - write.cameraPosition).Length()) +
                      hull);
        write.Float3(entry[LD_BOW_POS], write.Point(dampener.bowPoint));
        write.Float3(entry[LD_STERN_POS], write.Point(dampener.sternPoint));
        write.Float(entry[LD_VELOCITY_DAMPENING], dampener.velocityDampening);
    }
    return count;
}

} // namespace

// The record owns both raw pointers. They're deleted in the reverse of the order MakeSprayRecord
// creates them, the sprays before the container they're drawn through.
WakeSprayRecordGL::~WakeSprayRecordGL()
{
    delete sprays;
    delete container;
}

// Fills in the particle settings that every later spray record is built from. No GL objects for
// sprays are made here; that waits for FindSprays, which has a stream.
WakeManagerOpenGL::WakeManagerOpenGL(Environment* environment, double unitScale, const UserShaderList& userShaders)
    : WakeManager(environment, unitScale)
{
    Configuration::GetBool("wake-sprays-batched-draw-opengl", &batched_);
    particleSettings_.environment = environment;
    particleSettings_.userShaders = userShaders;
    particleSettings_.systemCount = maximumSprays_;
    particleSettings_.particlesPerSystem = sprayParticles_;
    particleSettings_.verticesPerParticle = GetVerticesPerParticle(environment);
    // The same flag sets the shader setting here and picks the manager factory below; the two must
    // agree, or the particle shaders and the drawing code would expect different modes.
    particleSettings_.batched = batched_ ? 1 : 0;
    systemFactory_.reset(new ParticleSystemFactoryForType<ParticleSystemOpenGL>());
    if (batched_)
        managerFactory_.reset(new ParticleSystemManagerFactoryForType<ParticleSystemManagerOpenGL>());
    else
        managerFactory_.reset(new ParticleSystemManagerFactoryForType<ParticleSystemManager>());
}

// Textures are deleted only while an environment is set, since the deletion goes through its
// OpenGL side. The records are cleared in either case.
WakeManagerOpenGL::~WakeManagerOpenGL()
{
    if (environment_) {
        EnvironmentGL* environmentGL = EnvironmentGL::Get(environment_);
        // The decal names are copied into GLuint variables for the deletion, so the stored members
        // still hold the old names until SetDecalTextures resets them to 0.
        GLuint rotorWash = static_cast<GLuint>(rotorWashTexture_);
        GLuint tidalStream = static_cast<GLuint>(tidalStreamTexture_);
        OpenGLUtils::DeleteTexture(rotorWash, environmentGL);
        OpenGLUtils::DeleteTexture(tidalStream, environmentGL);
        OpenGLUtils::DeleteTexture(sprayTexture_, environmentGL);
        OpenGLUtils::DeleteTexture(displacementTexture_, environmentGL);
        SetDecalTextures(0, 0);
    }
    // Cleared explicitly so the spray and uniform records are gone while the manager's other
    // members still exist.
    sprayRecords_.Clear();
    uniformRecords_.Clear();
}

// The base class is set up first with the grid and basis, then the table limits are set. The
// result is that of LoadTextures, so a single texture that can't be loaded makes this return
// false.
bool WakeManagerOpenGL::Initialize(ProjectedGrid* grid, const Matrix3& basis)
{
    WakeManager::Initialize(grid, basis);
    int circularWaves = 25, kelvinWakes = 25, propWashes = 25, leewardDampeners = 5;
    Configuration::GetInt("max-circular-waves-opengl", &circularWaves);
    Configuration::GetInt("max-wake-waves-opengl", &kelvinWakes);
    Configuration::GetInt("max-prop-wash-opengl", &propWashes);
    Configuration::GetInt("max-leeward-dampeners-opengl", &leewardDampeners);
    SetMaximumCounts(circularWaves, kelvinWakes, propWashes, leewardDampeners);
    Configuration::GetFloat("leeward-dampening-strength", &leewardDampeningStrength_);
    return LoadTextures();
}

// Loads the four files in order and stops at the first that fails. The traditional blend setting
// swaps only the spray file; the other three stay the same.
bool WakeManagerOpenGL::LoadTextures()
{
    if (!environment_) return false;
    bool traditionalBlend = false;
    bool labels = false;
    Configuration::GetBool("particles-traditional-blend", &traditionalBlend);
    Configuration::GetBool("enable-renderer-object-names", &labels);
    const WakeTexture files[] = {
        {traditionalBlend ? "spray-blend.tga" : "spray.tga", GL_CLAMP_TO_EDGE, "Couldn't load spray texture",
         "WakeManagerOpenGL::Spray Texture"},
        {"rotor.tga", GL_CLAMP_TO_EDGE, "Couldn't load rotor wash texture", "WakeManagerOpenGL::Rotor Wash Texture"},
        {"tidal-stream.tga", GL_REPEAT, "Couldn't load tidal stream texture",
         "WakeManagerOpenGL::Tidal Stream Texture"},
        {"wake-interference-normal-height.tga", GL_CLAMP_TO_EDGE, "Couldn't load wake displacement texture",
         "WakeManagerOpenGL::Displacement Texture"},
    };
    // Zero marks a texture that was never created. If the third file fails, the first two names
    // are kept and the displacement name stays 0, which makes Prepare skip that texture.
    GLuint names[4] = {0, 0, 0, 0};
    TGALoader image;
    bool loaded = true;
    for (int i = 0; i < 4 && loaded; ++i) {
        if (!image.Load(files[i].name, environment_->GetResourceLoader())) {
            LogMessage(files[i].failure);
            loaded = false;
            break;
        }
        glGenTextures(1, &names[i]);
        glBindTexture(GL_TEXTURE_2D, names[i]);
        OpenGLUtils::SetTextureFilter(GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR);
        OpenGLUtils::SetTextureWrap(files[i].wrap, files[i].wrap);
        UploadTGATexture(image, environment_);
        // The entry point is tested because a context may not offer object labels. A length of -1
        // tells GL that the label is null-terminated.
        if (labels && GLFunctions().glObjectLabel)
            GLFunctions().glObjectLabel(GL_TEXTURE, names[i], -1, files[i].label);
    }
    // Textures loaded before a failure stay (and go with the manager).
    sprayTexture_ = names[0];
    SetDecalTextures(names[1], names[2]);
    displacementTexture_ = names[3];
    return loaded;
}

// Returns the container's record, creating it on the first request, or null without a container or
// capabilities. The record looks after both programs, grid and patch.
WakeUniformsGL* WakeManagerOpenGL::FindUniforms(EffectContainerGL* container)
{
    const GLCapabilities* caps = CapabilitiesOf(environment_);
    if (!container || !caps) return nullptr;
    return uniformRecords_.FindOrCreate(container, [&] { return new WakeUniformsGL(container, this, *caps); });
}

// Builds a container and spray set from the settings as they stand now, so changed settings reach
// only records made afterwards. The caller's cache takes ownership.
WakeSprayRecordGL* WakeManagerOpenGL::MakeSprayRecord(Stream* stream)
{
    auto* record = new WakeSprayRecordGL();
    record->container = new PSFXContainerOpenGL(stream, particleSettings_);
    record->sprays =
        WakeSprayContextData::Create(*systemFactory_, *managerFactory_, environment_, maximumSprays_, grid_,
                                     sprayParticles_, sprayTexture_, static_cast<float>(spraySettings_[WAKE_SPRAY].transparency));
    return record;
}

// The key pairs stream with camera, so two cameras drawing on one stream get separate spray sets.
// Null comes back when there is no environment or no stream can be found.
WakeSprayRecordGL* WakeManagerOpenGL::FindSprays(Stream* context, Camera* camera)
{
    if (!environment_) return nullptr;
    StreamScope scope(environment_, context);
    Stream* stream = scope.GetStream();
    if (!stream) return nullptr;
    bool created = false;
    WakeSprayRecordGL* record =
        sprayRecords_.FindOrCreate(PairKey(stream, camera), [&] { return MakeSprayRecord(stream); }, &created);
    // A recording host stream learns here that a new spray set was made.
    if (created && record && record->container && record->sprays) stream->Reserved3();
    return record;
}

// Creates both records ahead of drawing. The context here is really the grid's effect container,
// so its stream has to be fetched for FindSprays; GetParticleShader and DrawSprays pass their
// context on directly as a stream.
void WakeManagerOpenGL::SetupContext(Stream* context, Camera* camera)
{
    EffectContainerGL* container = AsContainer(context);
    if (!container) return;
    FindUniforms(container);
    FindSprays(container->GetStream(), camera);
}

bool WakeManagerOpenGL::PrepShaders(Stream* context, Camera* camera)
{
    return Prepare(AsContainer(context), camera, false);
}

bool WakeManagerOpenGL::PrepPatchShaders(Stream* context, Camera* camera)
{
    return Prepare(AsContainer(context), camera, true);
}

// Returns false only without an environment or container. A missing record, capabilities or
// program counts as nothing to do and returns true.
bool WakeManagerOpenGL::Prepare(EffectContainerGL* container, Camera* camera, bool patch)
{
    if (!environment_ || !container) return false;
    WakeUniformsGL* record = FindUniforms(container);
    const GLCapabilities* caps = CapabilitiesOf(environment_);
    if (!record || !caps) return true;
    const GLuint program = patch ? container->GetPatchProgram() : container->GetProgram();
    if (!program) return true;
    Stream* stream = container->GetStream();
    UniformBufferGL* block = record->block;
    const auto binding = static_cast<GLuint>(GetWakeParametersBinding());
    const WakeScalarTableGL& scalars = patch ? record->patch : record->grid;
    // The displacement sampler's entry in the chosen program, -1 when it has none.
    const int displacementEntry = scalars.slots[WakeScalarTableGL::DISPLACEMENT_TEXTURE];

    // The grid pass binds the block before its values are written, while the patch pass at the end
    // uploads first and binds last. Both passes fill the same block, and each uploads it after
    // Upload has written the system copy.
    if (block && !patch) {
        if (caps->bindlessUBOs) OpenGLUtils::EnableUniformBufferUnifiedMemory(stream);
        block->Bind(binding, stream);
    }
    const WakeUploadCounts counts =
        Upload(program, patch ? *record->patchArrays : *record->gridArrays, scalars, block, stream, camera);
    // Only the grid pass stores its reach; a patch pass leaves the stored value alone.
    if (!patch) gridWakeReach_ = counts.reach;
    if (block && !patch) block->Upload(stream);

    if (displacementTexture_) {
        const GLenum unit = GetGridSamplerUnit(kDisplacementTextureSampler);
        if (!caps->bindlessTextures) {
            // Sampler uniforms can't live in a uniform block, so empty block data is passed and
            // the unit goes to the program itself.
            if (displacementEntry != -1)
                OpenGLUtils::BindTexture2DSampler(displacementTexture_, unit, program, displacementEntry,
                                                  UniformBlockData(), caps->programUniforms != 0, stream);
        } else if (patch && caps->hasUBOs) {
            // The grid and patch programs share the handle block; the grid's
            // offset places it.
            if (UniformBufferGL* handles = container->GetTextureHandleBlock())
                handles->WriteTextureHandle(record->grid.slots[WakeScalarTableGL::DISPLACEMENT_TEXTURE],
                                            displacementTexture_, stream);
        } else if (patch) {
            // Bindless textures without uniform buffers: the handle goes into the patch program's
            // own uniform.
            OpenGLUtils::SetUniformTexture(program, displacementEntry, displacementTexture_,
                                           caps->programUniforms != 0, stream);
        }
    }

    if (block && patch) {
        block->Upload(stream);
        if (caps->bindlessUBOs) OpenGLUtils::EnableUniformBufferUnifiedMemory(stream);
        block->Bind(binding, stream);
    }
    return true;
}

// Writes the tables first because the scalars that follow depend on how many entries were filled.
// Without capabilities or a camera it writes nothing and returns the default counts.
WakeUploadCounts WakeManagerOpenGL::Upload(GLuint program, const WakeUniformArraysGL& arrays,
                                           const WakeScalarTableGL& scalars, UniformBufferGL* block, Stream* stream,
                                           Camera* camera)
{
    WakeUploadCounts counts;
    const GLCapabilities* caps = CapabilitiesOf(environment_);
    if (!caps || !camera) return counts;
    // The values follow the order of WakeWriter's fields, so reordering those fields means
    // changing this list too. The reach is left out and starts at 0.
    WakeWriter write{program,
                     block ? block->GetSystemBlock() : UniformBlockData(),
                     caps->programUniforms != 0,
                     stream,
                     environment_->GetRendererType() == OPENGL_BINDLESS,
                     basis_,
                     camera->GetPosition()};
    // With no visible list the empty one stands in, and the scalars are still written. That
    // matters because zero counts and DO_WAKES 0 replace whatever the previous frame left behind.
    const WaterDisturbanceList* visible = GetVisibleLists(camera);
    const WaterDisturbanceList::Items empty;
    const WaterDisturbanceList::Items& items = visible ? visible->GetItems() : empty;
    counts.circularWaves = WriteCircularWaves(write, items, arrays.circularWaves, *camera);
    counts.kelvinWakes = WriteKelvinWakes(write, items, arrays.kelvinWakes, *camera);
    counts.propWashes = WritePropWashes(write, items, arrays.propWashes, static_cast<float>(washLength_));
    // With dampening off, the count keeps its default and no dampener entries are written.
    if (leewardDampening_)
        counts.leewardDampeners = WriteLeewardDampeners(write, items, arrays.leewardDampeners, *camera);

    const int* slot = scalars.slots;
    const int total = counts.circularWaves + counts.kelvinWakes + counts.propWashes + counts.leewardDampeners;
    // Any kind of disturbance switches the wake terms on: three circular waves and one Kelvin wake
    // make a total of 4, so 1 is written.
    write.Int(slot[WakeScalarTableGL::DO_WAKES], total > 0 ? 1 : 0);
    double configuredWashLength = 1000.0;
    Configuration::GetDouble("wake-wash-length", &configuredWashLength);
    // Divides the configured length by the unit scale, so the default of 1000 with a scale of 0.5
    // is sent as 2000.
    write.Float(slot[WakeScalarTableGL::WASH_LENGTH], configuredWashLength / unitScale_);
    write.Int(slot[WakeScalarTableGL::NUM_PROP_WASHES], counts.propWashes);
    write.Int(slot[WakeScalarTableGL::NUM_CIRCULAR_WAVES], counts.circularWaves);
    write.Int(slot[WakeScalarTableGL::NUM_KELVIN_WAKES], counts.kelvinWakes);
    write.Int(slot[WakeScalarTableGL::NUM_LEEWARD_DAMPENERS], counts.leewardDampeners);
    write.Float(slot[WakeScalarTableGL::LEEWARD_DAMPENING_STRENGTH], leewardDampeningStrength_);
    write.Float(slot[WakeScalarTableGL::WAKE_REACH], write.reach);
    counts.reach = total > 0 ? write.reach : 0.0;
    return counts;
}

// Asking for the program can itself create the spray set for this stream and camera. The answer is
// 0 when there is none.
std::uint64_t WakeManagerOpenGL::GetParticleShader(Stream* context, Camera* camera)
{
    WakeSprayRecordGL* record = FindSprays(context, camera);
    return record && record->container ? record->container->GetProgram() : 0;
}

// Emits before drawing, so particles started at this time are already in the systems when the
// manager draws them. Without a spray manager the emission still happens but nothing is drawn.
void WakeManagerOpenGL::DrawSprays(double time, const SeaFrame& frame, Stream* context, Camera* camera)
{
    WakeSprayRecordGL* record = FindSprays(context, camera);
    if (!record || !record->container || !record->sprays) return;
    WakeSprayContextData& sprays = *record->sprays;
    EmitSprays(sprays.GetSystems(), time, sprays.NextIndex(), camera, record->container);
    if (sprays.GetManager()) sprays.GetManager()->Draw(time, frame, record->container, camera);
}

// Uniform records are dropped and made again for each of the grid's containers, then the spray
// sets are rebuilt. Deleting the old sets also discards the particles in flight.
bool WakeManagerOpenGL::ReloadShaders(const UserShaderList& userShaders)
{
    uniformRecords_.Clear();
    for (EffectContainerGL* container : ListEffectContainers(grid_)) FindUniforms(container);
    // Has to be set before the loop below, because MakeSprayRecord builds its containers from
    // these settings.
    particleSettings_.userShaders = userShaders;
    // The keys are copied out first, since clearing the cache would lose which stream and camera
    // pairs had sprays.
    const std::vector<PairKey> keys = sprayRecords_.GetKeys();
    sprayRecords_.Clear();
    // The key's first half is the stream, so each set is rebuilt on the stream it belonged to.
    // This bypasses FindSprays, and so the stream's Reserved3 isn't called for these sets.
    for (const PairKey& key : keys) sprayRecords_.FindOrCreate(key, [&] { return MakeSprayRecord(key.first); });
    return true;
}

} // namespace Marova
