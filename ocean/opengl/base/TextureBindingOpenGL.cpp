/*
 * Gives a program's sampler its texture by one of three paths, fixed when the object is built. On
 * the texture-unit path Bind also binds the texture, while Assign writes just the unit's index; on
 * the two handle paths both end in SetHandle and do the same work.
 */
#include "TextureBindingOpenGL.h"

#include "GLCapabilities.h"
#include "OpenGLUtils.h"
#include "UniformBufferOpenGL.h"

namespace Marova {

TextureBindingGL::Path TextureBindingGL::ChoosePath(const GLCapabilities& capabilities)
{
    // Bindless support decides first: uniform blocks alone still lead to kTextureUnit, since there
    // is no handle to put in them.
    if (!capabilities.bindlessTextures) return kTextureUnit;
    return capabilities.hasUBOs ? kHandleBlock : kHandleUniform;
}

TextureBindingGL::TextureBindingGL(Path path, GLuint program, UniformBufferGL* handleBlock, bool programUniforms,
                                   Stream* stream)
    : path_(path), program_(program), handleBlock_(handleBlock), programUniforms_(programUniforms), stream_(stream)
{
}

TextureBindingGL::TextureBindingGL(const GLCapabilities& capabilities, GLuint program, UniformBufferGL* handleBlock,
                                   Stream* stream)
    : TextureBindingGL(ChoosePath(capabilities), program, handleBlock, capabilities.programUniforms != 0, stream)
{
}

void TextureBindingGL::Bind(GLuint texture, GLenum target, GLenum unit, int location) const
{
    // A handle identifies the texture by itself, so target and unit go unused on these paths.
    if (path_ != kTextureUnit) {
        SetHandle(texture, location);
    } else if (target == GL_TEXTURE_CUBE_MAP) {
        OpenGLUtils::BindTextureCubeSampler(texture, unit, program_, location, UniformBlockData(), programUniforms_,
                                            stream_);
    } else {
        OpenGLUtils::BindTexture2DSampler(texture, unit, program_, location, UniformBlockData(), programUniforms_,
                                          stream_);
    }
}

void TextureBindingGL::Assign(GLuint texture, GLenum unit, int location) const
{
    if (path_ != kTextureUnit)
        SetHandle(texture, location);
    else
        OpenGLUtils::SetUniform1i(program_, location, OpenGLUtils::TextureUnitIndex(unit), UniformBlockData(),
                                  programUniforms_, stream_);
}

void TextureBindingGL::SetHandle(GLuint texture, int location) const
{
    // The meaning of location depends on the path: a uniform location here, a byte offset into the
    // block in the branch below.
    if (path_ == kHandleUniform)
        OpenGLUtils::SetUniformTexture(program_, location, texture, programUniforms_, stream_);
    else if (handleBlock_)
        handleBlock_->WriteTextureHandle(location, texture, stream_);
}

} // namespace Marova
