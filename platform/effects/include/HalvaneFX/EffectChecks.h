#pragma once
// Checks of a parsed effect against its target: the techniques use the
// syntax of the target (technique10/11 with Set...() calls for fx_4_x and
// fx_5_0; technique with assignments for fx_2_0), passes name shader
// functions and variables that exist with profiles of the right stage and
// model, and the state objects they set are declared with the right type.
#include <HalvaneFX/EffectSyntax.h>
#include <HalvaneFX/ShaderCode.h>

namespace HalvaneFX {

// Throws CompileError.
void CheckEffect(const EffectSyntax& syntax, const ShaderProfile& target);

// The CompileShader(...) a pass stage or shader variable finally stands for
// (following shader variables); null for NULL. Assumes CheckEffect passed.
const ShaderRef* ResolveShader(const EffectSyntax& syntax, const ShaderRef& shader);

// The compiled description of a pass stage's shader; assumes CheckEffect passed.
ShaderCode DescribePassShader(const EffectSyntax& syntax, const ShaderRef& shader);

} // namespace HalvaneFX
