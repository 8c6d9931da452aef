#pragma once
// Techniques and passes of an effect. Lookups that fail return the invalid
// technique or pass, whose methods fail.
#include <HalvaneD3D11/d3dx11effect.h>

#include "EffectProgram.h"

#include <array>
#include <memory>
#include <vector>

namespace D3D11Headless {

class Effect;

class EffectPass final : public ID3DX11EffectPass {
public:
    EffectPass(Effect* effect, const HalvaneFX::TechniqueDecl* technique, const PassProgram* program);
    virtual ~EffectPass() = default;
    static EffectPass& Invalid();

    BOOL IsValid() override { return program_ ? TRUE : FALSE; }
    HRESULT GetDesc(D3DX11_PASS_DESC* desc) override;
    HRESULT Apply(UINT flags, ID3D11DeviceContext* context) override;

    const HalvaneFX::TechniqueDecl& Technique() const { return *technique_; }
    const PassProgram& Program() const { return *program_; }
    // The pass's shader objects (owned by the effect); null for stages it sets to NULL or does not name.
    std::array<ID3D11DeviceChild*, HalvaneFX::kShaderStageCount> shaders{};

private:
    Effect* effect_;
    const HalvaneFX::TechniqueDecl* technique_;
    const PassProgram* program_;
};

class EffectTechnique final : public ID3DX11EffectTechnique {
public:
    EffectTechnique(Effect* effect, const HalvaneFX::TechniqueDecl* decl, const std::vector<PassProgram>* passes);
    virtual ~EffectTechnique() = default;
    static EffectTechnique& Invalid();

    BOOL IsValid() override { return decl_ ? TRUE : FALSE; }
    HRESULT GetDesc(D3DX11_TECHNIQUE_DESC* desc) override;
    ID3DX11EffectPass* GetPassByIndex(UINT index) override;
    ID3DX11EffectPass* GetPassByName(LPCSTR name) override;

    const HalvaneFX::TechniqueDecl* Decl() const { return decl_; }
    std::vector<std::unique_ptr<EffectPass>>& Passes() { return passes_; }

private:
    Effect* effect_;
    const HalvaneFX::TechniqueDecl* decl_;
    std::vector<std::unique_ptr<EffectPass>> passes_;
};

} // namespace D3D11Headless
