/*
 * Turns the state blocks of an effect into Direct3D 11 descriptions. Each public function fills a
 * description with defaults, then runs the block through Apply, which looks up every assignment in
 * a table of members and lets the matching setter read the value through a ValueReader. State and
 * value names are compared without regard to case. An empty block yields the plain defaults, a
 * later assignment overwrites an earlier one, and the first bad name, index or value throws a
 * CompileError at the assignment's file and line.
 */
#include "StateBlocks.h"

#include <HalvaneFX/CompileError.h>
#include <HalvaneFX/ConstantExpression.h>

#include <cctype>
#include <cfloat>
#include <cstdlib>
#include <functional>

namespace D3D11Headless {

namespace {

using HalvaneFX::CompileError;
using HalvaneFX::StateAssignment;
using HalvaneFX::Token;
using HalvaneFX::TokenKind;

std::string Upper(const std::string& text)
{
    std::string upper;
    // toupper is undefined for negative values, which a plain char can have, hence the cast to
    // unsigned char.
    for (char c : text) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

// One spelling of a state value and its Direct3D number. Enum upper-cases the source text but not
// the table, so names must be entered in upper case or they will never match.
struct Named {
    const char* name;
    int value;
};

// States read with this table take only the words true and false in any case; the numbers 1 and 0
// are refused because Enum wants an identifier.
const Named kBools[] = {{"TRUE", 1}, {"FALSE", 0}};
// Names that are not listed fail as bad values, so supporting another blend factor means adding
// its entry here.
const Named kBlends[] = {
    {"ZERO", D3D11_BLEND_ZERO}, {"ONE", D3D11_BLEND_ONE}, {"SRC_COLOR", D3D11_BLEND_SRC_COLOR},
    {"INV_SRC_COLOR", D3D11_BLEND_INV_SRC_COLOR}, {"SRC_ALPHA", D3D11_BLEND_SRC_ALPHA},
    {"INV_SRC_ALPHA", D3D11_BLEND_INV_SRC_ALPHA}, {"DEST_ALPHA", D3D11_BLEND_DEST_ALPHA},
    {"INV_DEST_ALPHA", D3D11_BLEND_INV_DEST_ALPHA}, {"DEST_COLOR", D3D11_BLEND_DEST_COLOR},
    {"INV_DEST_COLOR", D3D11_BLEND_INV_DEST_COLOR}, {"SRC_ALPHA_SAT", D3D11_BLEND_SRC_ALPHA_SAT},
    {"BLEND_FACTOR", D3D11_BLEND_BLEND_FACTOR}, {"INV_BLEND_FACTOR", D3D11_BLEND_INV_BLEND_FACTOR},
};
const Named kBlendOps[] = {{"ADD", D3D11_BLEND_OP_ADD}, {"SUBTRACT", D3D11_BLEND_OP_SUBTRACT},
                           {"REV_SUBTRACT", D3D11_BLEND_OP_REV_SUBTRACT}, {"MIN", D3D11_BLEND_OP_MIN}, {"MAX", D3D11_BLEND_OP_MAX}};
// Shared by the depth test, both stencil faces and comparison samplers.
const Named kComparisons[] = {
    {"NEVER", D3D11_COMPARISON_NEVER}, {"LESS", D3D11_COMPARISON_LESS}, {"EQUAL", D3D11_COMPARISON_EQUAL},
    {"LESS_EQUAL", D3D11_COMPARISON_LESS_EQUAL}, {"GREATER", D3D11_COMPARISON_GREATER},
    {"NOT_EQUAL", D3D11_COMPARISON_NOT_EQUAL}, {"GREATER_EQUAL", D3D11_COMPARISON_GREATER_EQUAL},
    {"ALWAYS", D3D11_COMPARISON_ALWAYS},
};
// Each kind of state needs its own table because words repeat with different numbers: ZERO is 0 as
// a depth write mask, 1 as a blend factor and 2 as a stencil operation.
const Named kWriteMasks[] = {{"ZERO", D3D11_DEPTH_WRITE_MASK_ZERO}, {"ALL", D3D11_DEPTH_WRITE_MASK_ALL}};
const Named kStencilOps[] = {
    {"KEEP", D3D11_STENCIL_OP_KEEP}, {"ZERO", D3D11_STENCIL_OP_ZERO}, {"REPLACE", D3D11_STENCIL_OP_REPLACE},
    {"INCR_SAT", D3D11_STENCIL_OP_INCR_SAT}, {"DECR_SAT", D3D11_STENCIL_OP_DECR_SAT}, {"INVERT", D3D11_STENCIL_OP_INVERT},
    {"INCR", D3D11_STENCIL_OP_INCR}, {"DECR", D3D11_STENCIL_OP_DECR},
};
const Named kFills[] = {{"SOLID", D3D11_FILL_SOLID}, {"WIREFRAME", D3D11_FILL_WIREFRAME}};
const Named kCulls[] = {{"NONE", D3D11_CULL_NONE}, {"FRONT", D3D11_CULL_FRONT}, {"BACK", D3D11_CULL_BACK}};
// Only these filter names are accepted; a filter that Direct3D knows but this table lacks is a
// compile error.
const Named kFilters[] = {
    {"MIN_MAG_MIP_POINT", D3D11_FILTER_MIN_MAG_MIP_POINT},
    {"MIN_MAG_POINT_MIP_LINEAR", D3D11_FILTER_MIN_MAG_POINT_MIP_LINEAR},
    {"MIN_MAG_LINEAR_MIP_POINT", D3D11_FILTER_MIN_MAG_LINEAR_MIP_POINT},
    {"MIN_MAG_MIP_LINEAR", D3D11_FILTER_MIN_MAG_MIP_LINEAR},
    {"ANISOTROPIC", D3D11_FILTER_ANISOTROPIC},
    {"COMPARISON_MIN_MAG_MIP_LINEAR", D3D11_FILTER_COMPARISON_MIN_MAG_MIP_LINEAR},
};
const Named kAddresses[] = {{"WRAP", D3D11_TEXTURE_ADDRESS_WRAP}, {"MIRROR", D3D11_TEXTURE_ADDRESS_MIRROR},
                            {"CLAMP", D3D11_TEXTURE_ADDRESS_CLAMP}, {"BORDER", D3D11_TEXTURE_ADDRESS_BORDER},
                            {"MIRROR_ONCE", D3D11_TEXTURE_ADDRESS_MIRROR_ONCE}};

// Reads an assignment's value: a name of the member's table, a number, or float4(...).
class ValueReader {
public:
    // Keeps references only, so the syntax and the assignment must outlive the reader. Apply makes
    // a fresh one for each assignment.
    ValueReader(const HalvaneFX::EffectSyntax& syntax, const StateAssignment& assignment)
        : syntax_(syntax), assignment_(assignment)
    {
    }

    // Reports the position of the assignment, not of the single bad token. Being noreturn, it lets
    // Enum and Number end with a call to it instead of a return value.
    [[noreturn]] void Fail(const std::string& message) const
    {
        throw CompileError(syntax_.FileName(assignment_.where), assignment_.where.line, message);
    }

    // Accepts exactly one identifier and searches the table from the front. An empty value, a
    // number or an expression of several tokens fails.
    int Enum(const Named* table, std::size_t count) const
    {
        const std::vector<Token>& value = assignment_.value;
        if (value.size() == 1 && value[0].kind == TokenKind::Identifier) {
            std::string name = Upper(value[0].text);
            for (std::size_t i = 0; i < count; ++i)
                if (name == table[i].name) return table[i].value;
        }
        Fail("'" + Spelled() + "' is not a value of state '" + assignment_.name + "'");
    }

    // Accepts one number with an optional minus sign, or the words true and false as 1 and 0. No
    // arithmetic is done, so 1 + 2 fails.
    double Number() const
    {
        const std::vector<Token>& value = assignment_.value;
        bool negative = !value.empty() && value[0].Is("-");
        // Index of the number token: 1 after a minus sign, otherwise 0. The value must then end
        // right behind it.
        std::size_t at = negative ? 1 : 0;
        if (value.size() == at + 1 && value[at].kind == TokenKind::Number) {
            std::int64_t integer;
            // Integers are tried first, so the suffix handling below sees only text that is not an
            // integer literal.
            if (HalvaneFX::ParseIntegerLiteral(value[at].text, integer)) return negative ? -double(integer) : double(integer);
            std::string text = value[at].text;
            // strtod does not consume an f suffix, and the end test below would then refuse the
            // literal. For -0.5f the text becomes 0.5, is read as 0.5 and returned as -0.5.
            if (!text.empty() && (text.back() == 'f' || text.back() == 'F')) text.pop_back();
            char* end = nullptr;
            double number = std::strtod(text.c_str(), &end);
            // Only a fully consumed text counts as a number; leftover characters lead to the error
            // at the end.
            if (*end == '\0') return negative ? -number : number;
        }
        if (value.size() == 1 && value[0].kind == TokenKind::Identifier) {
            std::string name = Upper(value[0].text);
            if (name == "TRUE") return 1;
            if (name == "FALSE") return 0;
        }
        Fail("'" + Spelled() + "' is not a number for state '" + assignment_.name + "'");
    }

    // Reads four numbers, either inside float4(...) or as a bare comma-separated list, and writes
    // out only once all four are known.
    void Float4(float out[4]) const
    {
        const std::vector<Token>& value = assignment_.value;
        std::vector<double> numbers;
        std::size_t at = 0;
        // Skips the word and the opening parenthesis. The closing one stays in the list and is
        // accepted by the separator test below.
        if (value.size() > 3 && Upper(value[0].text) == "FLOAT4" && value[1].Is("(") && value.back().Is(")")) at = 2;
        for (; at < value.size(); ++at) {
            // Each turn reads an optional sign and a number, which leaves at on the separator that
            // the loop's increment then steps over. In float4(0, -1, 0, 1) the second turn starts
            // at the minus sign, stores -1 and stops at the next comma.
            bool negative = value[at].Is("-");
            if (negative) ++at;
            if (at < value.size() && value[at].kind == TokenKind::Number) {
                // No suffix handling is needed here: strtod stops at a trailing f and the rest of
                // the text is ignored.
                double number = std::strtod(value[at].text.c_str(), nullptr);
                numbers.push_back(negative ? -number : number);
                ++at;
            }
            // Catches two numbers without a comma between them, as well as names and operators.
            if (at < value.size() && !value[at].Is(",") && !value[at].Is(")")) Fail("'" + Spelled() + "' is not a float4");
        }
        if (numbers.size() != 4) Fail("state '" + assignment_.name + "' needs float4(r, g, b, a)");
        for (int i = 0; i < 4; ++i) out[i] = static_cast<float>(numbers[static_cast<std::size_t>(i)]);
    }

private:
    // Rebuilds the value for error messages with one space between tokens, so the spacing may
    // differ from the source.
    std::string Spelled() const
    {
        std::string text;
        for (const Token& token : assignment_.value) text += (text.empty() ? "" : " ") + token.text;
        return text;
    }

    const HalvaneFX::EffectSyntax& syntax_;
    const StateAssignment& assignment_;
};

// One row of a description's table: a state name and the function that stores its value. The name
// may be in mixed case, since Apply upper-cases both sides.
template <class Desc>
struct Member {
    const char* name;
    // True when the state exists once per render target and may be written with an index, as in
    // SrcBlend[1].
    bool indexed;
    // Receives an index from 0 to 7, which is 0 when none was written; setters of states without
    // an index ignore it.
    std::function<void(Desc&, int index, const ValueReader&)> set;
};

// Works on its own copy of the defaults and returns it, so states the block does not mention keep
// them. kind is used only in the error text.
template <class Desc>
Desc Apply(const HalvaneFX::EffectSyntax& syntax, const std::vector<StateAssignment>& block, Desc desc,
           const std::vector<Member<Desc>>& members, const char* kind)
{
    for (const StateAssignment& assignment : block) {
        ValueReader reader(syntax, assignment);
        const Member<Desc>* found = nullptr;
        std::string name = Upper(assignment.name);
        for (const Member<Desc>& member : members)
            if (name == Upper(member.name)) found = &member;
        // Fail throws, so found is not null from here on.
        if (!found) reader.Fail("'" + assignment.name + "' is not a member of " + kind);
        // A negative index means that none was written, so SrcBlend = ONE passes here and sets
        // target 0 only.
        if (assignment.index >= 0 && !found->indexed) reader.Fail("'" + assignment.name + "' takes no index");
        // Direct3D 11 has eight render targets, and the setters use the index on RenderTarget
        // without a check of their own.
        if (assignment.index > 7) reader.Fail("render-target index " + std::to_string(assignment.index) + " is above 7");
        found->set(desc, assignment.index < 0 ? 0 : assignment.index, reader);
    }
    return desc;
}

// Takes the table by reference so that its length is deduced and cannot disagree with the array.
template <std::size_t N>
int EnumOf(const ValueReader& reader, const Named (&table)[N])
{
    return reader.Enum(table, N);
}

} // namespace

// Defaults to blending off with source ONE and destination ZERO, which writes the shader's colour
// unchanged to all channels.
D3D11_BLEND_DESC BlendDescFrom(const HalvaneFX::EffectSyntax& syntax, const std::vector<StateAssignment>& block)
{
    // Zeroing leaves IndependentBlendEnable false, and Direct3D then applies target 0 to all
    // targets. A block without indices therefore governs every target.
    D3D11_BLEND_DESC desc{};
    // All eight targets need real values, because zero is not a valid blend factor or blend
    // operation.
    for (auto& target : desc.RenderTarget)
        target = {FALSE, D3D11_BLEND_ONE, D3D11_BLEND_ZERO, D3D11_BLEND_OP_ADD, D3D11_BLEND_ONE, D3D11_BLEND_ZERO,
                  D3D11_BLEND_OP_ADD, D3D11_COLOR_WRITE_ENABLE_ALL};
    using M = Member<D3D11_BLEND_DESC>;
    // Built on the first call and shared by later ones, so setters must keep no state and write
    // only to the description passed in. A new state needs just a row here.
    static const std::vector<M> members = {
        {"AlphaToCoverageEnable", false, [](auto& d, int, const ValueReader& r) { d.AlphaToCoverageEnable = EnumOf(r, kBools); }},
        {"IndependentBlendEnable", false, [](auto& d, int, const ValueReader& r) { d.IndependentBlendEnable = EnumOf(r, kBools); }},
        {"BlendEnable", true, [](auto& d, int i, const ValueReader& r) { d.RenderTarget[i].BlendEnable = EnumOf(r, kBools); }},
        {"SrcBlend", true, [](auto& d, int i, const ValueReader& r) { d.RenderTarget[i].SrcBlend = D3D11_BLEND(EnumOf(r, kBlends)); }},
        {"DestBlend", true, [](auto& d, int i, const ValueReader& r) { d.RenderTarget[i].DestBlend = D3D11_BLEND(EnumOf(r, kBlends)); }},
        {"BlendOp", true, [](auto& d, int i, const ValueReader& r) { d.RenderTarget[i].BlendOp = D3D11_BLEND_OP(EnumOf(r, kBlendOps)); }},
        {"SrcBlendAlpha", true, [](auto& d, int i, const ValueReader& r) { d.RenderTarget[i].SrcBlendAlpha = D3D11_BLEND(EnumOf(r, kBlends)); }},
        {"DestBlendAlpha", true, [](auto& d, int i, const ValueReader& r) { d.RenderTarget[i].DestBlendAlpha = D3D11_BLEND(EnumOf(r, kBlends)); }},
        {"BlendOpAlpha", true, [](auto& d, int i, const ValueReader& r) { d.RenderTarget[i].BlendOpAlpha = D3D11_BLEND_OP(EnumOf(r, kBlendOps)); }},
        {"RenderTargetWriteMask", true,
         [](auto& d, int i, const ValueReader& r) { d.RenderTarget[i].RenderTargetWriteMask = static_cast<UINT8>(r.Number()); }},
    };
    return Apply(syntax, block, desc, members, "BlendState");
}

// Defaults to depth testing and writing with LESS and to stencil testing off, which the zeroed
// description already gives.
D3D11_DEPTH_STENCIL_DESC DepthStencilDescFrom(const HalvaneFX::EffectSyntax& syntax, const std::vector<StateAssignment>& block)
{
    D3D11_DEPTH_STENCIL_DESC desc{};
    desc.DepthEnable = TRUE;
    desc.DepthWriteMask = D3D11_DEPTH_WRITE_MASK_ALL;
    desc.DepthFunc = D3D11_COMPARISON_LESS;
    desc.StencilReadMask = D3D11_DEFAULT_STENCIL_READ_MASK;
    desc.StencilWriteMask = D3D11_DEFAULT_STENCIL_WRITE_MASK;
    // Both faces get the same start values, but the block sets them separately: changing
    // FrontFaceStencilPass leaves the back face at KEEP.
    desc.FrontFace = desc.BackFace = {D3D11_STENCIL_OP_KEEP, D3D11_STENCIL_OP_KEEP, D3D11_STENCIL_OP_KEEP, D3D11_COMPARISON_ALWAYS};
    using M = Member<D3D11_DEPTH_STENCIL_DESC>;
    // The read and write masks are plain numbers cut to eight bits, while all other depth and
    // stencil states take names.
    static const std::vector<M> members = {
        {"DepthEnable", false, [](auto& d, int, const ValueReader& r) { d.DepthEnable = EnumOf(r, kBools); }},
        {"DepthWriteMask", false, [](auto& d, int, const ValueReader& r) { d.DepthWriteMask = D3D11_DEPTH_WRITE_MASK(EnumOf(r, kWriteMasks)); }},
        {"DepthFunc", false, [](auto& d, int, const ValueReader& r) { d.DepthFunc = D3D11_COMPARISON_FUNC(EnumOf(r, kComparisons)); }},
        {"StencilEnable", false, [](auto& d, int, const ValueReader& r) { d.StencilEnable = EnumOf(r, kBools); }},
        {"StencilReadMask", false, [](auto& d, int, const ValueReader& r) { d.StencilReadMask = static_cast<UINT8>(r.Number()); }},
        {"StencilWriteMask", false, [](auto& d, int, const ValueReader& r) { d.StencilWriteMask = static_cast<UINT8>(r.Number()); }},
        {"FrontFaceStencilFail", false, [](auto& d, int, const ValueReader& r) { d.FrontFace.StencilFailOp = D3D11_STENCIL_OP(EnumOf(r, kStencilOps)); }},
        {"FrontFaceStencilDepthFail", false, [](auto& d, int, const ValueReader& r) { d.FrontFace.StencilDepthFailOp = D3D11_STENCIL_OP(EnumOf(r, kStencilOps)); }},
        {"FrontFaceStencilPass", false, [](auto& d, int, const ValueReader& r) { d.FrontFace.StencilPassOp = D3D11_STENCIL_OP(EnumOf(r, kStencilOps)); }},
        {"FrontFaceStencilFunc", false, [](auto& d, int, const ValueReader& r) { d.FrontFace.StencilFunc = D3D11_COMPARISON_FUNC(EnumOf(r, kComparisons)); }},
        {"BackFaceStencilFail", false, [](auto& d, int, const ValueReader& r) { d.BackFace.StencilFailOp = D3D11_STENCIL_OP(EnumOf(r, kStencilOps)); }},
        {"BackFaceStencilDepthFail", false, [](auto& d, int, const ValueReader& r) { d.BackFace.StencilDepthFailOp = D3D11_STENCIL_OP(EnumOf(r, kStencilOps)); }},
        {"BackFaceStencilPass", false, [](auto& d, int, const ValueReader& r) { d.BackFace.StencilPassOp = D3D11_STENCIL_OP(EnumOf(r, kStencilOps)); }},
        {"BackFaceStencilFunc", false, [](auto& d, int, const ValueReader& r) { d.BackFace.StencilFunc = D3D11_COMPARISON_FUNC(EnumOf(r, kComparisons)); }},
    };
    return Apply(syntax, block, desc, members, "DepthStencilState");
}

// Defaults to solid fill, back-face culling and depth clipping. The other switches and the depth
// biases stay zero, which makes clockwise triangles front-facing.
D3D11_RASTERIZER_DESC RasterizerDescFrom(const HalvaneFX::EffectSyntax& syntax, const std::vector<StateAssignment>& block)
{
    D3D11_RASTERIZER_DESC desc{};
    desc.FillMode = D3D11_FILL_SOLID;
    desc.CullMode = D3D11_CULL_BACK;
    desc.DepthClipEnable = TRUE;
    using M = Member<D3D11_RASTERIZER_DESC>;
    // DepthBias is an integer in Direct3D, so a fraction is dropped: 2.9 becomes 2. The clamp and
    // the slope-scaled bias keep theirs.
    static const std::vector<M> members = {
        {"FillMode", false, [](auto& d, int, const ValueReader& r) { d.FillMode = D3D11_FILL_MODE(EnumOf(r, kFills)); }},
        {"CullMode", false, [](auto& d, int, const ValueReader& r) { d.CullMode = D3D11_CULL_MODE(EnumOf(r, kCulls)); }},
        {"FrontCounterClockwise", false, [](auto& d, int, const ValueReader& r) { d.FrontCounterClockwise = EnumOf(r, kBools); }},
        {"DepthBias", false, [](auto& d, int, const ValueReader& r) { d.DepthBias = static_cast<INT>(r.Number()); }},
        {"DepthBiasClamp", false, [](auto& d, int, const ValueReader& r) { d.DepthBiasClamp = static_cast<FLOAT>(r.Number()); }},
        {"SlopeScaledDepthBias", false, [](auto& d, int, const ValueReader& r) { d.SlopeScaledDepthBias = static_cast<FLOAT>(r.Number()); }},
        {"DepthClipEnable", false, [](auto& d, int, const ValueReader& r) { d.DepthClipEnable = EnumOf(r, kBools); }},
        {"ScissorEnable", false, [](auto& d, int, const ValueReader& r) { d.ScissorEnable = EnumOf(r, kBools); }},
        {"MultisampleEnable", false, [](auto& d, int, const ValueReader& r) { d.MultisampleEnable = EnumOf(r, kBools); }},
        {"AntialiasedLineEnable", false, [](auto& d, int, const ValueReader& r) { d.AntialiasedLineEnable = EnumOf(r, kBools); }},
    };
    return Apply(syntax, block, desc, members, "RasterizerState");
}

// Also gives the description of a sampler without any state, since an empty block returns these
// defaults.
D3D11_SAMPLER_DESC SamplerDescFrom(const HalvaneFX::EffectSyntax& syntax, const std::vector<StateAssignment>& block)
{
    D3D11_SAMPLER_DESC desc{};
    desc.Filter = D3D11_FILTER_MIN_MAG_MIP_LINEAR;
    // One mode is set for all three directions, but a block changes each on its own; AddressU =
    // WRAP leaves V and W clamped.
    desc.AddressU = desc.AddressV = desc.AddressW = D3D11_TEXTURE_ADDRESS_CLAMP;
    desc.MaxAnisotropy = 1;
    desc.ComparisonFunc = D3D11_COMPARISON_NEVER;
    for (float& c : desc.BorderColor) c = 1.0f;
    // The widest float range means that no mip level is cut off unless the block sets MinLOD or
    // MaxLOD.
    desc.MinLOD = -FLT_MAX;
    desc.MaxLOD = FLT_MAX;
    using M = Member<D3D11_SAMPLER_DESC>;
    // BorderColor is the one state read with Float4; the rest take a single name or number.
    static const std::vector<M> members = {
        {"Filter", false, [](auto& d, int, const ValueReader& r) { d.Filter = D3D11_FILTER(EnumOf(r, kFilters)); }},
        {"AddressU", false, [](auto& d, int, const ValueReader& r) { d.AddressU = D3D11_TEXTURE_ADDRESS_MODE(EnumOf(r, kAddresses)); }},
        {"AddressV", false, [](auto& d, int, const ValueReader& r) { d.AddressV = D3D11_TEXTURE_ADDRESS_MODE(EnumOf(r, kAddresses)); }},
        {"AddressW", false, [](auto& d, int, const ValueReader& r) { d.AddressW = D3D11_TEXTURE_ADDRESS_MODE(EnumOf(r, kAddresses)); }},
        {"MipLODBias", false, [](auto& d, int, const ValueReader& r) { d.MipLODBias = static_cast<FLOAT>(r.Number()); }},
        {"MaxAnisotropy", false, [](auto& d, int, const ValueReader& r) { d.MaxAnisotropy = static_cast<UINT>(r.Number()); }},
        {"ComparisonFunc", false, [](auto& d, int, const ValueReader& r) { d.ComparisonFunc = D3D11_COMPARISON_FUNC(EnumOf(r, kComparisons)); }},
        {"BorderColor", false, [](auto& d, int, const ValueReader& r) { r.Float4(d.BorderColor); }},
        {"MinLOD", false, [](auto& d, int, const ValueReader& r) { d.MinLOD = static_cast<FLOAT>(r.Number()); }},
        {"MaxLOD", false, [](auto& d, int, const ValueReader& r) { d.MaxLOD = static_cast<FLOAT>(r.Number()); }},
    };
    return Apply(syntax, block, desc, members, "SamplerState");
}

} // namespace D3D11Headless
