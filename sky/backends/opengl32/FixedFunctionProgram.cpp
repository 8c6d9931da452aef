/*
 * Draws in place of the fixed-function pipeline: the vertex stage transforms and picks a colour,
 * the fragment stage applies texture and fog. Build compiles the two sources and hands out an
 * object only on success, so the constructor can read the uniform locations straight away. Use
 * then binds the program and uploads the matrices, colours, fog and switches at each call, so none
 * of them lingers from an earlier draw. These steps need a current GL context.
 */
#include "FixedFunctionProgram.h"

#include "../glcommon/ShaderProgram.h"

#include <utility>

namespace WelkaraGL {

namespace {

// The position's w is dropped for 1. Fog distance is the straight line from the eye rather than
// depth, so turning the view does not change it.
const char* const kVertex =
    "#version 150 core\n"
    "in vec4 wk_position;\n"
    "in vec4 wk_color;\n"
    "in vec4 wk_texCoord;\n"
    "uniform mat4 wk_modelView;\n"
    "uniform mat4 wk_projection;\n"
    "uniform mat4 wk_textureMatrix;\n"
    "uniform vec4 wk_currentColor;\n"
    "uniform float wk_useVertexColor;\n"
    "out vec4 colour;\n"
    "out vec2 texCoord;\n"
    "out float eyeDistance;\n"
    "void main()\n"
    "{\n"
    "    vec4 eye = wk_modelView * vec4(wk_position.xyz, 1.0);\n"
    "    gl_Position = wk_projection * eye;\n"
    "    colour = wk_useVertexColor > 0.5 ? wk_color : wk_currentColor;\n"
    "    texCoord = (wk_textureMatrix * vec4(wk_texCoord.xy, 0.0, 1.0)).xy;\n"
    "    eyeDistance = length(eye.xyz);\n"
    "}\n";

// A density above 0 selects exponential fog; otherwise it is linear: start 10, end 110 and
// distance 60 give f = 50 / 100 = 0.5, an even mix. The max keeps the divisor above zero when
// start equals end. Alpha is left unfogged.
const char* const kFragment =
    "#version 150 core\n"
    "in vec4 colour;\n"
    "in vec2 texCoord;\n"
    "in float eyeDistance;\n"
    "uniform sampler2D wk_texture0;\n"
    "uniform float wk_textured;\n"
    "uniform vec4 wk_fog;\n"  // density, start, end, on
    "uniform vec4 wk_fogColor;\n"
    "out vec4 wk_fragColor;\n"
    "void main()\n"
    "{\n"
    "    vec4 c = colour;\n"
    "    if (wk_textured > 0.5) c *= texture(wk_texture0, texCoord);\n"
    "    if (wk_fog.w > 0.5) {\n"
    "        float f = wk_fog.x > 0.0 ? exp(-wk_fog.x * eyeDistance)\n"
    "                                 : clamp((wk_fog.z - eyeDistance) / max(wk_fog.z - wk_fog.y, 1e-6), 0.0, 1.0);\n"
    "        c.rgb = mix(wk_fogColor.rgb, c.rgb, f);\n"
    "    }\n"
    "    wk_fragColor = c;\n"
    "}\n";

void UploadMatrix(GLint location, const double* rowMajor)
{
    float columnMajor[16];
    TransposeInto(rowMajor, columnMajor);
    // GL_FALSE because the array is already column by column; GL must not transpose it again.
    glUniformMatrix4fv(location, 1, GL_FALSE, columnMajor);
}

} // namespace

std::unique_ptr<FixedFunctionProgram> FixedFunctionProgram::Build()
{
    std::unique_ptr<ShaderProgram> program(ShaderProgram::Build(
        "fixed-function stand-in", {{GL_VERTEX_SHADER, kVertex}, {GL_FRAGMENT_SHADER, kFragment}}, {}, false));
    if (!program) return nullptr;
    // make_unique cannot reach the private constructor.
    return std::unique_ptr<FixedFunctionProgram>(new FixedFunctionProgram(std::move(program)));
}

FixedFunctionProgram::FixedFunctionProgram(std::unique_ptr<ShaderProgram> program)
    : program_(std::move(program))
{
    const GLuint p = program_->Program();
    modelView_ = glGetUniformLocation(p, "wk_modelView");
    projection_ = glGetUniformLocation(p, "wk_projection");
    textureMatrix_ = glGetUniformLocation(p, "wk_textureMatrix");
    currentColor_ = glGetUniformLocation(p, "wk_currentColor");
    useVertexColor_ = glGetUniformLocation(p, "wk_useVertexColor");
    textured_ = glGetUniformLocation(p, "wk_textured");
    fog_ = glGetUniformLocation(p, "wk_fog");
    fogColor_ = glGetUniformLocation(p, "wk_fogColor");
}

FixedFunctionProgram::~FixedFunctionProgram() = default;

void FixedFunctionProgram::Use(const FixedFunctionState& f, bool vertexColour, bool textured) const
{
    // Binding comes first: glUniform calls write to the program in use.
    glUseProgram(program_->Program());
    UploadMatrix(modelView_, f.modelview);
    UploadMatrix(projection_, f.projection);
    UploadMatrix(textureMatrix_, f.texture);
    glUniform4fv(currentColor_, 1, f.color);
    glUniform1f(useVertexColor_, vertexColour ? 1.0f : 0.0f);
    glUniform1f(textured_, textured ? 1.0f : 0.0f);
    glUniform4f(fog_, static_cast<float>(f.fogDensity), static_cast<float>(f.fogStart), static_cast<float>(f.fogEnd),
                f.fogEnabled ? 1.0f : 0.0f);
    glUniform4fv(fogColor_, 1, f.fogColor);
}

} // namespace WelkaraGL
