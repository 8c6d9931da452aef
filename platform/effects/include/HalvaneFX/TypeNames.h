#pragma once
// The built-in type names of effect and shader source: scalars, vectors and
// matrices (float, float3, half4x4, vector, matrix, ...) and object types
// (Texture2D, SamplerState, BlendState, VertexShader, ...).
#include <HalvaneFX/EffectSyntax.h>

#include <string>

namespace HalvaneFX {

// Fills type for a built-in name that needs no template arguments (vector and
// matrix alone mean float4 and float4x4); false when name is no built-in type.
bool LookupBuiltinType(const std::string& name, Type& type);

// Whether name is an object type that takes <...> arguments (Texture2D<float4>,
// StructuredBuffer<S>, RWTexture2D<float4>, TriangleStream<V>, ...).
bool TakesTemplateArguments(const Type& type);

// Bytes of one component in a constant buffer (bool, int, uint and float: 4; double: 8).
unsigned ComponentBytes(BaseType base);

// "float4x4", "Texture2D", "S" for messages.
std::string TypeName(const Type& type);

} // namespace HalvaneFX
