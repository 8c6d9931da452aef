/*
 * Carries out the library's render state calls. Blending, culling, depth and viewport go straight
 * to GL, while fog, lighting, colour, texture enables and matrices are first stored in ctx.fixed
 * and then applied by the profile. The store must come first, because the profile is handed only
 * the context. ctx.reverseZ ties depth clearing to the depth comparison. PushAllState and
 * PopAllState save and restore both kinds of state as a stack.
 */
#include "StateCommands.h"

#include "Backend.h"
#include "BlendCodes.h"
#include "RenderTargetGL.h"

#include <cmath>
#include <cstring>

namespace WelkaraGL {

namespace {

Profile& TheProfile()
{
    return Backend::Instance().GetProfile();
}

} // namespace

StateCommands& StateCommands::Instance()
{
    static StateCommands commands;
    return commands;
}

// Clears colour and depth, leaving the clear colour and depth mask as they were. Depth goes
// through ClearDepth so that its value follows ctx.reverseZ.
void StateCommands::ClearScreen(StreamContext& ctx, const float* rgba)
{
    if (!rgba) return;
    GLfloat oldColor[4];
    GLboolean oldMask;
    glGetFloatv(GL_COLOR_CLEAR_VALUE, oldColor);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &oldMask);
    glClearColor(rgba[0], rgba[1], rgba[2], rgba[3]);
    glDepthMask(GL_TRUE);
    ClearDepth(ctx, 0.0);
    glClear(GL_COLOR_BUFFER_BIT);
    glDepthMask(oldMask);
    glClearColor(oldColor[0], oldColor[1], oldColor[2], oldColor[3]);
}

// The caller's depth value is ignored; the far value is used instead. Reversed depth compares with
// GL_GEQUAL, so the buffer must start at 0 for a fragment at 0.3 to pass; otherwise it starts at 1
// for GL_LEQUAL.
void StateCommands::ClearDepth(StreamContext& ctx, double)
{
    GLfloat oldDepth;
    GLboolean oldMask;
    glGetFloatv(GL_DEPTH_CLEAR_VALUE, &oldDepth);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &oldMask);
    glClearDepth(ctx.reverseZ ? 0.0 : 1.0);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glDepthMask(oldMask);
    glClearDepth(oldDepth);
}

void StateCommands::SetReverseZ(StreamContext& ctx, bool reverse)
{
    // Later clears and depth state calls read this flag. Depth already in the buffer is not
    // converted and stays as written until the next clear.
    ctx.reverseZ = reverse;
    glDepthFunc(reverse ? GL_GEQUAL : GL_LEQUAL);
}

bool StateCommands::EnableBlending(StreamContext& ctx, int source, int destination)
{
    GLenum s, d;
    // Both codes are translated before any GL call, so an unknown one returns false with blending
    // unchanged.
    if (!BlendFactorOf(source, &s) || !BlendFactorOf(destination, &d)) return false;
    glEnable(GL_BLEND);
    // A current render target receives the factors in place of the global glBlendFunc.
    if (ctx.renderTarget)
        ctx.renderTarget->Blend(s, d);
    else
        glBlendFunc(s, d);
    return true;
}

void StateCommands::DisableBlending(StreamContext&)
{
    glDisable(GL_BLEND);
}

bool StateCommands::EnableBackfaceCulling(StreamContext&, bool enable)
{
    if (enable) {
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
    } else {
        glDisable(GL_CULL_FACE);
    }
    return true;
}

void StateCommands::BackfaceCullClockwise(StreamContext&, bool clockwise)
{
    // Culling clockwise faces means counter-clockwise ones face the viewer.
    glFrontFace(clockwise ? GL_CCW : GL_CW);
}

// The comparison is set again on enabling, so it matches ctx.reverseZ even if the host changed it.
// With the test disabled GL writes no depth either, whatever EnableDepthWrites has set.
bool StateCommands::EnableDepthReads(StreamContext& ctx, bool enable)
{
    if (enable) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(ctx.reverseZ ? GL_GEQUAL : GL_LEQUAL);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    return true;
}

bool StateCommands::EnableDepthWrites(StreamContext&, bool enable)
{
    glDepthMask(enable ? GL_TRUE : GL_FALSE);
    return true;
}

void StateCommands::SetViewport(StreamContext&, int x, int y, int width, int height)
{
    glViewport(x, y, width, height);
}

// Each output pointer may be null and is then skipped.
void StateCommands::GetViewport(int* x, int* y, int* width, int* height)
{
    GLint v[4] = {};
    glGetIntegerv(GL_VIEWPORT, v);
    if (x) *x = v[0];
    if (y) *y = v[1];
    if (width) *width = v[2];
    if (height) *height = v[3];
}

void StateCommands::SetDepthRange(StreamContext&, float zNear, float zFar)
{
    glDepthRange(zNear, zFar);
}

void StateCommands::GetDepthRange(float* zNear, float* zFar)
{
    GLfloat range[2] = {0, 1};
    glGetFloatv(GL_DEPTH_RANGE, range);
    if (zNear) *zNear = range[0];
    if (zFar) *zFar = range[1];
}

// GL state is captured before PushExtra runs, so whatever the profile does there is not part of
// the snapshot.
void StateCommands::PushAllState(StreamContext& ctx)
{
    StreamContext::SavedState saved;
    saved.gl.Capture(TheProfile().IsCore());
    saved.fixed = ctx.fixed;
    TheProfile().PushExtra(ctx);
    ctx.stack.push_back(saved);
}

void StateCommands::PopAllState(StreamContext& ctx)
{
    if (ctx.stack.empty()) return;
    // Copied, not referenced, since pop_back destroys the entry. Undoing then runs in the reverse
    // order of the push: the profile's extra state first, the GL snapshot last. An unmatched pop
    // does nothing.
    const StreamContext::SavedState saved = ctx.stack.back();
    ctx.stack.pop_back();
    TheProfile().PopExtra(ctx);
    ctx.fixed = saved.fixed;
    saved.gl.Restore();
    // The host's vertex array and buffers are bound again.
    ctx.vertexBufferSet = false;
    // The pointer is only forgotten here, not freed.
    ctx.vertexBuffer = nullptr;
}

bool StateCommands::SetDefaultState(StreamContext& ctx)
{
    glDisable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ZERO);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(ctx.reverseZ ? GL_GEQUAL : GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glDisable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    glUseProgram(0);
    // Counts down so that unit 0 is the active one when the loop ends.
    for (int unit = StateSnapshot::kUnits - 1; unit >= 0; --unit) {
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, 0);
        glBindTexture(GL_TEXTURE_3D, 0);
        TheProfile().TextureUnitChanged(ctx, unit, GL_TEXTURE_2D, false);
        TheProfile().TextureUnitChanged(ctx, unit, GL_TEXTURE_3D, false);
    }
    // The modelview and projection matrices survive the reset; the rest of the fixed state,
    // texture matrix included, returns to its initial values. The Apply calls must follow the
    // assignment, or they would send the old values.
    FixedFunctionState defaults;
    std::memcpy(defaults.modelview, ctx.fixed.modelview, sizeof defaults.modelview);
    std::memcpy(defaults.projection, ctx.fixed.projection, sizeof defaults.projection);
    ctx.fixed = defaults;
    TheProfile().ApplyFog(ctx);
    TheProfile().ApplyLighting(ctx);
    TheProfile().ApplyTextureEnables(ctx);
    TheProfile().ApplyColor(ctx);
    TheProfile().ApplyMatrices(ctx);
    return true;
}

bool StateCommands::EnableFog(StreamContext& ctx, bool enable)
{
    ctx.fixed.fogEnabled = enable;
    TheProfile().ApplyFog(ctx);
    return true;
}

bool StateCommands::ConfigureFog(StreamContext& ctx, double density, double start, double end, const float* rgba)
{
    ctx.fixed.fogDensity = density;
    ctx.fixed.fogStart = start;
    ctx.fixed.fogEnd = end;
    // Without a colour the previous fog colour stays. The settings are stored even while fog is
    // disabled, ready for EnableFog.
    if (rgba) std::memcpy(ctx.fixed.fogColor, rgba, sizeof ctx.fixed.fogColor);
    TheProfile().ApplyFog(ctx);
    return true;
}

void StateCommands::EnableLighting(StreamContext& ctx, bool enable)
{
    ctx.fixed.lighting = enable;
    TheProfile().ApplyLighting(ctx);
}

void StateCommands::EnableTexture2D(StreamContext& ctx, bool enable)
{
    ctx.fixed.texture2D = enable;
    TheProfile().ApplyTextureEnables(ctx);
}

void StateCommands::EnableTexture3D(StreamContext& ctx, bool enable)
{
    ctx.fixed.texture3D = enable;
    TheProfile().ApplyTextureEnables(ctx);
}

void StateCommands::SetCurrentColor(StreamContext& ctx, const float* rgba)
{
    if (!rgba) return;
    std::memcpy(ctx.fixed.color, rgba, sizeof ctx.fixed.color);
    TheProfile().ApplyColor(ctx);
}

// m must hold a full matrix; a null one returns false and changes nothing.
bool StateCommands::SetModelviewMatrix(StreamContext& ctx, const double* m)
{
    if (!m) return false;
    std::memcpy(ctx.fixed.modelview, m, sizeof ctx.fixed.modelview);
    TheProfile().ApplyMatrices(ctx);
    return true;
}

void StateCommands::SetProjectionMatrix(StreamContext& ctx, const double* m)
{
    if (!m) return;
    std::memcpy(ctx.fixed.projection, m, sizeof ctx.fixed.projection);
    TheProfile().ApplyMatrices(ctx);
}

bool StateCommands::SetTextureMatrix(StreamContext& ctx, const double* m)
{
    if (!m) return false;
    std::memcpy(ctx.fixed.texture, m, sizeof ctx.fixed.texture);
    TheProfile().ApplyMatrices(ctx);
    // A shader program does not see the profile's matrix through this uniform, so the bound
    // program is given its own copy.
    ApplyTextureMatrixToProgram(ctx);
    return true;
}

// Reaches only the program current at this moment; one bound later needs another call. No program,
// or one without the uniform, is not an error.
void StateCommands::ApplyTextureMatrixToProgram(const StreamContext& ctx)
{
    GLint program = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    if (program == 0) return;
    const GLint location = glGetUniformLocation(static_cast<GLuint>(program), "wk_textureMatrix");
    if (location < 0) return;
    float columnMajor[16];
    // Stored row-major in double and sent column-major in float, so element 3 (row 0, column 3)
    // moves to index 12 and GL need not transpose.
    TransposeInto(ctx.fixed.texture, columnMajor);
    glUniformMatrix4fv(location, 1, GL_FALSE, columnMajor);
}

// Asks the profile, whereas GetTextureMatrix returns the copy kept in ctx.fixed.
void StateCommands::GetModelviewMatrix(StreamContext& ctx, double* m)
{
    if (m) TheProfile().ReadModelview(ctx, m);
}

void StateCommands::GetTextureMatrix(StreamContext& ctx, double* m)
{
    if (m) std::memcpy(m, ctx.fixed.texture, sizeof ctx.fixed.texture);
}

// The vertical angle in radians: p[5] = 1 gives 2 * atan(1), about 1.571 or 90 degrees. fabs keeps
// the angle positive for a vertically flipped projection, and a zero entry gives 0 instead of a
// division by zero.
void StateCommands::GetFOV(StreamContext& ctx, double* fieldOfView)
{
    if (!fieldOfView) return;
    double p[16];
    TheProfile().ReadProjection(ctx, p);
    // Row 1, column 1 of a perspective projection is cot(fov / 2).
    *fieldOfView = p[5] != 0.0 ? 2.0 * std::atan(1.0 / std::fabs(p[5])) : 0.0;
}

} // namespace WelkaraGL
