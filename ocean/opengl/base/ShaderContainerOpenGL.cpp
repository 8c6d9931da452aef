/*
 * Turns compiled shader objects into one or two linked programs and owns both the shaders and the
 * programs until destruction. The constructor stores the names, labels the shaders if asked, then
 * links the main and the patch program through the same helper, which yields 0 for a pair that is
 * incomplete or fails to link. The user shaders are attached to both programs, and this sharing
 * dictates the teardown order: the patch program goes first, while the main program still needs
 * those names.
 */
#include "ShaderContainerOpenGL.h"

#include "GLEntryPoints.h"
#include "OpenGLUtils.h"

#include "base/LogMessage.h"

#include <string>

namespace Marova {

namespace {

// The label is the prefix directly followed by the text, with no separator: "Ocean " and "program"
// give "Ocean program". A null prefix counts as empty, and nothing happens for name 0 or when the
// driver lacks glObjectLabel.
void Label(GLenum identifier, GLuint name, const char* prefix, const char* what)
{
    if (!name || !GLFunctions().glObjectLabel) return;
    const std::string label = std::string(prefix ? prefix : "") + what;
    // A length of -1 tells OpenGL that the label ends at its zero byte.
    GLFunctions().glObjectLabel(identifier, name, -1, label.c_str());
}

// Links vertex + fragment + user shaders + the extra ones. A failed link is
// reported with the program's log and the program deleted: drawing with it
// would silently leave the host's program bound.
GLuint Link(GLuint vertexShader, GLuint fragmentShader, GLuint userFragmentShader, GLuint userVertexShader,
            const UserShaderList& extraShaders, const AttributeBindingList& attributes)
{
    const GLEntryPoints& gl = GLFunctions();
    // This is also the normal way out for a container without a patch program, so it returns 0
    // without logging.
    if (!vertexShader || !fragmentShader) return 0;
    if (!gl.glCreateProgram || !gl.glAttachShader || !gl.glLinkProgram || !gl.glGetProgramiv) return 0;
    GLuint program = gl.glCreateProgram();
    if (!program) return 0;
    gl.glAttachShader(program, vertexShader);
    gl.glAttachShader(program, fragmentShader);
    if (userFragmentShader) gl.glAttachShader(program, userFragmentShader);
    if (userVertexShader) gl.glAttachShader(program, userVertexShader);
    for (GLuint shader : extraShaders)
        if (shader) gl.glAttachShader(program, shader);
    // Attribute locations take effect only at the next link, so they have to be set before
    // glLinkProgram.
    if (gl.glBindAttribLocation)
        for (const AttributeBinding& attribute : attributes)
            gl.glBindAttribLocation(program, attribute.index, attribute.name);
    gl.glLinkProgram(program);
    // Starting from GL_FALSE makes a query that writes nothing count as a failed link.
    GLint linked = GL_FALSE;
    gl.glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked) {
        LogMessage("Failed to link shader program for OpenGL.");
        // The info log belongs to the program object, so it has to be read before the program is
        // deleted.
        OpenGLUtils::LogInfoLog(program);
        OpenGLUtils::DeleteProgram(program);
    }
    return program;
}

void DeleteShader(GLuint& shader)
{
    if (shader && GLFunctions().glDeleteShader) GLFunctions().glDeleteShader(shader);
    shader = 0;
}

} // namespace

// Delegates with both patch shaders 0, so the second link gives up at once and GetPatchProgram()
// returns 0.
ShaderContainerGL::ShaderContainerGL(GLuint vertexShader, GLuint fragmentShader, GLuint userFragmentShader,
                                     GLuint userVertexShader, const UserShaderList& extraShaders, bool labels,
                                     const char* labelPrefix, const AttributeBindingList& attributes)
    : ShaderContainerGL(vertexShader, fragmentShader, 0, 0, userFragmentShader, userVertexShader, extraShaders,
                        labels, labelPrefix, attributes)
{
}

ShaderContainerGL::ShaderContainerGL(GLuint vertexShader, GLuint fragmentShader, GLuint patchVertexShader,
                                     GLuint patchFragmentShader, GLuint userFragmentShader, GLuint userVertexShader,
                                     const UserShaderList& extraShaders, bool labels, const char* labelPrefix,
                                     const AttributeBindingList& attributes)
    : vertexShader_(vertexShader),
      fragmentShader_(fragmentShader),
      patchVertexShader_(patchVertexShader),
      patchFragmentShader_(patchFragmentShader),
      userFragmentShader_(userFragmentShader),
      userVertexShader_(userVertexShader)
{
    if (labels) {
        Label(GL_SHADER, vertexShader_, labelPrefix, "Vertex Shader");
        Label(GL_SHADER, fragmentShader_, labelPrefix, "Fragment Shader");
        Label(GL_SHADER, patchVertexShader_, labelPrefix, "Vertex Shader for patch");
        Label(GL_SHADER, patchFragmentShader_, labelPrefix, "Fragment Shader for patch");
        Label(GL_SHADER, userVertexShader_, labelPrefix, "User Vertex Shader");
        Label(GL_SHADER, userFragmentShader_, labelPrefix, "User Fragment Shader");
    }
    // The extra shaders are only passed through to the links and not stored, which is why the
    // destructor cannot delete them.
    program_ = Link(vertexShader_, fragmentShader_, userFragmentShader_, userVertexShader_, extraShaders, attributes);
    patchProgram_ = Link(patchVertexShader_, patchFragmentShader_, userFragmentShader_, userVertexShader_,
                         extraShaders, attributes);
    if (labels) {
        Label(GL_PROGRAM, program_, labelPrefix, "program");
        Label(GL_PROGRAM, patchProgram_, labelPrefix, "program for patch");
    }
}

ShaderContainerGL::~ShaderContainerGL()
{
    // Deleting an attached shader only flags it; deleting the program frees
    // it. The user shaders serve both programs and are deleted once. Shaders
    // of a program that never linked are deleted all the same.
    OpenGLUtils::DetachAndDeleteShader(patchProgram_, patchVertexShader_);
    OpenGLUtils::DetachAndDeleteShader(patchProgram_, patchFragmentShader_);
    // DetachShader takes the name by reference, so it works on copies here; the members must keep
    // the user shader names for the main program's turn below.
    GLuint userFragment = userFragmentShader_;
    GLuint userVertex = userVertexShader_;
    OpenGLUtils::DetachShader(patchProgram_, userFragment);
    OpenGLUtils::DetachShader(patchProgram_, userVertex);
    OpenGLUtils::DeleteProgram(patchProgram_);

    OpenGLUtils::DetachAndDeleteShader(program_, vertexShader_);
    OpenGLUtils::DetachAndDeleteShader(program_, fragmentShader_);
    OpenGLUtils::DetachAndDeleteShader(program_, userFragmentShader_);
    OpenGLUtils::DetachAndDeleteShader(program_, userVertexShader_);
    OpenGLUtils::DeleteProgram(program_);

    // Deletes whichever shader names are still nonzero after the steps above; names of 0, such as
    // patch shaders that were not handed in, are skipped.
    DeleteShader(patchVertexShader_);
    DeleteShader(patchFragmentShader_);
    DeleteShader(vertexShader_);
    DeleteShader(fragmentShader_);
    DeleteShader(userFragmentShader_);
    DeleteShader(userVertexShader_);
}

} // namespace Marova
