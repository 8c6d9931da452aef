#pragma once
// An effect as the compiler checked it and as effect objects are built from
// it: its declarations, the constant-buffer layout, the description of each
// pass's shaders and the Direct3D 11 descriptions of its state objects.
// Effect code (what D3DCompile returns for an fx target) is the preprocessed
// source with its #line marks, so creating an effect parses it again and the
// file names and lines stay those of the original source.
#include <HalvaneD3D11/d3d11.h>
#include <HalvaneFX/ConstantLayout.h>
#include <HalvaneFX/EffectSyntax.h>
#include <HalvaneFX/Preprocessor.h>
#include <HalvaneFX/ShaderCode.h>

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace D3D11Headless {

struct PassProgram {
    const HalvaneFX::PassDecl* decl = nullptr;
    std::array<std::optional<HalvaneFX::ShaderCode>, HalvaneFX::kShaderStageCount> shaders;  // named, non-null stages
    std::vector<unsigned char> inputSignature;  // the vertex shader's code; empty without one
};

struct EffectProgram {
    std::string sourceName;
    std::string target;
    HalvaneFX::EffectSyntax syntax;
    HalvaneFX::EffectLayout layout;  // points into syntax
    std::vector<std::vector<PassProgram>> techniques;
    std::map<std::string, D3D11_BLEND_DESC> blendStates;
    std::map<std::string, D3D11_DEPTH_STENCIL_DESC> depthStencilStates;
    std::map<std::string, D3D11_RASTERIZER_DESC> rasterizerStates;
    std::map<std::string, D3D11_SAMPLER_DESC> samplers;  // every sampler variable, declared state or defaults
};

// Parses and checks preprocessed effect source for an fx target. Throws HalvaneFX::CompileError.
std::shared_ptr<const EffectProgram> BuildEffectProgram(const HalvaneFX::PreprocessedSource& source, const std::string& target,
                                                        const std::string& sourceName);

std::vector<unsigned char> EffectCode(const HalvaneFX::PreprocessedSource& source, const std::string& target,
                                      const std::string& sourceName);
// Null when data is not effect code.
std::shared_ptr<const EffectProgram> LoadEffectCode(const void* data, std::size_t size);

} // namespace D3D11Headless
