#include "ParticleBuffersDirectX11.h"

#include "base/LogMessage.h"

#include <algorithm>
#include <vector>

namespace Marova {

void ParticleBuffersDirectX11::Make(int particleCount)
{
    if (made) return;
    made = true;
    ID3D11Device* device = nullptr;
    if (context) context->GetDevice(&device);
    if (!device) return;
    const UINT bytes = static_cast<UINT>(std::max(particleCount, 0)) * kVertexBytes;
    D3D11_BUFFER_DESC description = {bytes, D3D11_USAGE_DEFAULT, D3D11_BIND_VERTEX_BUFFER, 0, 0, 0};
    // A ring is drawn whole before every slot was written: the slots not yet
    // written hold particles at rest at the origin, not whatever memory held.
    const std::vector<unsigned char> zeros(bytes, 0);
    const D3D11_SUBRESOURCE_DATA initial = {zeros.data(), 0, 0};
    if (FAILED(device->CreateBuffer(&description, &initial, &vertexBuffer))) {
        vertexBuffer = nullptr;
        LogMessage("Failed to create vertex buffer.");
    }
    description.Usage = D3D11_USAGE_DYNAMIC;
    description.CPUAccessFlags = D3D11_CPU_ACCESS_WRITE;
    if (FAILED(device->CreateBuffer(&description, nullptr, &stagingBuffer))) {
        stagingBuffer = nullptr;
        LogMessage("Failed to create staging buffer.");
    }
    device->Release();
}

} // namespace Marova
