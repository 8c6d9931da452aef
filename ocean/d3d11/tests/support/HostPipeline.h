#pragma once
// A host's pipeline with something in every kind of slot: two vertex
// buffers, an index buffer, a layout, topology, the three states with their
// values, two render targets with a depth target and an output-merger
// unordered-access view, two viewports and scissor rectangles, a
// stream-output target, and on each shader stage its shader, constant
// buffers, samplers and shader resources at the first and last slots (the
// compute stage also an unordered-access view). Compute shaders and
// unordered-access views need a device that records compute work at 11_0;
// without one they are left out.
#include <HalvaneD3D11/d3d11.h>

#include <vector>

namespace MarovaTest {

class HostPipeline {
public:
    ~HostPipeline() { Release(); }

    void Build(ID3D11Device* device, ID3D11DeviceContext* context, bool unorderedAccess);
    // Binds the same objects again (after the test changed the pipeline).
    void Bind(ID3D11DeviceContext* context) const;
    void Release();

    // Every object the pipeline holds.
    const std::vector<IUnknown*>& Objects() const { return objects_; }

private:
    template <typename T>
    T* Keep(T* object)
    {
        if (object) objects_.push_back(object);
        return object;
    }

    std::vector<IUnknown*> objects_;
    ID3D11Buffer* vertexBuffers_[2] = {};
    ID3D11Buffer* indexBuffer_ = nullptr;
    ID3D11InputLayout* layout_ = nullptr;
    ID3D11RasterizerState* rasterizer_ = nullptr;
    ID3D11DepthStencilState* depthStencil_ = nullptr;
    ID3D11BlendState* blend_ = nullptr;
    ID3D11RenderTargetView* targets_[2] = {};
    ID3D11DepthStencilView* depthView_ = nullptr;
    ID3D11UnorderedAccessView* outputView_ = nullptr;
    ID3D11UnorderedAccessView* computeView_ = nullptr;
    ID3D11Buffer* streamOut_ = nullptr;
    ID3D11Buffer* constants_ = nullptr;
    ID3D11SamplerState* sampler_ = nullptr;
    ID3D11ShaderResourceView* resource_ = nullptr;
    ID3D11DeviceChild* shaders_[6] = {};  // VS, HS, DS, GS, PS, CS
};

} // namespace MarovaTest
