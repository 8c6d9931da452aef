#pragma once
// An fx_2_0 effect as this layer runs it: the parsed declarations and
// parameter layout, each technique's passes with their shaders and render
// states, and each sampler with its register, texture parameter and sampler
// states. Built once per D3DXCreateEffect.
#include <HalvaneFX/ConstantLayout.h>
#include <HalvaneFX/Preprocessor.h>
#include <HalvaneFX/ShaderCode.h>

#include <HalvaneD3D9/d3d9types.h>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace D3D9Headless {

using StateValues = std::vector<std::pair<DWORD, DWORD>>;  // (state, value) in source order

struct PassProgram {
    const HalvaneFX::PassDecl* decl = nullptr;
    bool setsVertexShader = false;  // the pass names the stage (its shader may be NULL)
    bool setsPixelShader = false;
    std::optional<HalvaneFX::ShaderCode> vertexShader;
    std::optional<HalvaneFX::ShaderCode> pixelShader;
    StateValues renderStates;
};

struct TechniqueProgram {
    const HalvaneFX::TechniqueDecl* decl = nullptr;
    std::vector<PassProgram> passes;
};

struct SamplerProgram {
    const HalvaneFX::VariableInfo* sampler = nullptr;
    DWORD stage = 0;                          // the sampler's register
    int texture = -1;                         // index into EffectProgram::textures; -1 for none
    StateValues states;
};

struct EffectProgram {
    HalvaneFX::EffectSyntax syntax;
    HalvaneFX::EffectLayout layout;
    std::vector<TechniqueProgram> techniques;
    std::vector<const HalvaneFX::VariableInfo*> textures;  // texture parameters
    std::vector<SamplerProgram> samplers;

    int TextureIndex(const HalvaneFX::VariableInfo* info) const;
};

// Throws HalvaneFX::CompileError.
std::shared_ptr<const EffectProgram> BuildEffectProgram(const HalvaneFX::PreprocessedSource& source);

} // namespace D3D9Headless
