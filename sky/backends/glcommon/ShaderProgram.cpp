/*
 * Compiles and links shader stages, then sets uniforms according to their declared types. Build
 * ends with ReadUniforms, which fills types_ by location and ties samplers to texture units. The
 * setters look a location up in types_ and choose the matching GL call, so locations missing from
 * the map are ignored. Uploads run through WithProgram, because glUniform acts on the current
 * program. The object owns its program and the shaders it compiled, but not the extra shaders
 * passed to Build.
 */
#include "ShaderProgram.h"

#include "ObjectLabel.h"
#include "VertexLayout.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace WelkaraGL {

namespace {

// Returns 0 on failure, which is never a valid shader name. The log is cut to the buffer's size.
GLuint Compile(GLenum kind, const std::string& source, const std::string& label)
{
    GLuint shader = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[4096] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        std::fprintf(stderr, "Welkara: %s shader of %s does not compile:\n%s\n",
                     kind == GL_VERTEX_SHADER ? "vertex" : "fragment", label.c_str(), log);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

bool IsSampler(GLenum type)
{
    switch (type) {
    case GL_SAMPLER_1D: case GL_SAMPLER_2D: case GL_SAMPLER_3D: case GL_SAMPLER_CUBE:
    case GL_SAMPLER_2D_SHADOW: case GL_SAMPLER_2D_RECT:
        return true;
    default:
        return false;
    }
}

} // namespace

ShaderProgram* ShaderProgram::Build(const std::string& label, const std::vector<Stage>& stages,
                                    const std::vector<unsigned>& extraShaders, bool labelObjects)
{
    auto* program = new ShaderProgram;
    for (const Stage& stage : stages) {
        GLuint shader = Compile(stage.kind, stage.source, label);
        if (!shader) {
            // The shaders compiled so far are already in shaders_, so the destructor frees them;
            // program_ is still 0 and is skipped.
            delete program;
            return nullptr;
        }
        program->shaders_.push_back(shader);
    }
    program->program_ = glCreateProgram();
    for (GLuint shader : program->shaders_) glAttachShader(program->program_, shader);
    for (unsigned shader : extraShaders) glAttachShader(program->program_, shader);
    // Attribute locations take effect at link time, so they must be bound before glLinkProgram.
    glBindAttribLocation(program->program_, kPositionAttribute, "wk_position");
    glBindAttribLocation(program->program_, kColorAttribute, "wk_color");
    glBindAttribLocation(program->program_, kTexCoordAttribute, "wk_texCoord");
    glLinkProgram(program->program_);
    // The extra shaders belong to the caller. Left attached, they would outlive the caller's own
    // glDeleteShader until this program went away. Detaching before the status check covers a
    // failed link too.
    for (unsigned shader : extraShaders) glDetachShader(program->program_, shader);
    GLint ok = GL_FALSE;
    glGetProgramiv(program->program_, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[4096] = {};
        glGetProgramInfoLog(program->program_, sizeof log, nullptr, log);
        std::fprintf(stderr, "Welkara: %s does not link:\n%s\n", label.c_str(), log);
        delete program;
        return nullptr;
    }
    if (labelObjects) LabelObject(GL_PROGRAM, program->program_, label.c_str());
    // Locations exist only after a successful link.
    program->ReadUniforms();
    return program;
}

ShaderProgram::~ShaderProgram()
{
    if (program_) glDeleteProgram(program_);
    for (GLuint shader : shaders_) glDeleteShader(shader);
}

void ShaderProgram::ReadUniforms()
{
    GLint count = 0;
    glGetProgramiv(program_, GL_ACTIVE_UNIFORMS, &count);
    std::vector<std::pair<int, int>> samplerUnits;
    for (GLint i = 0; i < count; ++i) {
        char name[256] = {};
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(program_, static_cast<GLuint>(i), sizeof name, nullptr, &size, &type, name);
        const GLint location = glGetUniformLocation(program_, name);
        // Active uniforms without a location, such as GLSL built-ins, cannot be set through
        // glUniform and stay out of types_.
        if (location < 0) continue;
        types_[location] = type;
        // A sampler whose name ends in a number reads that texture unit
        // (wk_texture0, wk_volume1, ...); others read unit 0.
        if (IsSampler(type)) {
            std::string n(name);
            // Walks back over the trailing digits: in "wk_volume12" the index goes from 11 to 9,
            // and "12" gives unit 12.
            std::size_t digits = n.size();
            while (digits > 0 && std::isdigit(static_cast<unsigned char>(n[digits - 1]))) --digits;
            const int unit = digits < n.size() ? std::atoi(n.c_str() + digits) : 0;
            samplerUnits.emplace_back(location, unit);
        }
    }
    if (!samplerUnits.empty()) {
        WithProgram([&] {
            for (const auto& s : samplerUnits) glUniform1i(s.first, s.second);
        });
    }
}

// The previous program is read from GL itself, so a program bound by the host comes back too. If
// this one is already current, both glUseProgram calls are skipped. The template is defined here,
// so it can be used in this source file only.
template <typename Upload>
void ShaderProgram::WithProgram(Upload upload) const
{
    GLint previous = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &previous);
    if (static_cast<GLuint>(previous) != program_) glUseProgram(program_);
    upload();
    if (static_cast<GLuint>(previous) != program_) glUseProgram(static_cast<GLuint>(previous));
}

int ShaderProgram::Location(const char* name) const
{
    return name ? glGetUniformLocation(program_, name) : -1;
}

// The result tells whether the name has a location, not whether a value was sent: a null v still
// gives true.
bool ShaderProgram::SetVector4(const char* name, const float* v) const
{
    const int location = Location(name);
    if (location < 0) return false;
    SetVector4(location, v);
    return true;
}

bool ShaderProgram::SetMatrix4(const char* name, const float* m) const
{
    const int location = Location(name);
    if (location < 0) return false;
    SetMatrix4(location, m);
    return true;
}

bool ShaderProgram::SetInt(const char* name, int value) const
{
    const int location = Location(name);
    return location >= 0 && SetInt(location, value);
}

void ShaderProgram::SetVector4(int location, const float* v) const
{
    auto found = types_.find(location);
    if (!v || found == types_.end()) return;
    const GLenum type = found->second;
    WithProgram([&] {
        // GL rejects an upload whose size does not match the declaration, so surplus components
        // are dropped: {1, 2, 3, 4} sent to a vec2 arrives as (1, 2). For an int the first
        // component is truncated, 2.9 to 2. Other types, samplers among them, are left unchanged.
        switch (type) {
        case GL_FLOAT: glUniform1f(location, v[0]); break;
        case GL_FLOAT_VEC2: glUniform2f(location, v[0], v[1]); break;
        case GL_FLOAT_VEC3: glUniform3f(location, v[0], v[1], v[2]); break;
        case GL_FLOAT_VEC4: glUniform4f(location, v[0], v[1], v[2], v[3]); break;
        case GL_INT: case GL_BOOL: glUniform1i(location, static_cast<GLint>(v[0])); break;
        default: break;
        }
    });
}

void ShaderProgram::SetMatrix4(int location, const float* m) const
{
    auto found = types_.find(location);
    if (!m || found == types_.end()) return;
    const GLenum type = found->second;
    WithProgram([&] {
        if (type == GL_FLOAT_MAT4) {
            // Row-major from the library: OpenGL transposes on upload.
            glUniformMatrix4fv(location, 1, GL_TRUE, m);
        } else if (type == GL_FLOAT_MAT3) {
            // Takes the upper left 3x3 of the row-major 4x4, skipping the fourth column (3, 7, 11)
            // and the last row (12 to 15).
            const float upper[9] = {m[0], m[1], m[2], m[4], m[5], m[6], m[8], m[9], m[10]};
            glUniformMatrix3fv(location, 1, GL_TRUE, upper);
        }
    });
}

// Samplers are in types_ as well, so this can move one to another texture unit after ReadUniforms
// has set it.
bool ShaderProgram::SetInt(int location, int value) const
{
    auto found = types_.find(location);
    if (found == types_.end()) return false;
    const GLenum type = found->second;
    WithProgram([&] {
        if (type == GL_FLOAT) glUniform1f(location, static_cast<GLfloat>(value));
        else glUniform1i(location, value);
    });
    return true;
}

} // namespace WelkaraGL
