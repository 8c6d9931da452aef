/*
 * Turns effect source into the device-independent EffectProgram and packs source into effect code
 * and back. BuildEffectProgram parses, checks and lays out the effect, then derives state
 * descriptions and per-pass shader descriptions from the syntax. EffectCode stores preprocessed
 * text behind a small header, not the built program, so LoadEffectCode runs the same build again.
 * The writer and the reader must therefore agree on the header byte for byte.
 */
#include "EffectProgram.h"

#include "StateBlocks.h"

#include <HalvaneFX/CompileError.h>
#include <HalvaneFX/EffectChecks.h>
#include <HalvaneFX/EffectParser.h>

#include <cstring>

namespace D3D11Headless {

namespace {

// Four bytes without a terminating zero, so it has to be copied and compared by length and not as
// a string.
const char kMagic[4] = {'H', 'L', 'F', 'X'};

} // namespace

std::shared_ptr<const EffectProgram> BuildEffectProgram(const HalvaneFX::PreprocessedSource& source, const std::string& target,
                                                        const std::string& sourceName)
{
    // The passes point into program->syntax, so the program is created on the heap first and
    // filled in place; moving or changing the syntax afterwards would leave those pointers
    // dangling.
    auto program = std::make_shared<EffectProgram>();
    program->sourceName = sourceName;
    program->target = target;
    program->syntax = HalvaneFX::ParseEffect(source);
    HalvaneFX::ShaderProfile profile;
    HalvaneFX::ParseShaderProfile(target, profile);
    HalvaneFX::CheckEffect(program->syntax, profile);
    program->layout = HalvaneFX::BuildLayout(program->syntax);

    // State blocks become plain descriptions here, keyed by variable name, with no device
    // involved. Effect::Build later makes one object per name, and for samplers one per array
    // element.
    for (const HalvaneFX::VariableDecl& variable : program->syntax.variables) {
        using HalvaneFX::ObjectKind;
        switch (variable.type.object) {
        case ObjectKind::BlendState: program->blendStates[variable.name] = BlendDescFrom(program->syntax, variable.stateBlock); break;
        case ObjectKind::DepthStencilState:
            program->depthStencilStates[variable.name] = DepthStencilDescFrom(program->syntax, variable.stateBlock);
            break;
        case ObjectKind::RasterizerState:
            program->rasterizerStates[variable.name] = RasterizerDescFrom(program->syntax, variable.stateBlock);
            break;
        case ObjectKind::SamplerState:
        case ObjectKind::SamplerComparisonState:
            program->samplers[variable.name] = SamplerDescFrom(program->syntax, variable.stateBlock);
            break;
        case ObjectKind::Sampler:
            throw HalvaneFX::CompileError(program->syntax.FileName(variable.where), variable.where.line,
                                          "'" + variable.type.spelling + "' samplers belong to fx_2_0 effects; use SamplerState");
        default: break;
        }
    }

    // Techniques and passes are appended in syntax order, because Effect pairs
    // program->techniques[t] with syntax.techniques[t].
    for (const HalvaneFX::TechniqueDecl& technique : program->syntax.techniques) {
        std::vector<PassProgram> passes;
        for (const HalvaneFX::PassDecl& pass : technique.passes) {
            PassProgram passProgram;
            passProgram.decl = &pass;
            for (int stage = 0; stage < HalvaneFX::kShaderStageCount; ++stage) {
                const auto& shader = pass.shaders[static_cast<std::size_t>(stage)];
                // The entry stays empty both when the pass does not set the stage and when its
                // shader expression resolves to no function. Apply tells the two apart by looking
                // at the declaration.
                if (!shader || !HalvaneFX::ResolveShader(program->syntax, *shader)) continue;
                passProgram.shaders[static_cast<std::size_t>(stage)] = HalvaneFX::DescribePassShader(program->syntax, *shader);
            }
            // The serialized vertex shader serves as the pass's input signature; a pass without
            // one gets none.
            if (const auto& vs = passProgram.shaders[static_cast<std::size_t>(HalvaneFX::ShaderStage::Vertex)])
                passProgram.inputSignature = HalvaneFX::SerializeShaderCode(*vs);
            passes.push_back(std::move(passProgram));
        }
        program->techniques.push_back(std::move(passes));
    }
    return program;
}

// Layout: the magic, then target and source name, each behind a length byte, then the text to the
// end. With target "fx_5_0" and name "a.fx" the header is 4 + 1 + 6 + 1 + 4 bytes, so the text
// starts at byte 16.
std::vector<unsigned char> EffectCode(const HalvaneFX::PreprocessedSource& source, const std::string& target,
                                      const std::string& sourceName)
{
    std::string text = HalvaneFX::RenderTokens(source);
    std::vector<unsigned char> code(kMagic, kMagic + 4);
    for (const std::string* field : {&target, &sourceName}) {
        code.push_back(static_cast<unsigned char>(field->size()));
        code.insert(code.end(), field->begin(), field->end());
    }
    code.insert(code.end(), text.begin(), text.end());
    return code;
}

// Returns null for data that is not effect code, is cut short in the header, or no longer
// compiles; the caller reports it.
std::shared_ptr<const EffectProgram> LoadEffectCode(const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    if (!data || size < 4 || std::memcmp(bytes, kMagic, 4) != 0) return nullptr;
    std::size_t pos = 4;
    std::string fields[2];
    for (std::string& field : fields) {
        // Checks that the length byte exists before reading it, then that the field it announces
        // fits in the data. A field may end exactly at size, which leaves an empty text.
        if (pos >= size || pos + 1 + bytes[pos] > size) return nullptr;
        field.assign(reinterpret_cast<const char*>(bytes + pos + 1), bytes[pos]);
        pos += 1 + bytes[pos];
    }
    std::string text(reinterpret_cast<const char*>(bytes + pos), size - pos);
    try {
        // No macros are passed, as they were already expanded when the code was written. The
        // fields come back in the order EffectCode wrote them: target, then source name.
        return BuildEffectProgram(HalvaneFX::Preprocess(text, fields[1], {}), fields[0], fields[1]);
    } catch (const HalvaneFX::CompileError&) {
        return nullptr;
    }
}

} // namespace D3D11Headless
