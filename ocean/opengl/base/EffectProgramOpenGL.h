#pragma once
// Builds the one-program effects of the ocean (particles, decals, god rays):
// the effect's vertex and fragment files and the user fragment and vertex
// functions, each compiled under the GLSL header, the effect's defines and
// the effect's common file, then linked into one program.
#include "ShaderContainerOpenGL.h"

#include <Marova/MarovaAllocator.h>
#include <Marova/UserShaderList.h>

#include <string>

namespace Marova {

class Environment;

struct EffectProgramDescription {
    MarovaString vertexFile;
    MarovaString fragmentFile;
    const char* commonFile = "";
    std::string defines;              // "#define ..." lines after the header
    const char* failureMessage = "";  // logged when a shader is missing or cannot be made
    const char* labelPrefix = "";
    UserShaderList extraShaders;      // the host's, linked in too
    AttributeBindingList attributes;  // bound before linking
};

// The effect's shader container, or null (the failure message logged, the
// compiled shaders deleted) when one of the four shaders cannot be made. A
// container whose link failed has program 0.
ShaderContainerGL* BuildEffectProgram(const Environment* environment, const EffectProgramDescription& description);

} // namespace Marova
