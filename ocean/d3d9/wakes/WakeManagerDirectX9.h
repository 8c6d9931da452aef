#pragma once
// Wakes on Direct3D 9: the camera's visible circular waves, Kelvin wakes and
// propeller washes written into fixed-size arrays of the grid and patch
// effects, and the wake sprays drawn with particle systems kept per
// (context, camera).
#include <HalvaneD3D9/d3dx9.h>

#include "base/ContextDataMap.h"
#include "wakes/WakeManager.h"

#include <utility>
#include <vector>

namespace Marova {

class WakeSprayContextData;

class WakeManagerDirectX9 : public WakeManager {
public:
    using SprayRecords = ContextDataMap<std::pair<Stream*, Camera*>, WakeSprayContextData>;

    WakeManagerDirectX9(Environment* environment, double unitScale);
    ~WakeManagerDirectX9() override;

    bool Initialize(ProjectedGrid* grid, const Matrix3& basis) override;
    bool PrepShaders(Stream* context, Camera* camera) override;
    bool PrepPatchShaders(Stream* context, Camera* camera) override;
    std::uint64_t GetParticleShader(Stream* context, Camera* camera) override;
    void DrawSprays(double time, const SeaFrame& frame, Stream* context, Camera* camera) override;
    void D3D9DeviceLost() override;
    void D3D9DeviceReset() override;
    bool ReloadShaders(const UserShaderList& userShaders) override;

    // The pair's record; null before its first DrawSprays.
    WakeSprayContextData* FindSprayRecord(Stream* context, Camera* camera) const;

    enum Scalar { kDoWakes, kWashLength, kDisplacementTexture, kNumPropWashes, kNumKelvinWakes, kNumCircularWaves,
                  kScalarCount };

private:
    struct Handles {
        std::vector<D3DXHANDLE> circular;  // 5 per element
        std::vector<D3DXHANDLE> kelvin;    // 6 per element
        std::vector<D3DXHANDLE> washes;    // 7 per element; empty without the optional array
        D3DXHANDLE scalars[kScalarCount] = {};
    };

    bool LookUp(ID3DXEffect* effect, Handles& handles);
    bool Prepare(ID3DXEffect* effect, const Handles& handles, Camera* camera);
    // A disturbance position as the effects take it: relative to the camera
    // on round worlds, in the flat basis on flat ones.
    Vector3 Place(const Vector3& position, const Vector3& cameraPosition) const;

    ID3DXEffect* particleEffect_ = nullptr;
    Handles gridHandles_;
    Handles patchHandles_;
    IDirect3DTexture9* sprayTexture_ = nullptr;
    IDirect3DTexture9* interferenceTexture_ = nullptr;
    SprayRecords* sprayRecords_ = nullptr;
};

} // namespace Marova
