#pragma once
// The OpenGL side of an environment initialised for one of the OpenGL
// renderer types: it loads the OpenGL entry points, decides once which
// optional paths the renderer takes (GLCapabilities), and owns what every
// OpenGL class of the ocean shares: the immediate command stream and the
// per-context residency managers. Created by the environment through the
// built-in OpenGL entry of RendererHelperRegistry; global heap.
#include "base/EnvironmentRendererHelper.h"

namespace Marova {

class BufferAddressManagerGL;
class Environment;
class Stream;
class TextureResidencyManagerGL;
class VAOManagerOpenGL;
struct GLCapabilities;
struct MutexCell;

class EnvironmentGL : public EnvironmentRendererHelper {
public:
    explicit EnvironmentGL(Environment* environment);
    ~EnvironmentGL() override;

    EnvironmentGL(const EnvironmentGL&) = delete;
    EnvironmentGL& operator=(const EnvironmentGL&) = delete;

    // Needs the host's OpenGL context current on the calling thread. Without
    // one it reports "No GL context active when calling
    // Environment::Initialize; Marova will fail.", still builds everything
    // (with every capability off) and returns false.
    bool Initialize() override;
    // The host's texture, buffer and pixel-transfer bindings, with no pixel
    // buffer bound while kept (the ocean's uploads read client memory).
    std::unique_ptr<HostBindings> KeepHostBindings() override;

    // The stream used when a caller passes none.
    Stream* GetStream() const { return stream_; }
    Environment* GetEnvironment() const { return environment_; }
    const GLCapabilities* GetCapabilities() const { return capabilities_; }
    VAOManagerOpenGL* GetVAOManager() const { return vaoManager_; }
    BufferAddressManagerGL* GetBufferAddressManager() const { return bufferAddressManager_; }
    TextureResidencyManagerGL* GetTextureResidencyManager() const { return textureResidencyManager_; }

    // The OpenGL environment of an environment initialised for an OpenGL
    // renderer type; null otherwise (or for a null environment).
    static EnvironmentGL* Get(const Environment* environment);

private:
    Stream* stream_ = nullptr;
    MutexCell* mutex_ = nullptr;
    Environment* environment_;
    GLCapabilities* capabilities_ = nullptr;
    VAOManagerOpenGL* vaoManager_ = nullptr;
    BufferAddressManagerGL* bufferAddressManager_ = nullptr;
    TextureResidencyManagerGL* textureResidencyManager_ = nullptr;
};

} // namespace Marova
