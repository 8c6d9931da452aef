#pragma once
// The compute-shader module's GPU buffers, each with the views its kernels
// bind, allocated through the module's kept allocator. Complex buffers
// (structured, 8-byte elements) and dynamic real buffers are uploaded from
// the host; real buffers the kernels write and raw buffers (the FFT
// library's and the spectra) stay on the device.
#include <HalvaneD3D11/d3d11.h>

#include <Marova/MemObject.h>

#include <complex>

namespace Marova {

class ShaderBuffer : public MemObject {
public:
    virtual ~ShaderBuffer();

    ShaderBuffer(const ShaderBuffer&) = delete;
    ShaderBuffer& operator=(const ShaderBuffer&) = delete;

    // Writes count values through a discarding map on the device's
    // immediate context; false in the base class, without buffer or device,
    // or when the map fails.
    virtual bool UploadReal(const float* data, unsigned int count);
    virtual bool UploadComplex(const std::complex<float>* data, unsigned int count);

    // Whether the buffer and the views it needs were made.
    bool IsMade() const { return made_; }
    ID3D11Buffer* GetBuffer() const { return buffer_; }
    ID3D11ShaderResourceView* GetShaderResourceView() const { return shaderResourceView_; }
    ID3D11UnorderedAccessView* GetUnorderedAccessView() const { return unorderedAccessView_; }

protected:
    explicit ShaderBuffer(ID3D11Device* device);
    bool Upload(const void* data, std::size_t bytes);

    ID3D11ShaderResourceView* shaderResourceView_ = nullptr;
    ID3D11UnorderedAccessView* unorderedAccessView_ = nullptr;
    ID3D11Buffer* buffer_ = nullptr;
    ID3D11Device* device_;  // the program's; no reference is held
    bool made_ = false;
};

// n complex values: dynamic, shader-resource view only.
class ShaderBufferComplex : public ShaderBuffer {
public:
    ShaderBufferComplex(ID3D11Device* device, unsigned int count);
    bool UploadComplex(const std::complex<float>* data, unsigned int count) override;
};

// n floats, zero at first: dynamic with a shader-resource view (uploaded),
// or default usage with shader-resource and unordered-access views.
class ShaderBufferReal : public ShaderBuffer {
public:
    ShaderBufferReal(ID3D11Device* device, unsigned int count, bool dynamic);
    bool UploadReal(const float* data, unsigned int count) override;
};

// n floats read and written as raw 32-bit words.
class ShaderBufferRaw : public ShaderBuffer {
public:
    ShaderBufferRaw(ID3D11Device* device, unsigned int count);
};

} // namespace Marova
