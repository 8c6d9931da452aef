/*
 * Draws with the library's fixed-function values in a context that has no such state. The values
 * wait in the stream record until BeginDraw, which binds a program built from them if none is
 * bound, and EndDraw unbinds it again, so the two must enclose each draw. Quads become triangle
 * fans, and luminance textures become red or red-green ones with a swizzle.
 */
#include "CoreProfile.h"

#include "FixedFunctionProgram.h"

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

// Whether unit 0 has a 2D texture bound now: the host may have bound or
// taken one since the library last did.
bool Texture2DBoundOnUnit0()
{
    GLint active = GL_TEXTURE0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    // The binding query answers for the active unit only, so unit 0 is made active for it and the
    // host's unit restored.
    if (active != GL_TEXTURE0) glActiveTexture(GL_TEXTURE0);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    if (active != GL_TEXTURE0) glActiveTexture(static_cast<GLenum>(active));
    return bound != 0;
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
    // Only recorded: a core context has no switch for texture targets, and glEnable on one would
    // raise an error.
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
    // A program that is already bound does the drawing, and EndDraw then leaves it bound.
    if (program != 0) return;
    if (!ctx.fixedFunctionProgram) {
        // Built on the first draw that needs it and owned by the stream record until
        // ReleaseStreamObjects. If building fails, the pointer stays null and the next such draw
        // tries again.
        ctx.fixedFunctionProgram = FixedFunctionProgram::Build().release();
        if (!ctx.fixedFunctionProgram) return;
    }
    const FixedFunctionState& f = ctx.fixed;
    ctx.fixedFunctionProgram->Use(f, shaderLayout, f.texture2D && Texture2DBoundOnUnit0());
    ctx.fixedFunctionBound = true;
}

void CoreProfile::EndDraw(StreamContext& ctx)
{
    // Zero is what BeginDraw found, so this restores the earlier state.
    if (ctx.fixedFunctionBound) glUseProgram(0);
    ctx.fixedFunctionBound = false;
}

bool CoreProfile::DrawQuads(int vertexCount, int startVertex)
{
    // Kept between calls, as quads are drawn every frame; one pair per thread,
    // since streams may draw from threads of their own.
    thread_local std::vector<GLint> firsts;
    thread_local std::vector<GLsizei> counts;
    const int quads = vertexCount / 4;
    const std::size_t n = static_cast<std::size_t>(quads);
    if (firsts.size() < n) firsts.resize(n);
    // Both vectors only grow, and each count is 4, so just the new elements need filling. With 10
    // vertices from 8 on, two fans start at 8 and 12 and the last two vertices are dropped.
    if (counts.size() < n) counts.resize(n, 4);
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
    // Red feeds the three colour channels and green the alpha: stored bytes 200 and 128 read as
    // (200, 200, 200, 128). The one-channel formats below take an alpha of one instead.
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
    // Cleared so that a second release does nothing and a later BeginDraw builds the program anew.
    ctx.fixedFunctionProgram = nullptr;
}

} // namespace WelkaraGL
