/*
 * Compiles an effect's own two shaders and the two user function shaders from one description,
 * then hands them to a container that links them. Compile assembles each shader from a header, the
 * user text and the file's source; BuildEffectProgram goes on only if all four handles are
 * nonzero. The caller owns the returned container.
 */
#include "EffectProgramOpenGL.h"

#include "GLEntryPoints.h"
#include "OpenGLUtils.h"
#include "ShaderSourceOpenGL.h"

#include <Marova/Configuration.h>
#include <Marova/Environment.h>

#include "base/LogMessage.h"
#include "base/ShaderFileNames.h"

namespace Marova {

namespace {

// 0 when the file or the common file cannot be read.
GLuint Compile(const Environment* environment, const EffectProgramDescription& description, const char* fileName,
               bool vertex, bool userFunctions)
{
    ResourceLoader* loader = environment->GetResourceLoader();
    std::string source;
    std::string common;
    // The common file is required even for user function shaders that end up without it, so its
    // absence fails all four compilations.
    if (!LoadShaderSource(loader, fileName, &source) || !LoadShaderSource(loader, description.commonFile, &common))
        return 0;
    bool commonInUserShaders = false;
    Configuration::GetBool("gl-uniforms-available-in-usershaders", &commonInUserShaders);

    std::string header;
    OpenGLUtils::GetGLSLHeader(header, environment);
    header += description.defines;
    // The effect's own shaders always get the common text; the user function shaders get it only
    // when the setting is on.
    if (!userFunctions || commonInUserShaders) header += common;
    const MarovaString user = OpenGLUtils::GetUserShaderText(vertex, userFunctions, environment);
    const std::string label = std::string("GLSL error detected in: ") + fileName;
    return OpenGLUtils::CompileShader(vertex, header.c_str(), user.c_str(), source.c_str(), label.c_str());
}

} // namespace

ShaderContainerGL* BuildEffectProgram(const Environment* environment, const EffectProgramDescription& description)
{
    if (!environment) return nullptr;
    // All four are attempted before the check, so one failure does not stop the others from
    // compiling.
    GLuint shaders[4] = {
        Compile(environment, description, description.vertexFile.c_str(), true, false),
        Compile(environment, description, description.fragmentFile.c_str(), false, false),
        Compile(environment, description, GetUserShaderFileName(), false, true),
        Compile(environment, description, GetUserVertexShaderFileName(), true, true),
    };
    if (!shaders[0] || !shaders[1] || !shaders[2] || !shaders[3]) {
        LogMessage(description.failureMessage);
        // Handles that are 0 are skipped, and the entry point is tested because it can be null
        // when no GL functions were loaded.
        for (GLuint shader : shaders)
            if (shader && GLFunctions().glDeleteShader) GLFunctions().glDeleteShader(shader);
        return nullptr;
    }
    bool labels = false;
    Configuration::GetBool("enable-renderer-object-names", &labels);
    // Same order as the array: vertex, fragment, user fragment, user vertex.
    return new ShaderContainerGL(shaders[0], shaders[1], shaders[2], shaders[3], description.extraShaders, labels,
                                 description.labelPrefix, description.attributes);
}

} // namespace Marova
