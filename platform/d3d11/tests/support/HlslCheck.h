#pragma once
// Checks the shader code inside an effect file with a real HLSL front end
// (glslangValidator, from glslang-tools), which this layer's compiler does
// not do: it reads only declarations. The effect-only parts (techniques,
// state objects, shader variables) are taken out and every entry point the
// techniques name is compiled for its stage; errors name the effect file's lines.
#include <HalvaneFX/EffectParser.h>
#include <HalvaneFX/ShaderProfile.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace HlslCheck {

inline bool Available() { return std::string(HALVANE_GLSLANG_VALIDATOR).size() > 0; }

// The source with its effect-only declarations removed, #line marks kept.
// fx_2_0 sources lose their texture parameters and keep their samplers
// without the sampler_state blocks.
inline std::string PlainHlsl(const HalvaneFX::PreprocessedSource& source)
{
    static const std::set<std::string> states = {"BlendState", "DepthStencilState", "RasterizerState"};
    static const std::set<std::string> samplers = {"SamplerState", "SamplerComparisonState"};
    static const std::set<std::string> legacySamplers = {"sampler", "sampler1D", "sampler2D", "sampler3D", "samplerCUBE"};
    static const std::set<std::string> shaders = {"VertexShader", "PixelShader", "GeometryShader",
                                                  "HullShader", "DomainShader", "ComputeShader"};
    const std::vector<HalvaneFX::Token>& tokens = source.tokens;
    HalvaneFX::PreprocessedSource plain;
    plain.files = source.files;
    auto skipBlock = [&](std::size_t i) {  // from anywhere before a '{' to after its '}' (and a ';')
        while (i < tokens.size() && !tokens[i].Is("{")) ++i;
        int depth = 0;
        for (; i < tokens.size(); ++i) {
            if (tokens[i].Is("{")) ++depth;
            if (tokens[i].Is("}") && --depth == 0) break;
        }
        ++i;
        if (i < tokens.size() && tokens[i].Is(";")) ++i;
        return i;
    };
    int depth = 0;
    for (std::size_t i = 0; i < tokens.size();) {
        const HalvaneFX::Token& token = tokens[i];
        bool top = depth == 0;
        if (top && (token.Is("technique") || token.Is("technique10") || token.Is("technique11"))) {
            i = skipBlock(i);
        } else if (top && states.count(token.text)) {
            i = skipBlock(i);
        } else if (top && samplers.count(token.text) && i + 2 < tokens.size() && tokens[i + 2].Is("{")) {
            plain.tokens.push_back(tokens[i]);
            plain.tokens.push_back(tokens[i + 1]);
            HalvaneFX::Token end = tokens[i + 1];
            end.kind = HalvaneFX::TokenKind::Punctuator;
            end.text = ";";
            plain.tokens.push_back(end);
            i = skipBlock(i);
        } else if (top && legacySamplers.count(token.text) && i + 2 < tokens.size() && tokens[i + 2].Is("=")) {
            plain.tokens.push_back(tokens[i]);
            plain.tokens.push_back(tokens[i + 1]);
            HalvaneFX::Token end = tokens[i + 1];
            end.kind = HalvaneFX::TokenKind::Punctuator;
            end.text = ";";
            plain.tokens.push_back(end);
            i = skipBlock(i);
        } else if (top && (shaders.count(token.text) || token.Is("texture"))) {
            while (i < tokens.size() && !tokens[i].Is(";")) ++i;
            ++i;
        } else {
            if (token.Is("{")) ++depth;
            if (token.Is("}")) --depth;
            plain.tokens.push_back(token);
            ++i;
        }
    }
    return HalvaneFX::RenderTokens(plain);
}

struct EntryPoint {
    std::string stage;  // glslang's stage name
    std::string function;
};

inline std::vector<EntryPoint> EntryPoints(const HalvaneFX::EffectSyntax& syntax)
{
    static const char* const stages[HalvaneFX::kShaderStageCount] = {"vert", "tesc", "tese", "geom", "frag", "comp"};
    std::vector<EntryPoint> entries;
    for (const auto& technique : syntax.techniques)
        for (const auto& pass : technique.passes)
            for (int stage = 0; stage < HalvaneFX::kShaderStageCount; ++stage) {
                const auto& shader = pass.shaders[static_cast<std::size_t>(stage)];
                if (shader && !shader->function.empty()) entries.push_back({stages[stage], shader->function});
            }
    return entries;
}

// Compiles the entry points (every one the techniques name when none are
// given); returns the front end's messages of the failures ("" when all
// compile). fx_2_0 sources take dx9 set (the front end's Direct3D 9 reading
// of samplers and their intrinsics).
inline std::string Check(const std::string& effectSource, const std::string& fileName,
                         const std::vector<HalvaneFX::MacroDefinition>& macros, const std::string& scratchFile,
                         std::vector<EntryPoint> entries = {}, bool dx9 = false)
{
    HalvaneFX::PreprocessedSource source = HalvaneFX::Preprocess(effectSource, fileName, macros);
    HalvaneFX::EffectSyntax syntax = HalvaneFX::ParseEffect(source);
    std::ofstream(scratchFile) << PlainHlsl(source);
    if (entries.empty()) entries = EntryPoints(syntax);
    std::string failures;
    for (const EntryPoint& entry : entries) {
        std::string command = std::string(HALVANE_GLSLANG_VALIDATOR) + " -D -V" + (dx9 ? " --hlsl-dx9-compatible" : "")
                              + " -S " + entry.stage + " -e " + entry.function
                              + " " + scratchFile + " -o " + scratchFile + ".spv 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) return "cannot run " + command;
        std::string output;
        char buffer[512];
        while (fgets(buffer, sizeof buffer, pipe)) output += buffer;
        if (pclose(pipe) != 0) failures += entry.function + " (" + entry.stage + "):\n" + output;
    }
    return failures;
}

} // namespace HlslCheck
