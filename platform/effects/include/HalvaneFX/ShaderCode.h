#pragma once
// What this compiler produces for one shader in place of machine code: its
// stage and profile, its entry point, the inputs the input assembler must
// feed a vertex shader (its input signature) and a compute shader's thread
// group size. Serialised, it is the "bytecode" the devices create shaders
// and input layouts from.
#include <HalvaneFX/EffectSyntax.h>
#include <HalvaneFX/ShaderProfile.h>

#include <string>
#include <vector>

namespace HalvaneFX {

struct SignatureElement {
    std::string semanticName;  // upper case, without the index: "TEXCOORD"
    unsigned semanticIndex = 0;
    unsigned components = 0;
    BaseType componentType = BaseType::Float;
};

struct ShaderCode {
    ShaderProfile profile;
    std::string profileName;
    std::string entryPoint;
    std::string sourceName;
    std::vector<SignatureElement> inputs;
    unsigned threadGroup[3] = {0, 0, 0};
};

// Splits "TEXCOORD3" into ("TEXCOORD", 3), upper-casing the name.
void SplitSemantic(const std::string& semantic, std::string& name, unsigned& index);

// Checks function as an entry point of the profile's stage and describes it.
// Throws CompileError (a vertex-shader input without a semantic, a compute
// shader without [numthreads], ...).
ShaderCode DescribeShader(const EffectSyntax& syntax, const FunctionDecl& function, const std::string& profileName);

std::vector<unsigned char> SerializeShaderCode(const ShaderCode& code);
// False when data is not serialised shader code.
bool DeserializeShaderCode(const void* data, std::size_t size, ShaderCode& code);

} // namespace HalvaneFX
