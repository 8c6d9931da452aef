/*
 * Saves the host's bindings in the constructor and writes them back in the destructor, so the
 * object's lifetime spans the ocean's work on its own objects. Both ends need the same context
 * current, and the three flags set at construction decide what is read and later restored.
 */
#include "HostBindingsOpenGL.h"

#include "GLCapabilities.h"
#include "GLEntryPoints.h"
#include "GLExtensions.h"

#include <algorithm>

namespace Marova {

namespace {

// The zero start stands for no binding if the query writes nothing.
GLint Binding(GLenum name)
{
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

} // namespace

// A binding the driver does not know is neither read nor written, which would
// leave an error for the host to find.
HostBindingsGL::HostBindingsGL(const GLCapabilities& capabilities)
    : vertexArrays_(GLFunctions().glBindVertexArray && HasExtension("GL_ARB_vertex_array_object")),
      uniformBuffers_(capabilities.hasUBOs != 0),
      pixelBuffers_(HasExtension("GL_ARB_pixel_buffer_object"))
{
    const GLEntryPoints& gl = GLFunctions();
    activeTexture_ = Binding(GL_ACTIVE_TEXTURE);
    // The units the draws use and reset (ProjectedGridOpenGL::PopState).
    units_.resize(std::max(std::min(capabilities.maxCombinedTextureImageUnits, 32), 1));
    // A limit of 192 visits 32 units, and a limit of 0, from a rejected query, still visits one.
    for (std::size_t unit = 0; unit < units_.size(); ++unit) {
        if (gl.glActiveTexture) gl.glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        units_[unit].texture2D = Binding(GL_TEXTURE_BINDING_2D);
        units_[unit].cubeMap = Binding(GL_TEXTURE_BINDING_CUBE_MAP);
    }
    // The loop leaves the last unit active, so the host's own goes back at once.
    if (gl.glActiveTexture) gl.glActiveTexture(static_cast<GLenum>(activeTexture_));
    if (vertexArrays_) vertexArray_ = Binding(GL_VERTEX_ARRAY_BINDING);
    arrayBuffer_ = Binding(GL_ARRAY_BUFFER_BINDING);
    elementArrayBuffer_ = Binding(GL_ELEMENT_ARRAY_BUFFER_BINDING);
    if (uniformBuffers_) uniformBuffer_ = Binding(GL_UNIFORM_BUFFER_BINDING);
    // With an unpack buffer bound, OpenGL would take an upload's client pointer as an offset into
    // that buffer.
    if (pixelBuffers_ && gl.glBindBuffer) {
        pixelPackBuffer_ = Binding(GL_PIXEL_PACK_BUFFER_BINDING);
        pixelUnpackBuffer_ = Binding(GL_PIXEL_UNPACK_BUFFER_BINDING);
        gl.glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
        gl.glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    }
}

HostBindingsGL::~HostBindingsGL()
{
    const GLEntryPoints& gl = GLFunctions();
    for (std::size_t unit = 0; unit < units_.size(); ++unit) {
        if (gl.glActiveTexture) gl.glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(units_[unit].texture2D));
        glBindTexture(GL_TEXTURE_CUBE_MAP, static_cast<GLuint>(units_[unit].cubeMap));
    }
    if (gl.glActiveTexture) gl.glActiveTexture(static_cast<GLenum>(activeTexture_));
    // The element buffer belongs to the vertex array: that goes back first.
    if (vertexArrays_) gl.glBindVertexArray(static_cast<GLuint>(vertexArray_));
    // Without glBindBuffer there is no buffer binding to restore, and textures and vertex array
    // are already back.
    if (!gl.glBindBuffer) return;
    gl.glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(arrayBuffer_));
    gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLuint>(elementArrayBuffer_));
    if (uniformBuffers_) gl.glBindBuffer(GL_UNIFORM_BUFFER, static_cast<GLuint>(uniformBuffer_));
    if (pixelBuffers_) {
        gl.glBindBuffer(GL_PIXEL_PACK_BUFFER, static_cast<GLuint>(pixelPackBuffer_));
        gl.glBindBuffer(GL_PIXEL_UNPACK_BUFFER, static_cast<GLuint>(pixelUnpackBuffer_));
    }
}

} // namespace Marova
