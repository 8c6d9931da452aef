#pragma once
// Links one program (or a program and the patch program of host geometry)
// from compiled shader objects, and deletes the programs and the shaders
// again. A program whose link fails is deleted and left 0, so callers never
// draw with a half-built program.
#include "OpenGLHeaders.h"

#include <Marova/UserShaderList.h>

#include <vector>

namespace Marova {

// A vertex attribute given its location before the program links (GLSL 1.20
// has no layout qualifier for attributes).
struct AttributeBinding {
    const char* name;
    GLuint index;
};
using AttributeBindingList = std::vector<AttributeBinding>;

class ShaderContainerGL {
public:
    // One program. Shader names of 0 are left out; the program is linked only
    // with both a vertex and a fragment shader. Extra shaders (the host's) are
    // attached as well but stay the host's. With labels on, objects are named
    // labelPrefix + what they are. The attributes listed are bound to their
    // locations before linking.
    ShaderContainerGL(GLuint vertexShader, GLuint fragmentShader, GLuint userFragmentShader,
                      GLuint userVertexShader, const UserShaderList& extraShaders, bool labels,
                      const char* labelPrefix, const AttributeBindingList& attributes = AttributeBindingList());
    // The program and the patch program; the user shaders serve both.
    ShaderContainerGL(GLuint vertexShader, GLuint fragmentShader, GLuint patchVertexShader,
                      GLuint patchFragmentShader, GLuint userFragmentShader, GLuint userVertexShader,
                      const UserShaderList& extraShaders, bool labels, const char* labelPrefix,
                      const AttributeBindingList& attributes = AttributeBindingList());
    // Deletes the programs and every shader handed in (not the extra ones).
    ~ShaderContainerGL();

    ShaderContainerGL(const ShaderContainerGL&) = delete;
    ShaderContainerGL& operator=(const ShaderContainerGL&) = delete;

    GLuint GetProgram() const { return program_; }
    GLuint GetPatchProgram() const { return patchProgram_; }

private:
    GLuint vertexShader_ = 0;
    GLuint fragmentShader_ = 0;
    GLuint patchVertexShader_ = 0;
    GLuint patchFragmentShader_ = 0;
    GLuint userFragmentShader_ = 0;
    GLuint userVertexShader_ = 0;
    GLuint program_ = 0;
    GLuint patchProgram_ = 0;
};

} // namespace Marova
