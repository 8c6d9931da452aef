/*
 * Feeds the crest spray through one particle system and one texture, with a separate program
 * container for each pair of stream and camera. Initialize has to succeed before DrawSprays does
 * anything, as it creates the texture and the system. Containers are made on demand by
 * FindContainer, whichever of setup, drawing or shader query asks first. They all refer to the
 * same settings_ rather than holding copies, so it must outlive them.
 */
#include "SprayManagerOpenGL.h"

#include "opengl/base/GLEntryPoints.h"
#include "opengl/base/OpenGLUtils.h"
#include "opengl/base/StreamScope.h"
#include "opengl/base/TGAUploadOpenGL.h"
#include "PSFXContainerOpenGL.h"
#include "ParticleSystemOpenGL.h"

#include <Marova/Configuration.h>
#include <Marova/Environment.h>

#include "opengl/base/EnvironmentOpenGL.h"
#include "base/TGALoader.h"
#include "base/LogMessage.h"

#include <vector>

namespace Marova {

SprayManagerOpenGL::SprayManagerOpenGL(Environment* environment, const UserShaderList& userShaders)
    : SprayManager(environment)
{
    settings_.environment = environment;
    settings_.userShaders = userShaders;
    settings_.systemCount = 1;
    // The single system holds all sprays, so its particle count is the spray limit.
    settings_.particlesPerSystem = maximumSprays_;
    settings_.verticesPerParticle = GetVerticesPerParticle(environment);
    settings_.batched = 0;
}

SprayManagerOpenGL::~SprayManagerOpenGL()
{
    if (environment_) OpenGLUtils::DeleteTexture(sprayTexture_, EnvironmentGL::Get(environment_));
    containers_.Clear();
}

PSFXContainerOpenGL* SprayManagerOpenGL::FindContainer(Stream* context, Camera* camera)
{
    StreamScope scope(environment_, context);
    Stream* stream = scope.GetStream();
    if (!stream) return nullptr;
    // The key uses the stream the scope resolved, not the context passed in, so calls that resolve
    // to the same stream share a container.
    return containers_.FindOrCreate(PairKey(stream, camera),
                                    [this, stream] { return new PSFXContainerOpenGL(stream, settings_); });
}

void SprayManagerOpenGL::SetupContext(Stream* context, Camera* camera) { FindContainer(context, camera); }

bool SprayManagerOpenGL::Initialize(ProjectedGrid* grid)
{
    if (!grid || !SprayManager::Initialize(grid)) return false;
    bool traditionalBlend = false;
    Configuration::GetBool("particles-traditional-blend", &traditionalBlend);
    TGALoader image;
    if (!image.Load(traditionalBlend ? "spray-blend.tga" : "spray.tga", environment_->GetResourceLoader())) {
        LogMessage("Couldn't load spray texture");
        return false;
    }
    glGenTextures(1, &sprayTexture_);
    glBindTexture(GL_TEXTURE_2D, sprayTexture_);
    OpenGLUtils::SetTextureWrap(GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE);
    OpenGLUtils::SetTextureFilter(GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR);
    UploadTGATexture(image, environment_);

    auto* system = new ParticleSystemOpenGL(environment_);
    if (!system) return false;
    particleSystem_ = system;
    // The texture must exist by now, because the system refuses a zero name.
    system->Initialize(grid, maximumSprays_, sprayTexture_);
    system->SetAlpha(transparency_);
    system->SetGravity(gravity_);
    system->SetDrawOffset(0);

    bool labels = false;
    Configuration::GetBool("enable-renderer-object-names", &labels);
    if (labels && GLFunctions().glObjectLabel)
        GLFunctions().glObjectLabel(GL_TEXTURE, sprayTexture_, -1, "SprayManagerOpenGL::Spray Texture");
    return true;
}

bool SprayManagerOpenGL::DrawSprays(double time, const SeaFrame& frame, const SprayBounds* bounds, Stream* context,
                                    Camera* camera)
{
    if (!environment_ || !grid_ || !particleSystem_) return false;
    PSFXContainerOpenGL* container = FindContainer(context, camera);
    if (!container) return false;

    // The container travels on as an untyped context that the particle system casts back to
    // PSFXContainerOpenGL, so nothing else may be passed here.
    return EmitAndDrawSprays(time, frame, bounds, container->GetSprayPositions(),
                             container->GetSprayPoints(), container, camera);
}

std::uint64_t SprayManagerOpenGL::GetParticleShader(Stream* context, Camera* camera)
{
    PSFXContainerOpenGL* container = FindContainer(context, camera);
    return container ? container->GetProgram() : 0;
}

bool SprayManagerOpenGL::ReloadShaders(const UserShaderList& userShaders)
{
    // The new shaders go in before the rebuild, since each new container reads them through its
    // reference to settings_.
    settings_.userShaders = userShaders;
    // The keys are copied out first because clearing empties the map; the same views then get
    // fresh containers at once instead of at their next draw.
    std::vector<PairKey> keys = containers_.GetKeys();
    containers_.Clear();
    for (const PairKey& key : keys)
        containers_.FindOrCreate(key, [this, &key] { return new PSFXContainerOpenGL(key.first, settings_); });
    return true;
}

} // namespace Marova
