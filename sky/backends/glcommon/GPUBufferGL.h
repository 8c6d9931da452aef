#pragma once
// The buffer object behind CreateBuffer: kind 0 holds parameter or particle
// records (bound as a shader storage buffer where the context has them, else
// as a uniform buffer), kind 1 a table of texture addresses (a uniform
// buffer). A copy in memory backs Map, so mapping never waits for the GPU.
#include "GL.h"

#include <Welkara/Extension/GPUBuffer.h>

#include <vector>

namespace WelkaraGL {

class GPUBufferGL : public Welkara::GPUBuffer {
public:
    GPUBufferGL(const char* name, int kind, unsigned bytes, bool dynamic, bool storage);
    ~GPUBufferGL() override;

    void* Map(unsigned offset, unsigned bytes, void* context) override;
    void Unmap(unsigned offset, unsigned bytes, void* context) override;
    void Bind(int bindingIndex, void* context) override;
    void Unbind(int bindingIndex, void* context) override;
    void PrepareResize(void* context) override;
    void Resize(unsigned bytes, void* context) override;
    void Upload(unsigned offset, unsigned bytes, const void* data, void* context) override;
    unsigned GetSize() override;

private:
    void Store(unsigned offset, unsigned bytes);

    GLuint name_ = 0;
    GLenum target_;
    GLenum usage_;
    std::vector<unsigned char> copy_;
};

} // namespace WelkaraGL
