/*
 * Recognises the built-in HLSL type names and describes them as Type values. LookupBuiltinType
 * tries void, the bare words vector and matrix, the object table and at last the scalar table,
 * where a dimension suffix makes a vector or matrix. The spelling it stores is what
 * TakesTemplateArguments searches for later and what TypeName prints, so it must stay intact
 * between these calls.
 */
#include <HalvaneFX/TypeNames.h>

#include <cstring>

namespace HalvaneFX {

namespace {

struct ScalarName {
    const char* name;
    BaseType base;
};

// Several spellings share one base: dword counts as UInt, while half and the min-precision types
// widen to Float, Int or UInt. ComponentBytes therefore gives them 4 bytes like the full types.
const ScalarName kScalars[] = {
    {"bool", BaseType::Bool},         {"int", BaseType::Int},           {"uint", BaseType::UInt},
    {"dword", BaseType::UInt},        {"half", BaseType::Float},        {"float", BaseType::Float},
    {"double", BaseType::Double},     {"min16float", BaseType::Float},  {"min10float", BaseType::Float},
    {"min16int", BaseType::Int},      {"min12int", BaseType::Int},      {"min16uint", BaseType::UInt},
};

struct ObjectName {
    const char* name;
    ObjectKind kind;
    // True where the name may be followed by an element type in angle brackets, as in
    // Texture2D<float4>.
    bool templated;
};

const ObjectName kObjects[] = {
    {"texture", ObjectKind::Texture, false},
    {"Texture", ObjectKind::Texture, false},
    {"Texture1D", ObjectKind::Texture1D, true},
    {"Texture1DArray", ObjectKind::Texture1DArray, true},
    {"Texture2D", ObjectKind::Texture2D, true},
    {"Texture2DArray", ObjectKind::Texture2DArray, true},
    {"Texture2DMS", ObjectKind::Texture2DMS, true},
    {"Texture2DMSArray", ObjectKind::Texture2DMSArray, true},
    {"Texture3D", ObjectKind::Texture3D, true},
    {"TextureCube", ObjectKind::TextureCube, true},
    {"TextureCubeArray", ObjectKind::TextureCubeArray, true},
    {"Buffer", ObjectKind::Buffer, true},
    {"StructuredBuffer", ObjectKind::StructuredBuffer, true},
    {"ByteAddressBuffer", ObjectKind::ByteAddressBuffer, false},
    {"RWBuffer", ObjectKind::RWBuffer, true},
    {"RWStructuredBuffer", ObjectKind::RWStructuredBuffer, true},
    {"RWByteAddressBuffer", ObjectKind::RWByteAddressBuffer, false},
    {"RWTexture1D", ObjectKind::RWTexture1D, true},
    {"RWTexture2D", ObjectKind::RWTexture2D, true},
    {"RWTexture3D", ObjectKind::RWTexture3D, true},
    {"AppendStructuredBuffer", ObjectKind::AppendStructuredBuffer, true},
    {"ConsumeStructuredBuffer", ObjectKind::ConsumeStructuredBuffer, true},
    {"sampler", ObjectKind::Sampler, false},
    {"sampler1D", ObjectKind::Sampler, false},
    {"sampler2D", ObjectKind::Sampler, false},
    {"sampler3D", ObjectKind::Sampler, false},
    {"samplerCUBE", ObjectKind::Sampler, false},
    {"SamplerState", ObjectKind::SamplerState, false},
    {"SamplerComparisonState", ObjectKind::SamplerComparisonState, false},
    {"BlendState", ObjectKind::BlendState, false},
    {"DepthStencilState", ObjectKind::DepthStencilState, false},
    {"RasterizerState", ObjectKind::RasterizerState, false},
    {"VertexShader", ObjectKind::VertexShader, false},
    {"vertexshader", ObjectKind::VertexShader, false},
    {"PixelShader", ObjectKind::PixelShader, false},
    {"pixelshader", ObjectKind::PixelShader, false},
    {"GeometryShader", ObjectKind::GeometryShader, false},
    {"HullShader", ObjectKind::HullShader, false},
    {"DomainShader", ObjectKind::DomainShader, false},
    {"ComputeShader", ObjectKind::ComputeShader, false},
    {"string", ObjectKind::String, false},
    {"PointStream", ObjectKind::Stream, true},
    {"LineStream", ObjectKind::Stream, true},
    {"TriangleStream", ObjectKind::Stream, true},
    {"InputPatch", ObjectKind::Stream, true},
    {"OutputPatch", ObjectKind::Stream, true},
};

} // namespace

bool LookupBuiltinType(const std::string& name, Type& type)
{
    // The output is reset before anything is matched, so a false return still leaves type changed:
    // it holds the spelling, and perhaps a base from a scalar whose prefix fitted.
    type = Type();
    type.spelling = name;
    if (name == "void") return true;
    // Without arguments these words mean float4 and float4x4.
    if (name == "vector" || name == "matrix") {
        type.base = BaseType::Float;
        type.cls = name == "vector" ? TypeClass::Vector : TypeClass::Matrix;
        type.rows = name == "vector" ? 1 : 4;
        type.cols = 4;
        return true;
    }
    for (const ObjectName& object : kObjects) {
        if (name == object.name) {
            type.cls = TypeClass::Object;
            type.object = object.kind;
            return true;
        }
    }
    for (const ScalarName& scalar : kScalars) {
        std::size_t length = std::strlen(scalar.name);
        // A scalar name need only be a prefix here; the rest of the name decides. For float3x4 the
        // prefix float leaves the suffix 3x4, giving 3 rows and 4 columns.
        if (name.compare(0, length, scalar.name) != 0) continue;
        std::string suffix = name.substr(length);
        // Yields the digit's value for 1 to 4 and 0 for other characters, so one call serves both
        // as test and as value. float5 gets 0, fits no form below and ends as an unknown type.
        auto dimension = [](char c) { return c >= '1' && c <= '4' ? static_cast<unsigned>(c - '0') : 0u; };
        type.base = scalar.base;
        if (suffix.empty()) {
            type.cls = TypeClass::Scalar;
            return true;
        }
        if (suffix.size() == 1 && dimension(suffix[0])) {
            type.cls = TypeClass::Vector;
            type.cols = dimension(suffix[0]);
            return true;
        }
        // The size test comes first, so the indexing after it stays within the suffix.
        if (suffix.size() == 3 && suffix[1] == 'x' && dimension(suffix[0]) && dimension(suffix[2])) {
            type.cls = TypeClass::Matrix;
            type.rows = dimension(suffix[0]);
            type.cols = dimension(suffix[2]);
            return true;
        }
    }
    return false;
}

bool TakesTemplateArguments(const Type& type)
{
    if (type.cls != TypeClass::Object) return false;
    // The search goes by spelling, not by kind, because the templated flag belongs to the name's
    // row. An object type whose spelling is not in the table takes no arguments.
    for (const ObjectName& object : kObjects)
        if (type.spelling == object.name) return object.templated;
    return false;
}

// Bool also takes 4 bytes, as in HLSL constant buffers.
unsigned ComponentBytes(BaseType base) { return base == BaseType::Double ? 8 : 4; }

std::string TypeName(const Type& type)
{
    // Recursion writes out the element type too, so a Texture2D with a float4 element becomes
    // Texture2D<float4>.
    if (type.element) return type.spelling + "<" + TypeName(*type.element) + ">";
    return type.spelling;
}

} // namespace HalvaneFX
