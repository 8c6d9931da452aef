#pragma once
// The spray thrown up by breaking FFT crests on Direct3D 11: one particle
// system, fed each frame from the crest points the base finds around the
// camera, drawn through the particle container of each (device context,
// camera), which goes with its camera.
#include "d3d11/base/ContextDataMapDirectX11.h"
#include "d3d11/base/TextureLoaderDirectX11.h"

#include "particles/SprayManager.h"

#include <utility>

namespace Marova {

class PSFXContainerDirectX11;

class SprayManagerDirectX11 : public SprayManager {
public:
    explicit SprayManagerDirectX11(Environment* environment);
    ~SprayManagerDirectX11() override;

    // The base's set-up, the spray texture and the particle system.
    bool Initialize(ProjectedGrid* grid) override;
    bool DrawSprays(double time, const SeaFrame& frame, const SprayBounds* bounds, Stream* context,
                    Camera* camera) override;
    // The effect of the container of (context, camera); a null context is a
    // key of its own here, not the immediate context.
    std::uint64_t GetParticleShader(Stream* context, Camera* camera) override;

    // The container of (context, camera), made on first use.
    PSFXContainerDirectX11* GetContainer(ID3D11DeviceContext* context, Camera* camera);
    const LoadedTextureDX11& GetSprayTexture() const { return sprayTexture_; }

private:
    using PairKey = std::pair<ID3D11DeviceContext*, Camera*>;

    LoadedTextureDX11 sprayTexture_;
    ContextDataMapDX11<PSFXContainerDirectX11> containers_;
};

// The spray texture file: "spray-blend.bmp" with "particles-traditional-blend", else "spray.bmp".
const char* SprayTextureFileDX11();

} // namespace Marova
