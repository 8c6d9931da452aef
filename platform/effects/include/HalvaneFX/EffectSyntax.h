#pragma once
// The declarations of an effect or shader source, as the parser reads them:
// types, structs, constant buffers, variables with their initial values and
// state blocks, function signatures (bodies are not compiled) and techniques
// with their passes. API-neutral: the Direct3D 9 and 11 layers interpret the
// state blocks and pass assignments in their own terms.
#include <HalvaneFX/Token.h>

#include <array>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace HalvaneFX {

enum class TypeClass { Void, Scalar, Vector, Matrix, Struct, Object };
enum class BaseType { None, Bool, Int, UInt, Float, Double };

enum class ObjectKind {
    None,
    Texture,  // the untyped "texture" of older effects
    Texture1D, Texture1DArray, Texture2D, Texture2DArray, Texture2DMS, Texture2DMSArray, Texture3D, TextureCube,
    TextureCubeArray,
    Buffer, StructuredBuffer, ByteAddressBuffer,
    RWBuffer, RWStructuredBuffer, RWByteAddressBuffer, RWTexture1D, RWTexture2D, RWTexture3D,
    AppendStructuredBuffer, ConsumeStructuredBuffer,
    Sampler,  // sampler, sampler1D/2D/3D, samplerCUBE of older effects
    SamplerState, SamplerComparisonState,
    BlendState, DepthStencilState, RasterizerState,
    VertexShader, PixelShader, GeometryShader, HullShader, DomainShader, ComputeShader,
    String,
    Stream,  // PointStream, LineStream, TriangleStream, InputPatch, OutputPatch (parameters only)
};

enum class ShaderStage { Vertex, Hull, Domain, Geometry, Pixel, Compute };
constexpr int kShaderStageCount = 6;

struct StructDecl;

struct Type {
    TypeClass cls = TypeClass::Void;
    BaseType base = BaseType::None;
    unsigned rows = 1;  // matrices: rows x cols; vectors: 1 x cols
    unsigned cols = 1;
    ObjectKind object = ObjectKind::None;
    const StructDecl* structure = nullptr;
    std::shared_ptr<Type> element;  // template argument: Texture2D<float4>, StructuredBuffer<S>
    std::string spelling;

    bool IsNumeric() const { return cls == TypeClass::Scalar || cls == TypeClass::Vector || cls == TypeClass::Matrix; }
    unsigned Components() const { return rows * cols; }
};

// register(b0), register(t3), register(s1), register(u0), register(c4).
struct Register {
    char kind = 0;  // 0 when none was given
    unsigned index = 0;
};

struct PackOffset {
    bool given = false;
    unsigned reg = 0;        // c<reg>
    unsigned component = 0;  // .x=0 .y=1 .z=2 .w=3
};

struct Annotation {
    Type type;
    std::string name;
    std::vector<Token> value;
};

struct StructMember {
    Type type;
    std::string name;
    std::vector<unsigned> dims;
    std::string semantic;
    bool rowMajor = false;
    bool columnMajor = false;
    SourceLocation where;
};

struct StructDecl {
    std::string name;
    std::vector<StructMember> members;
    SourceLocation where;
};

// One assignment of a state block or of an older-style pass: Name[index] = value;
struct StateAssignment {
    std::string name;
    int index = -1;
    std::vector<Token> value;
    SourceLocation where;
};

// A shader named by a pass or held by a shader variable:
// CompileShader(profile, Function(arguments)) / compile profile Function(arguments),
// a shader variable's name, or NULL.
struct ShaderRef {
    bool isNull = false;
    std::string profile;
    std::string function;
    std::vector<Token> arguments;
    std::string variable;
    SourceLocation where;
};

struct VariableDecl {
    std::string name;
    Type type;
    std::vector<unsigned> dims;  // array sizes, outermost first
    std::string semantic;
    Register reg;
    PackOffset pack;
    bool isStatic = false;
    bool isConst = false;
    bool isShared = false;
    bool isGroupShared = false;
    bool rowMajor = false;
    bool columnMajor = false;
    std::vector<Annotation> annotations;
    // Numeric initial value, flattened in declaration order (matrices row by row).
    std::vector<double> initialValues;
    bool hasInitializer = false;
    // SamplerState s { ... }, BlendState b { ... }, sampler s = sampler_state { ... }.
    bool hasStateBlock = false;
    std::vector<StateAssignment> stateBlock;
    std::optional<ShaderRef> shader;  // shader-typed variables with an initialiser
    int cbuffer = -1;                 // index into EffectSyntax::cbuffers; -1 outside any
    SourceLocation where;

    unsigned ElementCount() const
    {
        unsigned count = 1;
        for (unsigned d : dims) count *= d;
        return count;
    }
};

struct CBufferDecl {
    std::string name;
    bool isTBuffer = false;
    Register reg;
    std::vector<std::size_t> variables;  // indices into EffectSyntax::variables
    SourceLocation where;
};

struct Parameter {
    Type type;
    std::string name;
    std::vector<unsigned> dims;
    std::string semantic;
    bool in = true;
    bool out = false;
    bool uniform = false;
    std::string primitive;  // point, line, triangle, lineadj, triangleadj (geometry shaders)
    SourceLocation where;
};

struct Attribute {
    std::string name;
    std::vector<Token> arguments;
};

struct FunctionDecl {
    std::string name;
    Type returnType;
    std::vector<Parameter> parameters;
    std::string semantic;
    std::vector<Attribute> attributes;
    bool hasBody = false;
    SourceLocation where;

    const Attribute* FindAttribute(const std::string& attributeName) const;
};

// SetBlendState / SetDepthStencilState / SetRasterizerState of a pass.
struct StateCall {
    bool given = false;
    std::string object;  // empty for NULL
    std::array<float, 4> blendFactor{{0, 0, 0, 0}};
    unsigned value = 0;  // sample mask, or stencil reference
    SourceLocation where;
};

struct PassDecl {
    std::string name;
    std::vector<Annotation> annotations;
    std::array<std::optional<ShaderRef>, kShaderStageCount> shaders;  // stages the pass names
    StateCall blend;
    StateCall depthStencil;
    StateCall rasterizer;
    bool usesSetCalls = false;                  // SetVertexShader(...) style
    std::vector<StateAssignment> assignments;   // older style: Name = value; (shader ones too)
    SourceLocation where;
};

struct TechniqueDecl {
    std::string keyword;  // technique, technique10 or technique11
    std::string name;
    std::vector<Annotation> annotations;
    std::vector<PassDecl> passes;
    SourceLocation where;
};

struct EffectSyntax {
    std::vector<std::string> files;
    std::deque<StructDecl> structs;  // deque: types point at their struct
    std::vector<VariableDecl> variables;
    std::vector<CBufferDecl> cbuffers;
    std::vector<FunctionDecl> functions;
    std::vector<TechniqueDecl> techniques;

    const StructDecl* FindStruct(const std::string& name) const;
    const VariableDecl* FindVariable(const std::string& name) const;
    const FunctionDecl* FindFunction(const std::string& name) const;
    const std::string& FileName(const SourceLocation& where) const { return files.at(where.file); }
};

const char* StageName(ShaderStage stage);  // "vertex", "pixel", ...

} // namespace HalvaneFX
