#pragma once
// One decal on Direct3D 11: its box (eight corners of its footprint around
// the centre, scaled by the volume scale, drawn as twelve triangles) and the
// six states it is drawn with: depth-tested and back-face culled from
// outside its box, neither from inside, blended or added.
#include <HalvaneD3D11/d3d11.h>

#include <Marova/Decal.h>

namespace Marova {

class DecalDirectX11 : public Decal {
public:
    static const std::uint32_t kBoxIndices[36];

    DecalDirectX11(Environment* environment, std::uint64_t texture, double size);
    ~DecalDirectX11() override;

    // The six states, then the two buffers; false when anything is missing.
    bool CreateBuffers() override;
    // Draws the 36 indices with the inside or outside states; a decal
    // whose states or buffers could not be made draws nothing.
    bool Draw(bool cameraInside, Stream* context) override;
    // Binds the box and the blend state (context: the ID3D11DeviceContext).
    void Bind(Stream* context) override;

    // Whether every buffer and state exists (Bind and Draw need them).
    bool IsComplete() const;
    ID3D11Buffer* GetVertexBuffer() const { return vertexBuffer_; }
    ID3D11Buffer* GetIndexBuffer() const { return indexBuffer_; }
    ID3D11DepthStencilState* GetDepthState(bool depthTest) const { return depthTest ? depthState_ : noDepthState_; }
    ID3D11RasterizerState* GetRasterizerState(bool cull) const { return cull ? cullState_ : noCullState_; }
    ID3D11BlendState* GetBlendState(bool additive) const { return additive ? additiveState_ : blendState_; }

private:
    void Release();

    ID3D11Buffer* vertexBuffer_ = nullptr;
    ID3D11Buffer* indexBuffer_ = nullptr;
    ID3D11DepthStencilState* depthState_ = nullptr;
    ID3D11DepthStencilState* noDepthState_ = nullptr;
    ID3D11RasterizerState* cullState_ = nullptr;
    ID3D11RasterizerState* noCullState_ = nullptr;
    ID3D11BlendState* blendState_ = nullptr;
    ID3D11BlendState* additiveState_ = nullptr;
};

} // namespace Marova
