#pragma once
// A host's OpenGL state unlike the one the ocean draws with, set before a
// draw and expected back after it: what the ocean must leave as it found.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

namespace MarovaTest {

class HostGLState {
public:
    // Culling and depth test off, additive blending, clockwise front faces,
    // no depth writes, the viewport (1, 2, 30, 40); remembers the framebuffer.
    void Set();
    // Expects all of that back, with no program bound and the attribute
    // stacks empty.
    void ExpectRestored() const;

private:
    GLint framebuffer_ = 0;
};

} // namespace MarovaTest
