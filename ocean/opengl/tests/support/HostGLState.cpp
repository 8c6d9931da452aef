/*
 * Puts the context into a state a host might leave, then checks after a draw that the same state
 * is back. Set must run first with the same context and framebuffer bound, because ExpectRestored
 * compares against its constants and the framebuffer it recorded.
 */
#include "HostGLState.h"

#include <gtest/gtest.h>

#include <vector>

namespace MarovaTest {

void HostGLState::Set()
{
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glFrontFace(GL_CW);
    glDepthMask(GL_FALSE);
    glViewport(1, 2, 30, 40);
    // The binding is read, not changed, so drawing still goes to the caller's target.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer_);
}

void HostGLState::ExpectRestored() const
{
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    GLint value = 0;
    glGetIntegerv(GL_BLEND_SRC, &value);
    EXPECT_EQ(value, GL_ONE);
    glGetIntegerv(GL_BLEND_DST, &value);
    EXPECT_EQ(value, GL_ONE);
    glGetIntegerv(GL_FRONT_FACE, &value);
    EXPECT_EQ(value, GL_CW);
    GLboolean depthMask = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    EXPECT_EQ(depthMask, GL_FALSE);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(std::vector<GLint>(viewport, viewport + 4), (std::vector<GLint>{1, 2, 30, 40}));
    // Set binds no program, so this holds only if none was bound before the draw.
    glGetIntegerv(GL_CURRENT_PROGRAM, &value);
    EXPECT_EQ(value, 0);
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &value);
    EXPECT_EQ(value, framebuffer_);
    glGetIntegerv(GL_CLIENT_ATTRIB_STACK_DEPTH, &value);
    EXPECT_EQ(value, 0);
    glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &value);
    EXPECT_EQ(value, 0);
}

} // namespace MarovaTest
