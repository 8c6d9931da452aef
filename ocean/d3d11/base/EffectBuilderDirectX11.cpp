/*
 * Makes an effect from a source file and the input layout that fits a technique's first pass. A
 * caller fills a ShaderMacroTableDX11 and hands it to BuildEffectDX11, which loads, compiles and
 * creates in turn and returns null at the first step that fails; CreatePassInputLayout then works
 * on a technique of the finished effect. The caller owns the effect and the layout it receives.
 */
#include "EffectBuilderDirectX11.h"

#include <Marova/ResourceLoader.h>

#include "base/LogMessage.h"

#include <cstdio>

namespace Marova {

const char* FeatureLevelMacro(ID3D11Device* device)
{
    const D3D_FEATURE_LEVEL level = device ? device->GetFeatureLevel() : D3D_FEATURE_LEVEL_9_1;
    if (level >= D3D_FEATURE_LEVEL_11_0) return "DX11";
    if (level >= D3D_FEATURE_LEVEL_10_0) return "DX10";
    return "DX10LEVEL9";
}

ShaderMacroTableDX11::ShaderMacroTableDX11(ID3D11Device* device)
{
    // The null pair goes in first and Add inserts in front of it, so the table is terminated from
    // the start.
    entries_.push_back({nullptr, nullptr});
    Add(FeatureLevelMacro(device));
    Add("PS30");
}

const char* ShaderMacroTableDX11::Keep(const char* text)
{
    // The macro entries point into these strings. A deque leaves its elements in place as it grows
    // at the end; a vector could move them, and short strings stored inside the object would leave
    // the pointers dangling.
    text_.emplace_back(text);
    return text_.back().c_str();
}

void ShaderMacroTableDX11::Add(const char* name, const char* definition)
{
    entries_.insert(entries_.end() - 1, {Keep(name), Keep(definition)});
}

void ShaderMacroTableDX11::AddInt(const char* name, int value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%d", value);
    Add(name, text);
}

void ShaderMacroTableDX11::AddFloat(const char* name, double value, const char* format)
{
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    Add(name, text);
}

const D3D_SHADER_MACRO* ShaderMacroTableDX11::Get() const
{
    return entries_.data();
}

ID3DX11Effect* BuildEffectDX11(ResourceLoader* loader, ID3D11Device* device, const char* fileName,
                               const ShaderMacroTableDX11& macros, UINT flags, const EffectMessagesDX11& messages)
{
    char* source = nullptr;
    unsigned int size = 0;
    if (!loader || !device || !loader->LoadResource(fileName, &source, &size, true)) {
        LogMessage(messages.loadFailed);
        return nullptr;
    }

    ID3DBlob* code = nullptr;
    ID3DBlob* errors = nullptr;
    const HRESULT compiled =
        D3DCompile(source, size, fileName, macros.Get(), nullptr, "", "fx_5_0", flags, 0, &code, &errors);
    // The source is not needed once compiled; freeing it before the result is checked covers
    // success and failure alike.
    loader->FreeResource(source);
    if (FAILED(compiled) || !code) {
        // A failure without the compiler's text is reported as well.
        LogMessage(messages.compileFailed);
        if (errors) LogMessage(static_cast<const char*>(errors->GetBufferPointer()));
        if (errors) errors->Release();
        if (code) code->Release();
        return nullptr;
    }

    ID3DX11Effect* effect = nullptr;
    const HRESULT created = D3DX11CreateEffectFromMemory(code->GetBufferPointer(), code->GetBufferSize(), 0, device, &effect);
    code->Release();
    // The compiler can hand back warnings here even when it succeeds.
    if (errors) errors->Release();
    if (FAILED(created) || !effect || !effect->IsValid()) {
        LogMessage(messages.createFailed);
        if (effect) effect->Release();
        return nullptr;
    }
    return effect;
}

ID3D11InputLayout* CreatePassInputLayout(ID3D11Device* device, ID3DX11EffectTechnique* technique,
                                         const D3D11_INPUT_ELEMENT_DESC* elements, UINT count, bool* creationFailed)
{
    // Reset first, so that the early returns below read as something missing and not as a failed
    // creation.
    if (creationFailed) *creationFailed = false;
    if (!device || !technique || !technique->IsValid()) return nullptr;
    ID3DX11EffectPass* pass = technique->GetPassByIndex(0);
    D3DX11_PASS_DESC description;
    if (!pass || !pass->IsValid() || FAILED(pass->GetDesc(&description))) return nullptr;
    ID3D11InputLayout* layout = nullptr;
    if (FAILED(device->CreateInputLayout(elements, count, description.pIAInputSignature,
                                         description.IAInputSignatureSize, &layout))) {
        if (creationFailed) *creationFailed = true;
        return nullptr;
    }
    return layout;
}

} // namespace Marova
