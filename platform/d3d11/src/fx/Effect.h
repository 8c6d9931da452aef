#pragma once
// An Effects 11 effect on a device: its constant buffers (values kept on
// the CPU and uploaded by Apply), texture and sampler bindings, state
// objects and shaders, made from an EffectProgram. Its variable and pass
// objects stay valid memory until the device goes, so their use after the
// effect was released is reported instead of touching freed memory.
#include <HalvaneD3D11/d3dx11effect.h>

#include "EffectProgram.h"
#include "EffectTechnique.h"
#include "EffectVariable.h"
#include "device/DeviceChild.h"

#include <HalvaneD3D11Test/EffectValues.h>

#include <map>
#include <memory>
#include <vector>

namespace D3D11Headless {

class Effect final : public D3DCommon::ComObject<ID3DX11Effect>, public DeviceChildBase {
public:
    Effect(Device* device, std::shared_ptr<const EffectProgram> program);

    // Makes the device objects; a failure is reported and returned.
    HRESULT Build();

    BOOL IsValid() override;
    HRESULT GetDevice(ID3D11Device** device) override;
    ID3DX11EffectVariable* GetVariableByName(LPCSTR name) override;
    ID3DX11EffectVariable* GetVariableBySemantic(LPCSTR semantic) override;
    ID3DX11EffectTechnique* GetTechniqueByIndex(UINT index) override;
    ID3DX11EffectTechnique* GetTechniqueByName(LPCSTR name) override;

    // False (and reported) once the effect was released.
    bool Usable(const char* method) const;

    void StoreFloats(const HalvaneFX::VariableInfo& info, const float* values, unsigned count);
    void StoreInts(const HalvaneFX::VariableInfo& info, const int* values, unsigned count);
    void StoreMatrix(const HalvaneFX::VariableInfo& info, const float* rowMajor);
    HRESULT StoreView(const HalvaneFX::VariableInfo& info, ID3D11ShaderResourceView* view);
    std::vector<double> Load(const HalvaneFX::VariableInfo& info) const;
    ID3D11ShaderResourceView* View(const HalvaneFX::VariableInfo& info) const;

    HRESULT Apply(EffectPass& pass, ID3D11DeviceContext* context);
    // The current values, for inspection (technique and pass left empty).
    std::shared_ptr<const D3D11Test::EffectValues> Snapshot(const std::string& technique, const std::string& pass) const;

protected:
    void* Cast(REFIID iid) override;
    void OnDestroy() override;

private:
    ID3D11DeviceChild* ShaderFor(const HalvaneFX::ShaderCode& code, HRESULT& result);

    std::shared_ptr<const EffectProgram> program_;
    std::vector<std::unique_ptr<EffectVariable>> variables_;
    std::vector<std::unique_ptr<EffectTechnique>> techniques_;
    std::vector<std::vector<unsigned char>> values_;  // per constant buffer
    std::vector<ID3D11Buffer*> constantBuffers_;
    std::vector<ID3D11ShaderResourceView*> views_;  // per t register
    std::vector<ID3D11SamplerState*> samplers_;     // per s register
    std::map<std::string, ID3D11BlendState*> blendStates_;
    std::map<std::string, ID3D11DepthStencilState*> depthStencilStates_;
    std::map<std::string, ID3D11RasterizerState*> rasterizerStates_;
    std::map<std::string, ID3D11DeviceChild*> shaders_;  // by "profile:function"
};

// The effect behind an interface pointer of this layer (null for foreign ones).
Effect* EffectImpl(ID3DX11Effect* effect);

} // namespace D3D11Headless
