#pragma once
// The particles of one particle system on one device context: the vertex
// buffer drawn from and the CPU-writable buffer bursts are written into and
// copied from, each of capacity x 32 bytes. Made on first use; a pair whose
// creation failed is not tried again.
#include "d3d11/base/DeviceDirectX11.h"

#include <Marova/MemObject.h>

namespace Marova {

struct ParticleBuffersDirectX11 : public MemObject {
    static constexpr UINT kVertexBytes = 32;

    ID3D11DeviceContext* context = nullptr;
    ID3D11Buffer* vertexBuffer = nullptr;   // default usage
    ID3D11Buffer* stagingBuffer = nullptr;  // dynamic, CPU write
    bool made = false;

    ~ParticleBuffersDirectX11()
    {
        SafeRelease(vertexBuffer);
        SafeRelease(stagingBuffer);
    }
    // Makes both on the context's device, once.
    void Make(int particleCount);
};

} // namespace Marova
