#pragma once
// How a grid or patch program's sampler reaches its texture. Without bindless
// textures the texture sits on the sampler's fixed unit and the sampler holds
// the unit's index; with them the program reads the texture's resident
// handle, from the texture-handle block when uniform blocks are in use, else
// from a handle uniform. The grid, the lighting model and the water model
// bind their textures through this one choice.
#include "OpenGLHeaders.h"

namespace Marova {

class Stream;
class UniformBufferGL;
struct GLCapabilities;

class TextureBindingGL {
public:
    enum Path { kTextureUnit, kHandleBlock, kHandleUniform };

    static Path ChoosePath(const GLCapabilities& capabilities);

    // handleBlock: the effect container's texture-handle block; without one
    // the handle-block path writes nothing.
    TextureBindingGL(Path path, GLuint program, UniformBufferGL* handleBlock, bool programUniforms, Stream* stream);
    // On the path the capabilities call for.
    TextureBindingGL(const GLCapabilities& capabilities, GLuint program, UniformBufferGL* handleBlock,
                     Stream* stream);

    Path GetPath() const { return path_; }

    // Gives the sampler at location (a uniform location, or a byte offset in
    // the handle block) the texture: bound on the unit as target
    // (GL_TEXTURE_2D or GL_TEXTURE_CUBE_MAP), or as its handle.
    void Bind(GLuint texture, GLenum target, GLenum unit, int location) const;
    // The same for a texture the caller has already bound on the unit.
    void Assign(GLuint texture, GLenum unit, int location) const;

private:
    void SetHandle(GLuint texture, int location) const;

    Path path_;
    GLuint program_;
    UniformBufferGL* handleBlock_;
    bool programUniforms_;
    Stream* stream_;
};

} // namespace Marova
