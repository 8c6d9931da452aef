/*
 * Init makes the target once and records whether it is complete; Begin and End then bracket the
 * drawing that goes into it. Begin saves the host's bindings and attributes and End restores them,
 * so the two must be paired and not nested: there is room for one set of bindings. Without a
 * complete target both do nothing, and what is drawn between them lands in the host's framebuffer.
 */
#include "ReflectionManager.h"

#include "gl/DemoGL.h"
#include "gl/GLExtensions.h"

ReflectionManager::~ReflectionManager()
{
    if (framebuffer_)
        glDeleteFramebuffers(1, &framebuffer_);
    if (depthBuffer_)
        glDeleteRenderbuffers(1, &depthBuffer_);
}

bool ReflectionManager::Init()
{
    // The extension's functions are called by their OpenGL 3.0 names, which
    // the system's OpenGL library exports.
    if (!HasGLExtension("GL_EXT_framebuffer_object") || !GLVersionAtLeast(3, 0))
        return false;
    GLint host = 0, hostTexture = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &host);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &hostTexture);

    glGenFramebuffers(1, &framebuffer_);
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kSize, kSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // The texture has level 0 alone; the default minifying filter expects mipmaps and would leave
    // it incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(hostTexture));
    glGenRenderbuffers(1, &depthBuffer_);
    glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, kSize, kSize);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);

    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthBuffer_);
    // The check applies to the bound framebuffer, so it comes before the host's is bound again.
    ready_ = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(host));
    return ready_;
}

void ReflectionManager::Begin()
{
    if (!ready_)
        return;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &hostFramebuffer_);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &hostTexture_);
    // Saved while the host's framebuffer is bound: its draw buffer, the
    // viewport and the clear values.
    glPushAttrib(GL_VIEWPORT_BIT | GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Unbinds the texture in case it is the target itself, which must not be sampled while it is
    // drawn into.
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glDrawBuffer(drawBuffer_);
    glViewport(0, 0, kSize, kSize);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClearDepth(1.0);
    // glClear obeys the depth mask; with writes off, the last pass's depths would remain.
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void ReflectionManager::End()
{
    if (!ready_)
        return;
    // The framebuffer goes back first, because the popped draw buffer applies to whichever
    // framebuffer is bound.
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(hostFramebuffer_));
    glPopAttrib();
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(hostTexture_));
}
