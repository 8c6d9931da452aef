#pragma once
// Writing a float RGBA image from host memory into level 0 of an OpenGL
// texture of the calling thread's current context, leaving the context's
// bindings as they were. The OpenCL module's road to the renderer's
// textures when the OpenCL platform cannot share objects with OpenGL.
#include <cstddef>

namespace Marova {

class TextureUploadGL {
public:
    // Fetches the entry points from the current context; false without one.
    bool Load();
    bool IsLoaded() const { return texSubImage2D_ != nullptr; }

    // width by height texels of four floats, rows rowPitch bytes apart.
    void Upload(unsigned int texture, int width, int height, const float* texels, std::size_t rowPitch) const;

private:
    using GetIntegerv = void (*)(unsigned int, int*);
    using BindTexture = void (*)(unsigned int, unsigned int);
    using BindBuffer = void (*)(unsigned int, unsigned int);
    using TexSubImage2D = void (*)(unsigned int, int, int, int, int, int, unsigned int, unsigned int, const void*);

    GetIntegerv getIntegerv_ = nullptr;
    BindTexture bindTexture_ = nullptr;
    BindBuffer bindBuffer_ = nullptr;
    TexSubImage2D texSubImage2D_ = nullptr;
};

} // namespace Marova
