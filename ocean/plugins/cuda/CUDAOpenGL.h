#pragma once
// The OpenGL side of the CUDA plug-in: entry points fetched from the
// calling thread's current context (module-wide, at every Setup), the
// vendor test of the compatibility export, and the pixel buffers through
// which the kernels' texels reach the renderer's textures.
#include <cstddef>

namespace Marova::CUDAOpenGL {

// Fetches the entry points; without a current context all are null.
void Fetch();
// Whether the buffer functions were found (the direct-upload function may
// be missing).
bool HasBufferFunctions();

// Whether the current context's vendor string names NVIDIA; false without a
// current context.
bool VendorIsNVIDIA();

// A pixel buffer of the size with no data (made when buffer is 0), unbound
// afterwards; 0 on failure.
unsigned int MakePixelBuffer(unsigned int buffer, std::size_t bytes);
void DeleteBuffers(unsigned int buffers[2]);

// Level 0 of each texture (width by height, RGBA floats) from its pixel
// buffer: straight with glTextureSubImage2D when direct, else through
// texture units 2 and 3 (both left bound, unit 3 active). The pixel pack and
// unpack bindings are cleared afterwards.
void UploadFromBuffers(const unsigned int textures[2], const unsigned int buffers[2], int width, int height,
                       bool direct);

} // namespace Marova::CUDAOpenGL
