/*
 * Read stores the context's version, renderer, extensions and limits once, and the Has queries
 * answer from those fields without calling OpenGL again. Where a feature became core in some
 * version, its query accepts either that version or the extension that offers it on older
 * contexts.
 */
#include "Capabilities.h"

#include "GL.h"

#include <HalvaneCommon/HostRasterizer.h>

#include <cstdio>
#include <sstream>

namespace WelkaraGL {

bool Capabilities::Read()
{
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (!version) return false;
    major_ = minor_ = 0;
    // Only the leading numbers count: a string starting "4.6.0" gives 4 and 6. One that starts
    // with letters, as OpenGL ES versions do, matches nothing and fails.
    if (std::sscanf(version, "%d.%d", &major_, &minor_) != 2) return false;
    core_ = false;
    extensions_.clear();
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    renderer_ = renderer ? renderer : "";
    GLint largest = 0;
    glGetIntegerv(GL_MAX_3D_TEXTURE_SIZE, &largest);
    max3DTextureSize_ = largest;
    // AtLeast works here because the version is already parsed. From 3.0 on the names are fetched
    // one by one, since a core profile rejects glGetString(GL_EXTENSIONS); older contexts give one
    // space-separated list.
    if (AtLeast(3, 0)) {
        GLint count = 0;
        glGetIntegerv(GL_NUM_EXTENSIONS, &count);
        for (GLint i = 0; i < count; ++i) {
            const char* name = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
            if (name) extensions_.insert(name);
        }
    } else if (const char* list = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS))) {
        std::istringstream words(list);
        for (std::string word; words >> word;) extensions_.insert(word);
    }
    // The profile mask exists only from 3.2 on, so an older context keeps core_ false.
    if (AtLeast(3, 2)) {
        GLint mask = 0;
        glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &mask);
        core_ = (mask & GL_CONTEXT_CORE_PROFILE_BIT) != 0;
    }
    return true;
}

bool Capabilities::HasInstancing() const
{
    return AtLeast(3, 1) || HasExtension("GL_ARB_draw_instanced");
}

bool Capabilities::HasUBOs() const
{
    return AtLeast(3, 1) || HasExtension("GL_ARB_uniform_buffer_object");
}

bool Capabilities::HasSSBOs() const
{
    return AtLeast(4, 3) || HasExtension("GL_ARB_shader_storage_buffer_object");
}

bool Capabilities::Has64BitSupport() const
{
    // No version is tested, since no core OpenGL version includes 64-bit shader integers.
    return HasExtension("GL_ARB_gpu_shader_int64") || HasExtension("GL_NV_gpu_shader5");
}

bool Capabilities::HasFloatTextures() const
{
    return AtLeast(3, 0) || HasExtension("GL_ARB_texture_float");
}

bool Capabilities::HasVertexArrays() const
{
    return AtLeast(3, 0) || HasExtension("GL_ARB_vertex_array_object");
}

bool Capabilities::HasMapBufferRange() const
{
    return AtLeast(3, 0) || HasExtension("GL_ARB_map_buffer_range");
}

bool Capabilities::HasSync() const
{
    return AtLeast(3, 2) || HasExtension("GL_ARB_sync");
}

bool Capabilities::IsCPURasterizer(const std::string& renderer)
{
    return HalvaneCommon::IsHostRasterizer(renderer.c_str());
}

} // namespace WelkaraGL
