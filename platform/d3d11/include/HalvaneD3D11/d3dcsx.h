#pragma once
// The Direct3D 11 FFT library. It transforms on the GPU with compute
// shaders, so it is created only where the device runs compute work (see
// CreateComputeShader in d3d11.h).
#include <HalvaneD3D11/d3d11.h>

constexpr UINT D3DX11_FFT_MAX_TEMP_BUFFERS = 4;
constexpr UINT D3DX11_FFT_MAX_PRECOMPUTE_BUFFERS = 4;
constexpr UINT D3DX11_FFT_MAX_DIMENSIONS = 32;

enum D3DX11_FFT_DATA_TYPE {
    D3DX11_FFT_DATA_TYPE_REAL = 0,
    D3DX11_FFT_DATA_TYPE_COMPLEX = 1,
};

enum D3DX11_FFT_DIM_MASK {
    D3DX11_FFT_DIM_MASK_1D = 0x1,
    D3DX11_FFT_DIM_MASK_2D = 0x3,
    D3DX11_FFT_DIM_MASK_3D = 0x7,
};

struct D3DX11_FFT_DESC {
    UINT NumDimensions;
    UINT ElementLengths[D3DX11_FFT_MAX_DIMENSIONS];
    UINT DimensionMask;  // the dimensions transformed
    D3DX11_FFT_DATA_TYPE Type;
};

// The buffers (raw float buffers with unordered-access views) the caller must
// make and attach before transforming, sized in floats.
struct D3DX11_FFT_BUFFER_INFO {
    UINT NumTempBufferSizes;
    UINT TempBufferFloatSizes[D3DX11_FFT_MAX_TEMP_BUFFERS];
    UINT NumPrecomputeBufferSizes;
    UINT PrecomputeBufferFloatSizes[D3DX11_FFT_MAX_PRECOMPUTE_BUFFERS];
};

struct ID3DX11FFT : IUnknown {
    virtual HRESULT SetInverseScale(FLOAT InverseScale) = 0;
    virtual FLOAT GetInverseScale() = 0;
    virtual HRESULT AttachBuffersAndPrecompute(UINT NumTempBuffers, ID3D11UnorderedAccessView* const* ppTempBuffers,
                                               UINT NumPrecomputeBuffers,
                                               ID3D11UnorderedAccessView* const* ppPrecomputeBufferSizes) = 0;
    // Transforms pInputBuffer into *ppOutputBuffer (into a temporary buffer,
    // returned there, when *ppOutputBuffer is null); the input may be overwritten.
    virtual HRESULT InverseTransform(const ID3D11UnorderedAccessView* pInputBuffer,
                                     ID3D11UnorderedAccessView** ppOutputBuffer) = 0;

protected:
    ~ID3DX11FFT() = default;
};

HRESULT D3DX11CreateFFT(ID3D11DeviceContext* pDeviceContext, const D3DX11_FFT_DESC* pDesc, UINT Flags,
                        D3DX11_FFT_BUFFER_INFO* pBufferInfo, ID3DX11FFT** ppFFT);

extern const IID IID_ID3DX11FFT;
