/*
 * Describes a compiled entry point and converts that description to and from a byte block.
 * DescribeShader checks the function against its profile and gathers what the stage needs: input
 * signature for vertex shaders, thread group size for compute shaders. SerializeShaderCode and
 * DeserializeShaderCode share one unversioned field order, so a change in one must be made in the
 * other. Problems in the source throw CompileError, while a malformed block makes reading return
 * false.
 */
#include <HalvaneFX/ShaderCode.h>

#include <HalvaneFX/CompileError.h>
#include <HalvaneFX/ConstantExpression.h>

#include <cctype>
#include <cstring>

namespace HalvaneFX {

namespace {

const char kMagic[4] = {'H', 'L', 'S', 'C'};

// Compares with upper-case names, so it needs the form SplitSemantic produces. These values come
// from the system and not from vertex data, which is why AddInputs leaves them out.
bool IsSystemGenerated(const std::string& semanticName)
{
    return semanticName == "SV_VERTEXID" || semanticName == "SV_INSTANCEID" || semanticName == "SV_PRIMITIVEID";
}

// Flattens a parameter into inputs, in declaration order. A struct is replaced by its members,
// whose own semantics count; a semantic on the struct itself is not used.
void AddInputs(const EffectSyntax& syntax, const Type& type, const std::string& semantic, const std::string& name,
               const SourceLocation& where, std::vector<SignatureElement>& inputs)
{
    if (type.cls == TypeClass::Struct) {
        for (const StructMember& member : type.structure->members)
            AddInputs(syntax, member.type, member.semantic, member.name, member.where, inputs);
        return;
    }
    if (semantic.empty())
        throw CompileError(syntax.FileName(where), where.line, "vertex shader input '" + name + "' has no semantic");
    if (!type.IsNumeric())
        throw CompileError(syntax.FileName(where), where.line, "vertex shader input '" + name + "' is not numeric");
    SignatureElement element;
    SplitSemantic(semantic, element.semanticName, element.semanticIndex);
    if (IsSystemGenerated(element.semanticName)) return;
    if (type.cls == TypeClass::Matrix) {
        // Each row is an input of its own, with consecutive semantic indices.
        for (unsigned row = 0; row < type.rows; ++row) {
            SignatureElement rowElement = element;
            // A matrix with 4 rows and 3 columns and the semantic TEXCOORD2 becomes TEXCOORD2 to
            // TEXCOORD5 with 3 components each.
            rowElement.semanticIndex += row;
            rowElement.components = type.cols;
            rowElement.componentType = type.base;
            inputs.push_back(rowElement);
        }
        return;
    }
    element.components = type.cols;
    element.componentType = type.base;
    for (const SignatureElement& other : inputs)
        if (other.semanticName == element.semanticName && other.semanticIndex == element.semanticIndex)
            throw CompileError(syntax.FileName(where), where.line, "semantic '" + semantic + "' is used twice");
    inputs.push_back(element);
}

class Writer {
public:
    void U32(std::uint32_t value)
    {
        // Lowest byte first on any host, so 0x01020304 is stored as 04 03 02 01.
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<unsigned char>(value >> (8 * i)));
    }
    // The length in bytes goes first and no terminator is written, so Reader::Text can restore the
    // string exactly.
    void Text(const std::string& text)
    {
        U32(static_cast<std::uint32_t>(text.size()));
        bytes.insert(bytes.end(), text.begin(), text.end());
    }
    std::vector<unsigned char> bytes;
};

// Walks over a buffer it does not own, which must outlive it. A read that does not fit returns
// false.
class Reader {
public:
    Reader(const void* data, std::size_t size) : data_(static_cast<const unsigned char*>(data)), size_(size) {}
    bool U32(std::uint32_t& value)
    {
        if (pos_ + 4 > size_) return false;
        value = 0;
        for (int i = 0; i < 4; ++i) value |= static_cast<std::uint32_t>(data_[pos_ + i]) << (8 * i);
        pos_ += 4;
        return true;
    }
    bool Text(std::string& text)
    {
        std::uint32_t length;
        // When the length was read but the text does not fit, pos_ has already moved past the
        // length, so the reader should not be used further after a failure.
        if (!U32(length) || pos_ + length > size_) return false;
        text.assign(reinterpret_cast<const char*>(data_ + pos_), length);
        pos_ += length;
        return true;
    }
    bool AtEnd() const { return pos_ == size_; }

private:
    const unsigned char* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

} // namespace

// Splits off the trailing digits as the index and upper-cases the rest, so semantics compare
// without regard to case. "texcoord12" gives TEXCOORD and 12; without digits the index is 0, so
// TEXCOORD equals TEXCOORD0.
void SplitSemantic(const std::string& semantic, std::string& name, unsigned& index)
{
    std::size_t digits = semantic.size();
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(semantic[digits - 1]))) --digits;
    name.clear();
    for (std::size_t i = 0; i < digits; ++i) name += static_cast<char>(std::toupper(static_cast<unsigned char>(semantic[i])));
    index = digits < semantic.size() ? static_cast<unsigned>(std::stoul(semantic.substr(digits))) : 0;
}

// The profile must be a known shader profile and not an effect one, and the function needs a body.
// Stages without a case below get no further checks.
ShaderCode DescribeShader(const EffectSyntax& syntax, const FunctionDecl& function, const std::string& profileName)
{
    ShaderCode code;
    const std::string& file = syntax.FileName(function.where);
    if (!ParseShaderProfile(profileName, code.profile) || code.profile.isEffect)
        throw CompileError(file, function.where.line, "unknown shader profile '" + profileName + "'");
    if (!function.hasBody)
        throw CompileError(file, function.where.line, "entry point '" + function.name + "' has no body");
    code.profileName = profileName;
    code.entryPoint = function.name;
    code.sourceName = syntax.files.empty() ? "" : syntax.files[0];
    switch (code.profile.stage) {
    case ShaderStage::Vertex:
        for (const Parameter& parameter : function.parameters)
            if (parameter.in && !parameter.uniform)
                AddInputs(syntax, parameter.type, parameter.semantic, parameter.name, parameter.where, code.inputs);
        break;
    case ShaderStage::Compute: {
        const Attribute* threads = function.FindAttribute("numthreads");
        if (!threads)
            throw CompileError(file, function.where.line, "compute shader '" + function.name + "' needs [numthreads(x, y, z)]");
        const std::vector<Token>& arguments = threads->arguments;
        std::size_t begin = 0;
        for (int axis = 0; axis < 3; ++axis) {
            // Cuts the argument tokens at commas, so a size may be a constant expression of
            // several tokens.
            std::size_t end = begin;
            while (end < arguments.size() && !arguments[end].Is(",")) ++end;
            std::int64_t count = EvaluateIntegerExpression(arguments, begin, end, nullptr, file, function.where.line);
            if (count < 1 || count > 1024)
                throw CompileError(file, function.where.line, "thread group size of '" + function.name + "' is out of range");
            code.threadGroup[axis] = static_cast<unsigned>(count);
            begin = end + 1;
        }
        // The last size must have ended at the end of the list. For '8, 8, 1' there are 5 tokens
        // and begin ends as 6; a fourth size makes it 7 tokens with begin still 6, which is an
        // error.
        if (begin != arguments.size() + 1)
            throw CompileError(file, function.where.line, "[numthreads] takes three sizes");
        break;
    }
    case ShaderStage::Geometry:
        // Checks that the attribute is present; its value is not evaluated here.
        if (!function.FindAttribute("maxvertexcount"))
            throw CompileError(file, function.where.line, "geometry shader '" + function.name + "' needs [maxvertexcount(n)]");
        break;
    default:
        break;
    }
    return code;
}

std::vector<unsigned char> SerializeShaderCode(const ShaderCode& code)
{
    Writer writer;
    writer.bytes.assign(kMagic, kMagic + 4);
    writer.Text(code.profileName);
    writer.Text(code.entryPoint);
    writer.Text(code.sourceName);
    writer.U32(static_cast<std::uint32_t>(code.inputs.size()));
    for (const SignatureElement& input : code.inputs) {
        writer.Text(input.semanticName);
        writer.U32(input.semanticIndex);
        writer.U32(input.components);
        writer.U32(static_cast<std::uint32_t>(input.componentType));
    }
    // Written for every stage, so the layout does not depend on the profile.
    for (unsigned count : code.threadGroup) writer.U32(count);
    return writer.bytes;
}

// Returns false for null data, a wrong signature, a short block, an unknown profile or bytes left
// over. code is assigned at the very end, so a failed read leaves it unchanged.
bool DeserializeShaderCode(const void* data, std::size_t size, ShaderCode& code)
{
    if (!data || size < 4 || std::memcmp(data, kMagic, 4) != 0) return false;
    Reader reader(static_cast<const unsigned char*>(data) + 4, size - 4);
    ShaderCode read;
    std::uint32_t count;
    // The parsed profile is not stored in the block; it is rebuilt from its name.
    if (!reader.Text(read.profileName) || !reader.Text(read.entryPoint) || !reader.Text(read.sourceName)
        || !reader.U32(count) || !ParseShaderProfile(read.profileName, read.profile))
        return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        SignatureElement input;
        std::uint32_t type;
        if (!reader.Text(input.semanticName) || !reader.U32(input.semanticIndex) || !reader.U32(input.components)
            || !reader.U32(type))
            return false;
        input.componentType = static_cast<BaseType>(type);
        read.inputs.push_back(input);
    }
    for (unsigned& threads : read.threadGroup)
        if (!reader.U32(threads)) return false;
    if (!reader.AtEnd()) return false;
    code = std::move(read);
    return true;
}

} // namespace HalvaneFX
