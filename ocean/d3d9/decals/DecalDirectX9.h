#pragma once
// One decal on Direct3D 9: its box (eight corners, twelve triangles) drawn
// with the decal effect, whose pixels find the water behind them in the
// grid's depth texture.
#include <HalvaneD3D9/d3d9.h>

#include <Marova/Decal.h>

namespace Marova {

class DecalDirectX9 : public Decal {
public:
    DecalDirectX9(Environment* environment, std::uint64_t texture, double size);
    ~DecalDirectX9() override;

    bool CreateBuffers() override;
    // Inside the box: no culling and no depth test; outside, CW culling and the depth test.
    bool Draw(bool cameraInside, Stream* context) override;
    void Bind(Stream* context) override;

    IDirect3DVertexBuffer9* GetVertexBuffer() const { return vertices_; }
    IDirect3DIndexBuffer9* GetIndexBuffer() const { return indices_; }

private:
    IDirect3DVertexBuffer9* vertices_ = nullptr;
    IDirect3DIndexBuffer9* indices_ = nullptr;
    IDirect3DVertexDeclaration9* declaration_ = nullptr;
};

} // namespace Marova
