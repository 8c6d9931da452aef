#pragma once
// The host's OpenGL bindings while the ocean makes its objects outside the
// draws: the textures on each unit and the active unit, the vertex array and
// its element buffer, the array and uniform buffers, and the pixel buffers,
// which are unbound while kept, since the ocean's uploads and read-backs use
// client memory. All is put back when the object goes.
#include "OpenGLHeaders.h"

#include "base/EnvironmentRendererHelper.h"

#include <vector>

namespace Marova {

struct GLCapabilities;

class HostBindingsGL : public EnvironmentRendererHelper::HostBindings {
public:
    explicit HostBindingsGL(const GLCapabilities& capabilities);
    ~HostBindingsGL() override;

    HostBindingsGL(const HostBindingsGL&) = delete;
    HostBindingsGL& operator=(const HostBindingsGL&) = delete;

private:
    struct UnitTextures {
        GLint texture2D = 0;
        GLint cubeMap = 0;
    };

    // What the driver has, and so what is kept.
    bool vertexArrays_;
    bool uniformBuffers_;
    bool pixelBuffers_;
    GLint activeTexture_ = GL_TEXTURE0;
    std::vector<UnitTextures> units_;
    GLint vertexArray_ = 0;
    GLint arrayBuffer_ = 0;
    GLint elementArrayBuffer_ = 0;
    GLint uniformBuffer_ = 0;
    GLint pixelPackBuffer_ = 0;
    GLint pixelUnpackBuffer_ = 0;
};

} // namespace Marova
