/*
 * Carries the library's fixed-function values from the stream record into OpenGL's own
 * fixed-function state and reads the matrices back from there. The Apply methods overwrite that
 * state, so PushExtra and PopExtra must enclose them where the host's values are to survive. A
 * draw goes from EnableVertexLayout, which describes the bound vertex buffer, through BeginDraw to
 * the draw call. Methods that must change the matrix mode or the active texture unit put it back
 * before they return.
 */
#include "CompatibilityProfile.h"

namespace WelkaraGL {

namespace {

// Leaves the matrix mode on the given one; ApplyMatrices puts the earlier mode back once it has
// loaded all three. The record holds rows first and OpenGL columns first, hence the transposing
// load.
void LoadMatrix(GLenum mode, const double* rowMajor)
{
    glMatrixMode(mode);
    glLoadTransposeMatrixd(rowMajor);
}

void ReadMatrix(GLenum which, double* rowMajor)
{
    // OpenGL writes its columns-first matrix here, and the caller's array receives only the
    // transposed one.
    GLdouble columnMajor[16];
    glGetDoublev(which, columnMajor);
    TransposeInto(columnMajor, rowMajor);  // a transpose either way
}

} // namespace

bool CompatibilityProfile::Accepts(const Capabilities& caps) const
{
    // Framebuffer objects are part of OpenGL from 3.0 on; a 2.1 or later 2.x context passes only
    // with the extension that adds them.
    return caps.AtLeast(2, 1) && !caps.IsCoreProfile() &&
           (caps.AtLeast(3, 0) || caps.HasExtension("GL_ARB_framebuffer_object"));
}

std::string CompatibilityProfile::ShaderPrelude(bool fragment) const
{
    // The version directive must come before the defines and the shader's own text. GLSL 1.20 has
    // one keyword for varyings in both stages, so both varying macros are the same.
    std::string prelude = "#version 120\n";
    prelude += fragment ? "#define WK_FRAGMENT 1\n" : "#define WK_VERTEX 1\n";
    prelude +=
        "#define WK_ATTRIBUTE attribute\n"
        "#define WK_VARYING_OUT varying\n"
        "#define WK_VARYING_IN varying\n"
        "#define WK_TEXTURE2D texture2D\n"
        "#define WK_TEXTURE3D texture3D\n"
        "#define WK_TEXTURECUBE textureCube\n"
        "#define WK_FRAG_COLOR gl_FragColor\n";
    return prelude;
}

void CompatibilityProfile::ApplyMatrices(const StreamContext& ctx)
{
    GLint mode = GL_MODELVIEW;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    LoadMatrix(GL_PROJECTION, ctx.fixed.projection);
    LoadMatrix(GL_TEXTURE, ctx.fixed.texture);
    LoadMatrix(GL_MODELVIEW, ctx.fixed.modelview);
    glMatrixMode(static_cast<GLenum>(mode));
}

void CompatibilityProfile::ApplyFog(const StreamContext& ctx)
{
    const FixedFunctionState& f = ctx.fixed;
    if (f.fogEnabled) glEnable(GL_FOG);
    else glDisable(GL_FOG);
    // A positive density means exponential fog, otherwise linear from start to end.
    if (f.fogDensity > 0) {
        glFogi(GL_FOG_MODE, GL_EXP);
        glFogf(GL_FOG_DENSITY, static_cast<GLfloat>(f.fogDensity));
    } else {
        glFogi(GL_FOG_MODE, GL_LINEAR);
    }
    // Start and end are set in both modes, but OpenGL uses them only for linear fog: a density of
    // 0.01 ignores them, a density of 0 relies on them.
    glFogf(GL_FOG_START, static_cast<GLfloat>(f.fogStart));
    glFogf(GL_FOG_END, static_cast<GLfloat>(f.fogEnd));
    glFogfv(GL_FOG_COLOR, f.fogColor);
}

void CompatibilityProfile::ApplyLighting(const StreamContext& ctx)
{
    if (ctx.fixed.lighting) glEnable(GL_LIGHTING);
    else glDisable(GL_LIGHTING);
}

void CompatibilityProfile::ApplyTextureEnables(const StreamContext& ctx)
{
    if (ctx.fixed.texture2D) glEnable(GL_TEXTURE_2D);
    else glDisable(GL_TEXTURE_2D);
    if (ctx.fixed.texture3D) glEnable(GL_TEXTURE_3D);
    else glDisable(GL_TEXTURE_3D);
}

void CompatibilityProfile::ApplyColor(const StreamContext& ctx)
{
    glColor4fv(ctx.fixed.color);
}

void CompatibilityProfile::TextureUnitChanged(StreamContext& ctx, int unit, GLenum target, bool enabled)
{
    // Only unit 0 is kept in the record, which ApplyTextureEnables reads; the other units are
    // switched in OpenGL alone.
    if (unit == 0 && target == GL_TEXTURE_2D) ctx.fixed.texture2D = enabled;
    if (unit == 0 && target == GL_TEXTURE_3D) ctx.fixed.texture3D = enabled;
    // Fixed-function texturing needs the unit's target switched on.
    GLint active = GL_TEXTURE0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    glActiveTexture(GL_TEXTURE0 + unit);
    if (enabled) glEnable(target);
    else glDisable(target);
    glActiveTexture(static_cast<GLenum>(active));
}

void CompatibilityProfile::ReadModelview(const StreamContext&, double* rowMajor) const
{
    // Read from OpenGL and not from the record, so a matrix the host has loaded itself is seen
    // too.
    ReadMatrix(GL_MODELVIEW_MATRIX, rowMajor);
}

void CompatibilityProfile::ReadProjection(const StreamContext&, double* rowMajor) const
{
    ReadMatrix(GL_PROJECTION_MATRIX, rowMajor);
}

void CompatibilityProfile::PushExtra(StreamContext&)
{
    // The attribute stacks keep the matrix mode but not the matrices, so these are copied to
    // matrixStack_. OpenGL has to offer only two levels for the projection and texture stacks, a
    // limit the vector does not have.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
    Matrices m;
    GLint active = GL_TEXTURE0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    // Each unit has its own texture matrix; the one saved is that of unit 0, whichever unit the
    // host had active.
    glActiveTexture(GL_TEXTURE0);
    glGetDoublev(GL_MODELVIEW_MATRIX, m.modelview);
    glGetDoublev(GL_PROJECTION_MATRIX, m.projection);
    glGetDoublev(GL_TEXTURE_MATRIX, m.texture);
    glActiveTexture(static_cast<GLenum>(active));
    matrixStack_.push_back(m);
}

void CompatibilityProfile::PopExtra(StreamContext&)
{
    if (!matrixStack_.empty()) {
        const Matrices m = matrixStack_.back();
        matrixStack_.pop_back();
        GLint mode = GL_MODELVIEW, active = GL_TEXTURE0;
        glGetIntegerv(GL_MATRIX_MODE, &mode);
        glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
        glActiveTexture(GL_TEXTURE0);
        glMatrixMode(GL_TEXTURE);
        // Saved columns first, as OpenGL returned them, so they load back without a transpose.
        glLoadMatrixd(m.texture);
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixd(m.projection);
        glMatrixMode(GL_MODELVIEW);
        glLoadMatrixd(m.modelview);
        glMatrixMode(static_cast<GLenum>(mode));
        glActiveTexture(static_cast<GLenum>(active));
    }
    // Popped after the matrices are loaded, so the host's matrix mode and active unit from the
    // matching PushExtra have the last word.
    glPopClientAttrib();
    glPopAttrib();
}

void CompatibilityProfile::EnableVertexLayout(bool shaderLayout)
{
    // The vertex's w is data (a billboard flag), not a homogeneous coordinate.
    const GLsizei stride = 48;
    glEnableClientState(GL_VERTEX_ARRAY);
    // A vertex is 48 bytes, twelve floats: position at 0, colour at 16, texture coordinates at 32.
    // The pointers are offsets into the buffer bound to GL_ARRAY_BUFFER, which must be bound
    // before this call.
    glVertexPointer(3, GL_FLOAT, stride, reinterpret_cast<const void*>(0));
    glClientActiveTexture(GL_TEXTURE0);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, stride, reinterpret_cast<const void*>(32));
    // Fixed-function drawing takes its colour from SetCurrentColor.
    if (shaderLayout) {
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(4, GL_FLOAT, stride, reinterpret_cast<const void*>(16));
    } else {
        glDisableClientState(GL_COLOR_ARRAY);
    }
}

void CompatibilityProfile::BeginDraw(StreamContext& ctx, bool shaderLayout)
{
    // A colour array leaves the current colour undefined after a draw.
    if (!shaderLayout) glColor4fv(ctx.fixed.color);
}

bool CompatibilityProfile::DrawQuads(int vertexCount, int startVertex)
{
    // An incomplete last quad is dropped: 10 vertices draw 8.
    glDrawArrays(GL_QUADS, startVertex, vertexCount - vertexCount % 4);
    return true;
}

void CompatibilityProfile::EnablePointSprites(bool enable)
{
    // Sprites need their own switch here for gl_PointCoord to vary.
    const GLenum switches[2] = {GL_POINT_SPRITE, GL_PROGRAM_POINT_SIZE};
    for (GLenum s : switches) {
        if (enable) glEnable(s);
        else glDisable(s);
    }
}

ChannelFormat CompatibilityProfile::LuminanceAlphaBytes() const
{
    // No swizzle is asked for in the luminance formats, as OpenGL itself returns luminance in red,
    // green and blue here.
    return {GL_LUMINANCE8_ALPHA8, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, false, {}};
}

ChannelFormat CompatibilityProfile::LuminanceBytes() const
{
    return {GL_LUMINANCE8, GL_LUMINANCE, GL_UNSIGNED_BYTE, false, {}};
}

ChannelFormat CompatibilityProfile::LuminanceFloats() const
{
    return {GL_LUMINANCE32F_ARB, GL_LUMINANCE, GL_FLOAT, false, {}};
}

} // namespace WelkaraGL
