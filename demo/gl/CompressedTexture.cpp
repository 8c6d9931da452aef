#include "CompressedTexture.h"

#include "DemoGL.h"
#include "GLExtensions.h"

#include <HalvaneCommon/HostRasterizer.h>
#include <HalvanePlatform/DebugOutput.h>

#include <set>

namespace {

// A rasterizer on the host samples two mip levels at about twice the cost of
// one: there a minified texture takes the nearer level alone, a few levels
// off the blend of two on the smooth land (the terrain's fill some 25 % less
// on llvmpipe).
GLint MinifiedFilter()
{
    const bool host = HalvaneCommon::IsHostRasterizer(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    return host ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_LINEAR;
}

} // namespace

bool HasCompressedTextures()
{
    return HasGLExtension("GL_EXT_texture_compression_s3tc");
}

unsigned UploadCompressedTexture(const DdsImage& image, const TextureSampling& sampling)
{
    if (!HasCompressedTextures())
        return 0;
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, sampling.mipmaps ? MinifiedFilter() : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    const GLint wrap = sampling.repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    // A shorter chain is complete up to its last level.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(image.levels.size()) - 1);
    for (std::size_t i = 0; i < image.levels.size(); ++i) {
        const DdsImage::Level& level = image.levels[i];
        glCompressedTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(i), image.GLFormat(), level.width, level.height, 0,
            static_cast<GLsizei>(level.size), image.data.data() + level.offset);
    }
    return texture;
}

unsigned LoadCompressedTexture(const std::string& path, const TextureSampling& sampling, const std::string& withoutIt)
{
    DdsImage image;
    std::string error;
    if (!image.Read(path, error)) {
        // Button sets are made again at every change of mode: a file is
        // reported once.
        static std::set<std::string> reported;
        if (reported.insert(path).second)
            Platform::DebugOutput("DDS texture " + path + " " + error + "; " + withoutIt + "\n");
        return 0;
    }
    return UploadCompressedTexture(image, sampling);
}
