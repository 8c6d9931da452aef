/*
 * Reads a set of OpenGL state into members and later writes it back, so that a caller can change
 * that state in between and undo it. Capture has to run first, in the context that Restore will
 * act on; without it, Restore would set the members' default values. Restore changes no member, so
 * one capture can be put back more than once. Objects are held by name only and must still exist
 * when they are bound again.
 */
#include "StateSnapshot.h"

namespace WelkaraGL {

namespace {

// OpenGL has no single call that sets a capability from a flag, so a captured glIsEnabled answer
// is put back through one of two.
void SetEnabled(GLenum cap, GLboolean on)
{
    if (on) glEnable(cap);
    else glDisable(cap);
}

} // namespace

void StateSnapshot::Capture(bool coreProfile)
{
    core_ = coreProfile;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFramebuffer_);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer_);
    glGetIntegerv(GL_CURRENT_PROGRAM, &program_);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertexArray_);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer_);
    glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &elementBuffer_);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &activeTexture_);
    // The binding queries answer for the active unit, so units 0 to 7 are selected in turn;
    // bindings on higher units are not recorded.
    for (int unit = 0; unit < kUnits; ++unit) {
        glActiveTexture(GL_TEXTURE0 + unit);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture2D_[unit]);
        glGetIntegerv(GL_TEXTURE_BINDING_3D, &texture3D_[unit]);
        glGetIntegerv(GL_TEXTURE_BINDING_CUBE_MAP, &textureCube_[unit]);
    }
    // The loop leaves unit 7 active; going back to the saved unit keeps Capture from altering the
    // state it records.
    glActiveTexture(static_cast<GLenum>(activeTexture_));
    blend_ = glIsEnabled(GL_BLEND);
    glGetIntegerv(GL_BLEND_SRC_RGB, &blendSrcRgb_);
    glGetIntegerv(GL_BLEND_DST_RGB, &blendDstRgb_);
    glGetIntegerv(GL_BLEND_SRC_ALPHA, &blendSrcAlpha_);
    glGetIntegerv(GL_BLEND_DST_ALPHA, &blendDstAlpha_);
    glGetIntegerv(GL_BLEND_EQUATION_RGB, &blendEquationRgb_);
    glGetIntegerv(GL_BLEND_EQUATION_ALPHA, &blendEquationAlpha_);
    depthTest_ = glIsEnabled(GL_DEPTH_TEST);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask_);
    glGetIntegerv(GL_DEPTH_FUNC, &depthFunc_);
    cullFace_ = glIsEnabled(GL_CULL_FACE);
    glGetIntegerv(GL_CULL_FACE_MODE, &cullFaceMode_);
    glGetIntegerv(GL_FRONT_FACE, &frontFace_);
    glGetIntegerv(GL_VIEWPORT, viewport_);
    glGetFloatv(GL_DEPTH_RANGE, depthRange_);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColor_);
    glGetFloatv(GL_DEPTH_CLEAR_VALUE, &clearDepth_);
    glGetFloatv(GL_LINE_WIDTH, &lineWidth_);
    glGetFloatv(GL_POINT_SIZE, &pointSize_);
    programPointSize_ = glIsEnabled(GL_PROGRAM_POINT_SIZE);
}

void StateSnapshot::Restore() const
{
    // The two targets are bound apart because they may hold different objects, and GL_FRAMEBUFFER
    // would set both to one.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawFramebuffer_));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readFramebuffer_));
    glUseProgram(static_cast<GLuint>(program_));
    // Must come before the element buffer, which would otherwise be written into whichever vertex
    // array was bound until now.
    glBindVertexArray(static_cast<GLuint>(vertexArray_));
    glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(arrayBuffer_));
    // The element binding belongs to the vertex array; a core context has none without one.
    if (vertexArray_ != 0 || !core_) glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLuint>(elementBuffer_));
    for (int unit = 0; unit < kUnits; ++unit) {
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture2D_[unit]));
        glBindTexture(GL_TEXTURE_3D, static_cast<GLuint>(texture3D_[unit]));
        glBindTexture(GL_TEXTURE_CUBE_MAP, static_cast<GLuint>(textureCube_[unit]));
    }
    glActiveTexture(static_cast<GLenum>(activeTexture_));
    SetEnabled(GL_BLEND, blend_);
    glBlendFuncSeparate(static_cast<GLenum>(blendSrcRgb_), static_cast<GLenum>(blendDstRgb_),
                        static_cast<GLenum>(blendSrcAlpha_), static_cast<GLenum>(blendDstAlpha_));
    glBlendEquationSeparate(static_cast<GLenum>(blendEquationRgb_), static_cast<GLenum>(blendEquationAlpha_));
    SetEnabled(GL_DEPTH_TEST, depthTest_);
    glDepthMask(depthMask_);
    glDepthFunc(static_cast<GLenum>(depthFunc_));
    SetEnabled(GL_CULL_FACE, cullFace_);
    glCullFace(static_cast<GLenum>(cullFaceMode_));
    glFrontFace(static_cast<GLenum>(frontFace_));
    glViewport(viewport_[0], viewport_[1], viewport_[2], viewport_[3]);
    glDepthRange(depthRange_[0], depthRange_[1]);
    glClearColor(clearColor_[0], clearColor_[1], clearColor_[2], clearColor_[3]);
    glClearDepth(clearDepth_);
    glLineWidth(lineWidth_);
    glPointSize(pointSize_);
    SetEnabled(GL_PROGRAM_POINT_SIZE, programPointSize_);
}

} // namespace WelkaraGL
