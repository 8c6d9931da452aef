#pragma once
// What the current OpenGL context offers, read from its version and extension
// strings (looking up an unknown entry point on Mesa yields a stub, so names
// prove nothing), and what kind of driver serves it, read from its renderer
// string.
#include <set>
#include <string>

namespace WelkaraGL {

class Capabilities {
public:
    // Reads the current context; false when no context is current.
    bool Read();

    int Major() const { return major_; }
    int Minor() const { return minor_; }
    bool AtLeast(int major, int minor) const { return major_ > major || (major_ == major && minor_ >= minor); }
    bool IsCoreProfile() const { return core_; }
    bool HasExtension(const char* name) const { return extensions_.count(name) != 0; }

    bool HasInstancing() const;
    bool HasUBOs() const;
    bool HasSSBOs() const;
    bool Has64BitSupport() const;
    bool HasFloatTextures() const;
    bool HasVertexArrays() const;
    bool HasMapBufferRange() const;
    bool HasSync() const;
    // GL_MAX_3D_TEXTURE_SIZE: the 3D texture loaders refuse a larger side,
    // which would leave GL_INVALID_VALUE in the host's context.
    int Max3DTextureSize() const { return max3DTextureSize_; }

    // The driver rasterizes on the CPU: buffer storage is host memory, vertices
    // are processed at draw time on the calling thread, and reading, writing
    // or mapping a vertex or index buffer waits for no rasterizer thread.
    bool RasterizesOnCPU() const { return IsCPURasterizer(renderer_); }
    // Mesa's llvmpipe, softpipe and swrast (classic swrast calls itself
    // "Software Rasterizer"), named at the start of the renderer string;
    // layered drivers that name one further on (zink, virgl) keep their
    // storage and draw elsewhere.
    static bool IsCPURasterizer(const std::string& renderer);
    // Vertex and index buffers keep a copy of their elements in host memory
    // (MirroredBufferGL) unless the driver's own storage is host memory.
    bool MirrorsBuffers() const { return !(RasterizesOnCPU() && HasMapBufferRange()); }
    // Strips are paced (DrawPacing) on such a driver where it has fences.
    bool PacesDraws() const { return RasterizesOnCPU() && HasSync(); }

private:
    int major_ = 0;
    int minor_ = 0;
    bool core_ = false;
    int max3DTextureSize_ = 0;
    std::string renderer_;
    std::set<std::string> extensions_;
};

} // namespace WelkaraGL
