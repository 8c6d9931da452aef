#include "CoreProfile.h"

#include "../glcommon/ShaderProgram.h"

#include <cstring>
#include <vector>

namespace WelkaraGL {

namespace {

const char* const kPrelude =
    "#define WK_GL32 1\n"
    "#define WK_ATTRIBUTE in\n"
    "#define WK_TEXTURE2D texture\n"
    "#define WK_TEXTURE3D texture\n"
    "#define WK_TEXTURECUBE texture\n";

const char* const kFixedFunctionVertex =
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

const char* const kFixedFunctionFragment =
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
    glUniformMatrix4fv(location, 1, GL_FALSE, columnMajor);
}

} // namespace

std::string CoreProfile::ShaderPrelude(bool fragment) const
{
    std::string prelude = "#version 150 core\n";
    prelude += fragment ? "#define WK_FRAGMENT 1\n" : "#define WK_VERTEX 1\n";
    prelude += kPrelude;
    prelude += fragment ? "#define WK_VARYING_IN in\n"
                          "out vec4 wk_fragColor;\n"
                          "#define WK_FRAG_COLOR wk_fragColor\n"
                        : "#define WK_VARYING_OUT out\n";
    return prelude;
}

void CoreProfile::TextureUnitChanged(StreamContext& ctx, int unit, GLenum target, bool enabled)
{
    if (unit == 0 && target == GL_TEXTURE_2D) ctx.fixed.texture2D = enabled;
    if (unit == 0 && target == GL_TEXTURE_3D) ctx.fixed.texture3D = enabled;
}

void CoreProfile::ReadModelview(const StreamContext& ctx, double* rowMajor) const
{
    std::memcpy(rowMajor, ctx.fixed.modelview, sizeof ctx.fixed.modelview);
}

void CoreProfile::ReadProjection(const StreamContext& ctx, double* rowMajor) const
{
    std::memcpy(rowMajor, ctx.fixed.projection, sizeof ctx.fixed.projection);
}

void CoreProfile::BeginDraw(StreamContext& ctx, bool shaderLayout)
{
    ctx.fixedFunctionBound = false;
    GLint program = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    if (program != 0) return;
    if (!ctx.fixedFunctionProgram) {
        ctx.fixedFunctionProgram = ShaderProgram::Build(
            "fixed-function stand-in",
            {{GL_VERTEX_SHADER, kFixedFunctionVertex}, {GL_FRAGMENT_SHADER, kFixedFunctionFragment}}, {}, false);
        if (!ctx.fixedFunctionProgram) return;
    }
    const GLuint p = ctx.fixedFunctionProgram->Program();
    glUseProgram(p);
    ctx.fixedFunctionBound = true;
    const FixedFunctionState& f = ctx.fixed;
    UploadMatrix(glGetUniformLocation(p, "wk_modelView"), f.modelview);
    UploadMatrix(glGetUniformLocation(p, "wk_projection"), f.projection);
    UploadMatrix(glGetUniformLocation(p, "wk_textureMatrix"), f.texture);
    glUniform4fv(glGetUniformLocation(p, "wk_currentColor"), 1, f.color);
    glUniform1f(glGetUniformLocation(p, "wk_useVertexColor"), shaderLayout ? 1.0f : 0.0f);
    GLint bound = 0, active = GL_TEXTURE0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glActiveTexture(static_cast<GLenum>(active));
    glUniform1f(glGetUniformLocation(p, "wk_textured"), f.texture2D && bound != 0 ? 1.0f : 0.0f);
    glUniform4f(glGetUniformLocation(p, "wk_fog"), static_cast<float>(f.fogDensity), static_cast<float>(f.fogStart),
                static_cast<float>(f.fogEnd), f.fogEnabled ? 1.0f : 0.0f);
    glUniform4fv(glGetUniformLocation(p, "wk_fogColor"), 1, f.fogColor);
}

void CoreProfile::EndDraw(StreamContext& ctx)
{
    if (ctx.fixedFunctionBound) glUseProgram(0);
    ctx.fixedFunctionBound = false;
}

bool CoreProfile::DrawQuads(int vertexCount, int startVertex)
{
    const int quads = vertexCount / 4;
    std::vector<GLint> firsts(static_cast<std::size_t>(quads));
    std::vector<GLsizei> counts(static_cast<std::size_t>(quads), 4);
    for (int q = 0; q < quads; ++q) firsts[static_cast<std::size_t>(q)] = startVertex + 4 * q;
    glMultiDrawArrays(GL_TRIANGLE_FAN, firsts.data(), counts.data(), quads);
    return true;
}

void CoreProfile::EnablePointSprites(bool enable)
{
    if (enable) glEnable(GL_PROGRAM_POINT_SIZE);
    else glDisable(GL_PROGRAM_POINT_SIZE);
}

ChannelFormat CoreProfile::LuminanceAlphaBytes() const
{
    return {GL_RG8, GL_RG, GL_UNSIGNED_BYTE, true, {GL_RED, GL_RED, GL_RED, GL_GREEN}};
}

ChannelFormat CoreProfile::LuminanceBytes() const
{
    return {GL_R8, GL_RED, GL_UNSIGNED_BYTE, true, {GL_RED, GL_RED, GL_RED, GL_ONE}};
}

ChannelFormat CoreProfile::LuminanceFloats() const
{
    return {GL_R32F, GL_RED, GL_FLOAT, true, {GL_RED, GL_RED, GL_RED, GL_ONE}};
}

void CoreProfile::ReleaseStreamObjects(StreamContext& ctx)
{
    delete ctx.fixedFunctionProgram;
    ctx.fixedFunctionProgram = nullptr;
}

} // namespace WelkaraGL
