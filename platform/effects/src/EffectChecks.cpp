/*
 * Validates a parsed effect against its target profile, and finds the shader behind a reference.
 * CheckEffect walks the shader variables first, then techniques and their passes, and throws
 * CompileError at the first problem. The functions that resolve and describe pass shaders do not
 * repeat these checks, so run them on an effect that CheckEffect has accepted.
 */
#include <HalvaneFX/EffectChecks.h>

#include <HalvaneFX/CompileError.h>

namespace HalvaneFX {

namespace {

// Object type a variable must have to hold a shader of this stage.
ObjectKind ShaderObjectOf(ShaderStage stage)
{
    switch (stage) {
    case ShaderStage::Vertex: return ObjectKind::VertexShader;
    case ShaderStage::Hull: return ObjectKind::HullShader;
    case ShaderStage::Domain: return ObjectKind::DomainShader;
    case ShaderStage::Geometry: return ObjectKind::GeometryShader;
    case ShaderStage::Pixel: return ObjectKind::PixelShader;
    case ShaderStage::Compute: return ObjectKind::ComputeShader;
    }
    return ObjectKind::None;
}

class Checker {
public:
    Checker(const EffectSyntax& syntax, const ShaderProfile& target) : syntax_(syntax), target_(target) {}

    void Run()
    {
        // Major versions below 4 are the legacy family: they take technique blocks, while later
        // targets take technique10 and technique11.
        bool legacyTarget = target_.major < 4;
        for (const VariableDecl& variable : syntax_.variables)
            if (variable.shader) CheckVariableShader(variable);
        for (const TechniqueDecl& technique : syntax_.techniques) {
            bool legacyTechnique = technique.keyword == "technique";
            if (legacyTechnique != legacyTarget)
                Fail(technique.where, "'" + technique.keyword + "' techniques are not accepted for fx_"
                                          + std::to_string(target_.major) + "_" + std::to_string(target_.minor));
            for (const PassDecl& pass : technique.passes) CheckPass(pass, legacyTarget);
        }
    }

private:
    [[noreturn]] void Fail(const SourceLocation& where, const std::string& message) const
    {
        throw CompileError(syntax_.FileName(where), where.line, message);
    }

    void CheckVariableShader(const VariableDecl& variable)
    {
        // The variable's type picks the stage, as its shader reference does not carry one.
        for (int stage = 0; stage < kShaderStageCount; ++stage)
            if (ShaderObjectOf(static_cast<ShaderStage>(stage)) == variable.type.object)
                CheckShader(*variable.shader, static_cast<ShaderStage>(stage), 0);
    }

    // The two pass styles exclude each other: a target below 4 takes state assignments, a later
    // one Set...() calls. The parser accepts both, so the choice is made here.
    void CheckPass(const PassDecl& pass, bool legacyTarget)
    {
        if (legacyTarget && pass.usesSetCalls) Fail(pass.where, "Set...() pass calls need an fx_4_0 or later target");
        if (!legacyTarget && !pass.assignments.empty())
            Fail(pass.assignments.front().where,
                 "state assignment '" + pass.assignments.front().name + "' needs an fx_2_0 target; use Set...() calls");
        for (int stage = 0; stage < kShaderStageCount; ++stage)
            if (pass.shaders[static_cast<std::size_t>(stage)])
                CheckShader(*pass.shaders[static_cast<std::size_t>(stage)], static_cast<ShaderStage>(stage), 0);
        CheckStateObject(pass.blend, ObjectKind::BlendState, "blend state");
        CheckStateObject(pass.depthStencil, ObjectKind::DepthStencilState, "depth-stencil state");
        CheckStateObject(pass.rasterizer, ObjectKind::RasterizerState, "rasterizer state");
    }

    void CheckStateObject(const StateCall& call, ObjectKind kind, const char* what)
    {
        // A call that was not made, or one given NULL, has nothing to look up.
        if (!call.given || call.object.empty()) return;
        const VariableDecl* variable = syntax_.FindVariable(call.object);
        if (!variable || variable->type.object != kind)
            Fail(call.where, "'" + call.object + "' is not a " + what);
    }

    // Follows shader variables until it meets a compiled shader, then checks profile, stage and
    // function. depth starts at 0 and grows by one per variable followed; two variables that name
    // each other are reported once it reaches 9, which keeps the recursion finite.
    void CheckShader(const ShaderRef& shader, ShaderStage stage, int depth)
    {
        if (shader.isNull) return;
        if (!shader.variable.empty()) {
            const VariableDecl* variable = syntax_.FindVariable(shader.variable);
            if (!variable || variable->type.object != ShaderObjectOf(stage))
                Fail(shader.where, "'" + shader.variable + "' is not a " + StageName(stage) + " shader");
            if (!variable->shader) Fail(shader.where, "shader variable '" + shader.variable + "' holds no shader");
            if (depth > 8) Fail(shader.where, "shader variables refer to each other in a loop");
            CheckShader(*variable->shader, stage, depth + 1);
            return;
        }
        ShaderProfile profile;
        if (!ParseShaderProfile(shader.profile, profile) || profile.isEffect)
            Fail(shader.where, "unknown shader profile '" + shader.profile + "'");
        if (profile.stage != stage)
            Fail(shader.where, "profile '" + shader.profile + "' cannot build a " + StageName(stage) + " shader");
        bool legacyProfile = profile.major < 4;
        // Legacy and later profiles do not mix, and a later profile may not exceed the target's
        // major version: ps_4_0 suits fx_5_0, but ps_5_0 does not suit fx_4_0. Minor versions are
        // not compared.
        if (legacyProfile != (target_.major < 4) || (!legacyProfile && profile.major > target_.major))
            Fail(shader.where, "profile '" + shader.profile + "' does not suit this effect target");
        const FunctionDecl* function = syntax_.FindFunction(shader.function);
        if (!function) Fail(shader.where, "undeclared shader function '" + shader.function + "'");
        // The description is dropped here; DescribePassShader builds it again when it is needed.
        DescribeShader(syntax_, *function, shader.profile);
    }

    const EffectSyntax& syntax_;
    const ShaderProfile& target_;
};

} // namespace

void CheckEffect(const EffectSyntax& syntax, const ShaderProfile& target) { Checker(syntax, target).Run(); }

// Follows variable references to the shader that is compiled in the end. Null means a NULL shader,
// an unknown variable or one holding no shader. Unlike CheckShader it does not count its steps, so
// loops must have been ruled out before.
const ShaderRef* ResolveShader(const EffectSyntax& syntax, const ShaderRef& shader)
{
    const ShaderRef* current = &shader;
    while (current && !current->isNull && !current->variable.empty()) {
        const VariableDecl* variable = syntax.FindVariable(current->variable);
        current = variable && variable->shader ? &*variable->shader : nullptr;
    }
    return current && !current->isNull ? current : nullptr;
}

// The shader must resolve to a compiled one with a declared function, since both pointers are used
// without a test.
ShaderCode DescribePassShader(const EffectSyntax& syntax, const ShaderRef& shader)
{
    const ShaderRef* resolved = ResolveShader(syntax, shader);
    return DescribeShader(syntax, *syntax.FindFunction(resolved->function), resolved->profile);
}

} // namespace HalvaneFX
