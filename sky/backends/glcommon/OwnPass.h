#pragma once
// Per-fragment switches a host may leave on that the state snapshot does not
// cover, off around the back-end's own passes and given back after: an alpha
// test would drop a pass's output, and the others would clip or mangle its
// full-view triangles.
#include "GL.h"

namespace WelkaraGL {

class OwnPass {
public:
    OwnPass();
    ~OwnPass();
    OwnPass(const OwnPass&) = delete;
    OwnPass& operator=(const OwnPass&) = delete;

private:
    static constexpr int kCount = 13;
    // The fixed-function ones exist in the compatibility profile only.
    static const GLenum* Caps();

    bool enabled_[kCount] = {};
    GLint polygonMode_[2] = {GL_FILL, GL_FILL};
};

} // namespace WelkaraGL
