/*
 * Answers questions about an effect's techniques and passes from its declarations, and hands Apply
 * on to the owning effect. A technique builds its passes once, in the order of the program's list,
 * and keeps owning the ones its lookups return. A failed lookup gives a shared invalid object
 * instead of null, so calls can be chained without checks and fail at the end.
 */
#include "EffectTechnique.h"

#include "Effect.h"

#include <HalvaneD3DCommon/FailurePlan.h>

namespace D3D11Headless {

EffectPass::EffectPass(Effect* effect, const HalvaneFX::TechniqueDecl* technique, const PassProgram* program)
    : effect_(effect), technique_(technique), program_(program)
{
}

EffectPass& EffectPass::Invalid()
{
    static EffectPass invalid(nullptr, nullptr, nullptr);
    return invalid;
}

HRESULT EffectPass::GetDesc(D3DX11_PASS_DESC* desc)
{
    // The program test has to come first: the invalid pass has a null effect_ too, which the later
    // checks would dereference.
    if (!program_ || !desc) return E_FAIL;
    if (D3DCommon::InjectFailure("ID3DX11EffectPass::GetDesc")) return E_FAIL;
    if (!effect_->Usable("ID3DX11EffectPass::GetDesc")) return E_FAIL;
    const HalvaneFX::PassDecl& decl = *program_->decl;
    *desc = D3DX11_PASS_DESC{};
    desc->Name = decl.name.c_str();
    desc->Annotations = static_cast<UINT>(decl.annotations.size());
    if (!program_->inputSignature.empty()) {
        desc->pIAInputSignature = const_cast<BYTE*>(program_->inputSignature.data());
        desc->IAInputSignatureSize = program_->inputSignature.size();
    }
    desc->StencilRef = decl.depthStencil.given ? decl.depthStencil.value : 0;
    // Without a blend statement all samples are enabled, and the four blend factors below become
    // 1.
    desc->SampleMask = decl.blend.given ? decl.blend.value : 0xffffffff;
    for (int i = 0; i < 4; ++i) desc->BlendFactor[i] = decl.blend.given ? decl.blend.blendFactor[static_cast<std::size_t>(i)] : 1.0f;
    return S_OK;
}

HRESULT EffectPass::Apply(UINT flags, ID3D11DeviceContext* context)
{
    if (!program_) return E_FAIL;
    if (D3DCommon::InjectFailure("ID3DX11EffectPass::Apply")) return E_FAIL;
    if (!effect_->Usable("ID3DX11EffectPass::Apply")) return E_FAIL;
    // Flags are judged after the effect, so an unusable effect gives E_FAIL even when the flags
    // are wrong too.
    if (flags != 0) return E_INVALIDARG;
    return effect_->Apply(*this, context);
}

EffectTechnique::EffectTechnique(Effect* effect, const HalvaneFX::TechniqueDecl* decl, const std::vector<PassProgram>* passes)
    : effect_(effect), decl_(decl)
{
    if (!passes) return;
    // Each pass keeps the address of its element, so the vector must neither grow nor move while
    // the technique lives.
    for (const PassProgram& pass : *passes) passes_.push_back(std::make_unique<EffectPass>(effect, decl, &pass));
}

EffectTechnique& EffectTechnique::Invalid()
{
    static EffectTechnique invalid(nullptr, nullptr, nullptr);
    return invalid;
}

HRESULT EffectTechnique::GetDesc(D3DX11_TECHNIQUE_DESC* desc)
{
    if (!decl_ || !desc || !effect_->Usable("ID3DX11EffectTechnique::GetDesc")) return E_FAIL;
    desc->Name = decl_->name.c_str();
    desc->Passes = static_cast<UINT>(passes_.size());
    desc->Annotations = static_cast<UINT>(decl_->annotations.size());
    return S_OK;
}

ID3DX11EffectPass* EffectTechnique::GetPassByIndex(UINT index)
{
    if (!decl_ || index >= passes_.size() || !effect_->Usable("ID3DX11EffectTechnique::GetPassByIndex"))
        return &EffectPass::Invalid();
    return passes_[index].get();
}

ID3DX11EffectPass* EffectTechnique::GetPassByName(LPCSTR name)
{
    // Names match exactly, case included, and the first of two equal names wins.
    if (decl_ && name && effect_->Usable("ID3DX11EffectTechnique::GetPassByName"))
        for (auto& pass : passes_)
            if (pass->Program().decl->name == name) return pass.get();
    return &EffectPass::Invalid();
}

} // namespace D3D11Headless
