/*
 * Turns preprocessed effect source into the tables the effect runtime works from, throwing a
 * compile error at the first thing it cannot accept. Parsing and checking come first, then the
 * parameter layout, and only then the texture list, the samplers and the technique passes, since
 * each step refers back to earlier ones. Samplers find their texture by position in the finished
 * texture list, and both they and the passes hold state values already reduced to the DWORDs a
 * device takes. The result points into its own syntax tree and layout, so these must stay unmoved
 * and unchanged once the tables are filled.
 */
#include "EffectProgram.h"

#include "device/StateTables.h"

#include <HalvaneFX/CompileError.h>
#include <HalvaneFX/ConstantExpression.h>
#include <HalvaneFX/EffectChecks.h>
#include <HalvaneFX/EffectParser.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace D3D9Headless {

namespace {

using HalvaneFX::CompileError;
using HalvaneFX::Token;
using HalvaneFX::TokenKind;

// Being noreturn, this lets value-returning helpers such as TextureNamed end with a call to it
// instead of a dummy return.
[[noreturn]] void Fail(const HalvaneFX::EffectSyntax& syntax, const HalvaneFX::SourceLocation& where,
                       const std::string& message)
{
    throw CompileError(syntax.FileName(where), where.line, message);
}

// A state value: a word of the state's kind, a number, or a float for float states.
DWORD ValueOf(const HalvaneFX::EffectSyntax& syntax, const HalvaneFX::StateAssignment& assignment, ValueWords words)
{
    std::string text;
    // Tokens are joined without spaces so that a sign and its number become one text: "-" and
    // "1.5" read as "-1.5".
    for (const Token& token : assignment.value) text += token.text;
    DWORD value = 0;
    // A lone identifier is always looked up as a word and never falls through to number parsing,
    // so a misspelt word is reported as such.
    if (assignment.value.size() == 1 && assignment.value[0].kind == TokenKind::Identifier) {
        if (LookupValueWord(words, text, value)) return value;
        Fail(syntax, assignment.where, "'" + text + "' is no value of state '" + assignment.name + "'");
    }
    char* end = nullptr;
    if (words == ValueWords::Float) {
        // The HLSL float suffix has to go because strtof stops at it, and the check below rejects
        // leftover characters: "0.5f" is parsed as "0.5".
        if (!text.empty() && (text.back() == 'f' || text.back() == 'F')) text.pop_back();
        const float number = std::strtof(text.c_str(), &end);
        if (end == text.c_str() || *end) Fail(syntax, assignment.where, "state '" + assignment.name + "' takes a number");
        std::uint32_t bits;
        // Float states travel through Direct3D's DWORD values as raw bits, not as a rounded
        // integer: 1.0 becomes 0x3F800000. Copying the bytes avoids an aliasing violation.
        std::memcpy(&bits, &number, sizeof bits);
        return bits;
    }
    const std::int64_t number = HalvaneFX::EvaluateIntegerExpression(
        assignment.value, 0, assignment.value.size(), nullptr, syntax.FileName(assignment.where), assignment.where.line);
    // The narrowing wraps modulo 2^32, so a value of -1 becomes 0xFFFFFFFF.
    return static_cast<DWORD>(number);
}

// The texture a sampler state block names: Texture = <name>; or (name).
const HalvaneFX::VariableDecl* TextureNamed(const HalvaneFX::EffectSyntax& syntax,
                                           const HalvaneFX::StateAssignment& assignment)
{
    // Brackets and other punctuation are skipped, and the first identifier decides: it must be a
    // declared object that is not a sampler, or the build fails.
    for (const Token& token : assignment.value)
        if (token.kind == TokenKind::Identifier) {
            const HalvaneFX::VariableDecl* variable = syntax.FindVariable(token.text);
            if (!variable || variable->type.cls != HalvaneFX::TypeClass::Object
                || variable->type.object == HalvaneFX::ObjectKind::Sampler)
                Fail(syntax, assignment.where, "'" + token.text + "' is no texture");
            return variable;
        }
    Fail(syntax, assignment.where, "the sampler's Texture names no texture");
}

bool IsTexture(const HalvaneFX::Type& type)
{
    using HalvaneFX::ObjectKind;
    return type.cls == HalvaneFX::TypeClass::Object
           && (type.object == ObjectKind::Texture || type.object == ObjectKind::Texture1D
               || type.object == ObjectKind::Texture2D || type.object == ObjectKind::Texture3D
               || type.object == ObjectKind::TextureCube);
}

} // namespace

// Compares addresses, not names, so the pointer must come from this program's own layout. An
// unlisted or null pointer gives -1, which a sampler stores as having no texture.
int EffectProgram::TextureIndex(const HalvaneFX::VariableInfo* info) const
{
    for (std::size_t i = 0; i < textures.size(); ++i)
        if (textures[i] == info) return static_cast<int>(i);
    return -1;
}

std::shared_ptr<const EffectProgram> BuildEffectProgram(const HalvaneFX::PreprocessedSource& source)
{
    // The program is allocated before anything is filled in because its tables keep pointers into
    // its syntax and layout. A copy of the struct would still point into the original.
    auto program = std::make_shared<EffectProgram>();
    program->syntax = HalvaneFX::ParseEffect(source);
    const HalvaneFX::EffectSyntax& syntax = program->syntax;
    HalvaneFX::ShaderProfile target;
    HalvaneFX::ParseShaderProfile("fx_2_0", target);
    HalvaneFX::CheckEffect(syntax, target);
    if (syntax.techniques.empty()) throw CompileError(syntax.files.empty() ? "memory" : syntax.files[0], 1, "the effect has no technique");
    program->layout = HalvaneFX::BuildLayout(syntax);

    // This pass has to finish before the sampler loop, which turns texture names into indices of
    // this list. With textures A and B declared in that order, a sampler naming B gets index 1.
    for (const HalvaneFX::VariableInfo& info : program->layout.variables) {
        if (!IsTexture(info.type)) continue;
        if (info.IsArray()) Fail(syntax, info.decl->where, "texture arrays are not offered");
        program->textures.push_back(&info);
    }
    for (const HalvaneFX::VariableInfo& info : program->layout.variables) {
        if (info.type.object != HalvaneFX::ObjectKind::Sampler) continue;
        if (info.IsArray()) Fail(syntax, info.decl->where, "sampler arrays are not offered");
        SamplerProgram sampler;
        sampler.sampler = &info;
        sampler.stage = static_cast<DWORD>(info.slot);
        for (const HalvaneFX::StateAssignment& assignment : info.decl->stateBlock) {
            std::string lowered;
            // The cast to unsigned char is needed because tolower is undefined for negative
            // values, which a plain char can hold.
            for (char c : assignment.name) lowered += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (lowered == "texture") {
                // Texture is a link to a parameter and not a device sampler state, so it is kept
                // apart from the state list. If it is assigned twice, the later one wins.
                sampler.texture = program->TextureIndex(program->layout.FindByName(TextureNamed(syntax, assignment)->name));
                continue;
            }
            const DWORD type = FindSamplerState(assignment.name);
            // Direct3D numbers its sampler states from 1, which leaves 0 free to mean that the
            // name was not found.
            if (type == 0) Fail(syntax, assignment.where, "unknown sampler state '" + assignment.name + "'");
            sampler.states.emplace_back(type, ValueOf(syntax, assignment, SamplerStateWords(type)));
        }
        program->samplers.push_back(std::move(sampler));
    }

    for (const HalvaneFX::TechniqueDecl& technique : syntax.techniques) {
        TechniqueProgram techniqueProgram;
        techniqueProgram.decl = &technique;
        for (const HalvaneFX::PassDecl& pass : technique.passes) {
            PassProgram passProgram;
            passProgram.decl = &pass;
            const auto& vertex = pass.shaders[static_cast<std::size_t>(HalvaneFX::ShaderStage::Vertex)];
            const auto& pixel = pass.shaders[static_cast<std::size_t>(HalvaneFX::ShaderStage::Pixel)];
            // The flag and the shader are separate facts. A pass that assigns a stage without a
            // resolvable shader has the flag set and the optional empty, while a pass that leaves
            // the stage out has neither.
            passProgram.setsVertexShader = vertex.has_value();
            passProgram.setsPixelShader = pixel.has_value();
            if (vertex && HalvaneFX::ResolveShader(syntax, *vertex))
                passProgram.vertexShader = HalvaneFX::DescribePassShader(syntax, *vertex);
            if (pixel && HalvaneFX::ResolveShader(syntax, *pixel))
                passProgram.pixelShader = HalvaneFX::DescribePassShader(syntax, *pixel);
            for (const HalvaneFX::StateAssignment& assignment : pass.assignments) {
                std::string lowered;
                for (char c : assignment.name) lowered += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                // The shader assignments were taken from pass.shaders above and are no render
                // states, so they must not reach the lookup that rejects unknown names.
                if (lowered == "vertexshader" || lowered == "pixelshader") continue;
                const RenderStateInfo* state = FindRenderState(assignment.name);
                if (!state) Fail(syntax, assignment.where, "unknown pass state '" + assignment.name + "'");
                // Repeated states are all kept in source order, so applying the list from front to
                // back leaves the last value in force.
                passProgram.renderStates.emplace_back(state->state, ValueOf(syntax, assignment, state->words));
            }
            techniqueProgram.passes.push_back(std::move(passProgram));
        }
        program->techniques.push_back(std::move(techniqueProgram));
    }
    return program;
}

} // namespace D3D9Headless
