#pragma once
// The OpenGL state the back-end may change, captured so that PopAllState
// gives the host back exactly what it had (its framebuffer object included:
// a headless host never draws into framebuffer 0).
#include "GL.h"

namespace WelkaraGL {

class StateSnapshot {
public:
    static constexpr int kUnits = 8;

    void Capture(bool coreProfile);
    void Restore() const;

private:
    bool core_ = false;
    GLint drawFramebuffer_ = 0, readFramebuffer_ = 0;
    GLint program_ = 0, vertexArray_ = 0, arrayBuffer_ = 0, elementBuffer_ = 0;
    GLint activeTexture_ = GL_TEXTURE0;
    GLint texture2D_[kUnits] = {}, texture3D_[kUnits] = {}, textureCube_[kUnits] = {};
    GLboolean blend_ = GL_FALSE;
    GLint blendSrcRgb_ = GL_ONE, blendDstRgb_ = GL_ZERO, blendSrcAlpha_ = GL_ONE, blendDstAlpha_ = GL_ZERO;
    GLint blendEquationRgb_ = GL_FUNC_ADD, blendEquationAlpha_ = GL_FUNC_ADD;
    GLboolean depthTest_ = GL_FALSE, depthMask_ = GL_TRUE;
    GLint depthFunc_ = GL_LESS;
    GLboolean cullFace_ = GL_FALSE;
    GLint cullFaceMode_ = GL_BACK, frontFace_ = GL_CCW;
    GLint viewport_[4] = {};
    GLfloat depthRange_[2] = {0, 1};
    GLfloat clearColor_[4] = {};
    GLfloat clearDepth_ = 1;
    GLfloat lineWidth_ = 1, pointSize_ = 1;
    GLboolean programPointSize_ = GL_FALSE;
};

} // namespace WelkaraGL
