/*
 * Creates each GPU buffer together with its views in the constructor, so an object's binding
 * options are settled once it exists. Constructors report failure by returning early with made_
 * still false, which the owner has to check through IsMade; whatever was created before the
 * failure stays held until the destructor. Host data reaches the dynamic buffers through Upload,
 * which the typed overrides call with a byte count worked out from their element size.
 */
#include "ShaderBuffer.h"

#include <cstring>
#include <vector>

namespace Marova {

namespace {

// Takes the pointer by reference so it can be nulled after the release. The null check matters
// because a constructor that stopped early leaves its later pointers unset.
template <typename T>
void Release(T*& object)
{
    if (object) object->Release();
    object = nullptr;
}

} // namespace

ShaderBuffer::ShaderBuffer(ID3D11Device* device) : device_(device) {}

ShaderBuffer::~ShaderBuffer()
{
    Release(shaderResourceView_);
    Release(unorderedAccessView_);
    Release(buffer_);
}

// Each derived class overrides at most the upload that fits its elements, so a call of the wrong
// kind lands here and reports false without touching the buffer.
bool ShaderBuffer::UploadReal(const float*, unsigned int) { return false; }

bool ShaderBuffer::UploadComplex(const std::complex<float>*, unsigned int) { return false; }

// The caller must keep bytes within the buffer's size, as the copy is not bounded here. The
// discarding map drops the earlier contents, so data has to cover everything a kernel will read.
// Only dynamic buffers accept this map.
bool ShaderBuffer::Upload(const void* data, std::size_t bytes)
{
    if (!buffer_ || !device_) return false;
    ID3D11DeviceContext* context = nullptr;
    // GetImmediateContext adds a reference, which the Release below gives back whether or not the
    // map succeeded.
    device_->GetImmediateContext(&context);
    if (!context) return false;
    D3D11_MAPPED_SUBRESOURCE mapped = {};
    const bool mappedOk = SUCCEEDED(context->Map(buffer_, 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped));
    if (mappedOk) {
        std::memcpy(mapped.pData, data, bytes);
        context->Unmap(buffer_, 0);
    }
    context->Release();
    return mappedOk;
}

ShaderBufferComplex::ShaderBufferComplex(ID3D11Device* device, unsigned int count) : ShaderBuffer(device)
{
    if (!device_) return;
    // The last field is the structure stride, 8 bytes for two floats. For example, 561 values take
    // 4488 bytes.
    const D3D11_BUFFER_DESC description = {count * 8, D3D11_USAGE_DYNAMIC, D3D11_BIND_SHADER_RESOURCE,
                                           D3D11_CPU_ACCESS_WRITE, D3D11_RESOURCE_MISC_BUFFER_STRUCTURED, 8};
    if (FAILED(device_->CreateBuffer(&description, nullptr, &buffer_))) return;
    D3D11_SHADER_RESOURCE_VIEW_DESC view = {};
    view.Format = DXGI_FORMAT_UNKNOWN;
    view.ViewDimension = D3D11_SRV_DIMENSION_BUFFER;
    view.Buffer.FirstElement = 0;
    view.Buffer.NumElements = count;
    made_ = SUCCEEDED(device_->CreateShaderResourceView(buffer_, &view, &shaderResourceView_));
}

bool ShaderBufferComplex::UploadComplex(const std::complex<float>* data, unsigned int count)
{
    return Upload(data, static_cast<std::size_t>(count) * 8);
}

ShaderBufferReal::ShaderBufferReal(ID3D11Device* device, unsigned int count, bool dynamic) : ShaderBuffer(device)
{
    if (!device_) return;
    // Direct3D 11 does not allow unordered access on a dynamic buffer, so the dynamic variant
    // below drops that bind flag along with changing the usage.
    D3D11_BUFFER_DESC description = {count * 4, D3D11_USAGE_DEFAULT,
                                     D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_UNORDERED_ACCESS, 0,
                                     D3D11_RESOURCE_MISC_BUFFER_STRUCTURED, 4};
    if (dynamic) {
        description.Usage = D3D11_USAGE_DYNAMIC;
        description.BindFlags = D3D11_BIND_SHADER_RESOURCE;
        description.CPUAccessFlags = D3D11_CPU_ACCESS_WRITE;
    }
    // The vector only has to live through CreateBuffer, which copies the initial data.
    const std::vector<float> zeros(count, 0.0f);
    const D3D11_SUBRESOURCE_DATA initial = {zeros.data(), 0, 0};
    if (FAILED(device_->CreateBuffer(&description, &initial, &buffer_))) return;
    D3D11_SHADER_RESOURCE_VIEW_DESC view = {};
    view.Format = DXGI_FORMAT_UNKNOWN;
    view.ViewDimension = D3D11_SRV_DIMENSION_BUFFER;
    view.Buffer.FirstElement = 0;
    view.Buffer.NumElements = count;
    if (FAILED(device_->CreateShaderResourceView(buffer_, &view, &shaderResourceView_))) return;
    if (!dynamic) {
        D3D11_UNORDERED_ACCESS_VIEW_DESC access = {};
        access.Format = DXGI_FORMAT_UNKNOWN;
        access.ViewDimension = D3D11_UAV_DIMENSION_BUFFER;
        access.Buffer.FirstElement = 0;
        access.Buffer.NumElements = count;
        if (FAILED(device_->CreateUnorderedAccessView(buffer_, &access, &unorderedAccessView_))) return;
    }
    // Reached only when the buffer and each view wanted for this variant exist.
    made_ = true;
}

bool ShaderBufferReal::UploadReal(const float* data, unsigned int count)
{
    return Upload(data, static_cast<std::size_t>(count) * 4);
}

ShaderBufferRaw::ShaderBufferRaw(ID3D11Device* device, unsigned int count) : ShaderBuffer(device)
{
    if (!device_) return;
    // Raw views require the misc flag given here, and the structure stride stays 0 because the
    // buffer is not structured. No initial data is given, so the contents are undefined until
    // something writes them.
    const D3D11_BUFFER_DESC description = {count * 4, D3D11_USAGE_DEFAULT,
                                           D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_UNORDERED_ACCESS, 0,
                                           D3D11_RESOURCE_MISC_BUFFER_ALLOW_RAW_VIEWS, 0};
    if (FAILED(device_->CreateBuffer(&description, nullptr, &buffer_))) return;
    // A raw view must use the typeless 32-bit format and the extended buffer dimension, which
    // carries the raw flag. Elements are counted in 32-bit words, so count floats are count
    // elements.
    D3D11_SHADER_RESOURCE_VIEW_DESC view = {};
    view.Format = DXGI_FORMAT_R32_TYPELESS;
    view.ViewDimension = D3D11_SRV_DIMENSION_BUFFEREX;
    view.BufferEx.FirstElement = 0;
    view.BufferEx.NumElements = count;
    view.BufferEx.Flags = D3D11_BUFFEREX_SRV_FLAG_RAW;
    if (FAILED(device_->CreateShaderResourceView(buffer_, &view, &shaderResourceView_))) return;
    D3D11_UNORDERED_ACCESS_VIEW_DESC access = {};
    access.Format = DXGI_FORMAT_R32_TYPELESS;
    access.ViewDimension = D3D11_UAV_DIMENSION_BUFFER;
    access.Buffer.FirstElement = 0;
    access.Buffer.NumElements = count;
    access.Buffer.Flags = D3D11_BUFFER_UAV_FLAG_RAW;
    made_ = SUCCEEDED(device_->CreateUnorderedAccessView(buffer_, &access, &unorderedAccessView_));
}

} // namespace Marova
