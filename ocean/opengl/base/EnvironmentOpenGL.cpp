/*
 * Holds the OpenGL state that belongs to one environment: capabilities, an immediate stream, a
 * mutex and three managers of per-context objects. Construction only stores the environment;
 * Initialize creates the rest and needs a current context to succeed, and the destructor deletes
 * it.
 */
#include "EnvironmentOpenGL.h"

#include "BufferAddressManagerOpenGL.h"
#include "GLCapabilities.h"
#include "GLEntryPoints.h"
#include "HostBindingsOpenGL.h"
#include "OpenGLImmediateStream.h"
#include "TextureResidencyManagerOpenGL.h"
#include "VAOManagerOpenGL.h"

#include <Marova/Environment.h>

#include "base/LogMessage.h"
#include "base/MutexLock.h"

namespace Marova {

EnvironmentGL::EnvironmentGL(Environment* environment) : environment_(environment) {}

EnvironmentGL::~EnvironmentGL()
{
    delete capabilities_;
    delete stream_;
    DestroyMutexCell(mutex_);
    delete vaoManager_;
    delete bufferAddressManager_;
    delete textureResidencyManager_;
}

bool EnvironmentGL::Initialize()
{
    // Comes first because the capability probes depend on the loaded entry points. A failure is
    // reported through the result, but the objects below are still created.
    const bool loaded = LoadGLEntryPoints();
    if (!loaded) LogMessage("No GL context active when calling Environment::Initialize; Marova will fail.");

    // Without a context every probe finds nothing, so every switch is off.
    capabilities_ = new GLCapabilities(*environment_);
    stream_ = new OpenGLImmediateStream(this);
    mutex_ = CreateMutexCell();
    vaoManager_ = new VAOManagerOpenGL;
    bufferAddressManager_ = new BufferAddressManagerGL;
    textureResidencyManager_ = new TextureResidencyManagerGL;
    return loaded;
}

std::unique_ptr<EnvironmentRendererHelper::HostBindings> EnvironmentGL::KeepHostBindings()
{
    // Null until Initialize has run, as the bindings are kept according to the capabilities.
    if (!capabilities_) return nullptr;
    return std::make_unique<HostBindingsGL>(*capabilities_);
}

EnvironmentGL* EnvironmentGL::Get(const Environment* environment)
{
    if (!environment || !IsOpenGLRenderer(environment->GetRendererType())) return nullptr;
    // Gives null as well when the environment has no helper or one of another class.
    return dynamic_cast<EnvironmentGL*>(environment->GetRendererHelper());
}

} // namespace Marova
