/*
 * Renders depth into a texture the object owns, between a Begin and an End. Begin saves the draw
 * framebuffer and the viewport, binds its own framebuffer and clears the depth; End puts both
 * back. The saved values live in the object, so one Begin must be ended before the next. A depth
 * test that Begin turns on stays on after End and is the caller's to manage.
 */
#include "DepthTextureOpenGL.h"

#include "opengl/base/GLEntryPoints.h"
#include "opengl/base/OpenGLUtils.h"

#include <Marova/Camera.h>
#include <Marova/Configuration.h>
#include <Marova/Environment.h>
#include <Marova/Stream.h>

#include "opengl/base/EnvironmentOpenGL.h"

namespace Marova {

DepthTextureGL::DepthTextureGL(Stream* stream, Camera* camera, Environment* environment, int size)
    : stream_(stream), camera_(camera), environment_(environment), size_(size)
{
    const GLEntryPoints& gl = GLFunctions();
    bool floatingPoint = false;
    Configuration::GetBool("decal-floating-point-depth", &floatingPoint);

    GLint previousDraw = 0, previousRead = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previousDraw);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previousRead);
    // Returning here leaves both names 0, which IsValid reports as false. Begin does not test for
    // it, so the caller has to.
    if (!gl.glGenFramebuffers || !gl.glBindFramebuffer || !gl.glFramebufferTexture2D) return;
    gl.glGenFramebuffers(1, &framebuffer_);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);

    glGenTextures(1, &texture_);
    const EnvironmentGL* environmentGL = EnvironmentGL::Get(environment);
    OpenGLUtils::BindTexture2D(texture_, GL_TEXTURE0, environmentGL ? environmentGL->GetStream() : stream);
    glTexImage2D(GL_TEXTURE_2D, 0, floatingPoint ? GL_DEPTH_COMPONENT32F : GL_DEPTH_COMPONENT, size, size, 0,
                 GL_DEPTH_COMPONENT, floatingPoint ? GL_FLOAT : GL_UNSIGNED_INT, nullptr);
    OpenGLUtils::SetTextureFilter(GL_NEAREST, GL_NEAREST);
    OpenGLUtils::SetTextureWrap(GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE);
    gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture_, 0);
    // With no colour attachment there is nothing to draw to or read from. Draw and read buffers
    // are state of the bound framebuffer, so they are set before the host's is bound again.
    const GLenum none = GL_NONE;
    if (gl.glDrawBuffers) gl.glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    glDrawBuffer(GL_NONE);
    // GL_FRAMEBUFFER replaced both bindings above, and the host may draw to one framebuffer while
    // reading another, so each gets its own saved name back.
    gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(previousDraw));
    gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previousRead));

    bool labels = false;
    Configuration::GetBool("enable-renderer-object-names", &labels);
    if (labels && gl.glObjectLabel) {
        gl.glObjectLabel(GL_TEXTURE, texture_, -1, "ProjectedGridOpenGL::Depth Texture");
        gl.glObjectLabel(GL_FRAMEBUFFER, framebuffer_, -1, "ProjectedGridOpenGL::Depth FBO");
    }
    Configuration::GetBool("avoid-opengl-stalls", &avoidStalls_);
}

DepthTextureGL::~DepthTextureGL()
{
    OpenGLUtils::DeleteTexture(texture_, EnvironmentGL::Get(environment_));
    if (framebuffer_ && GLFunctions().glDeleteFramebuffers) GLFunctions().glDeleteFramebuffers(1, &framebuffer_);
}

bool DepthTextureGL::IsLegacy() const { return environment_ && environment_->GetRendererType() < OPENGL_CORE_A; }

void DepthTextureGL::Begin(bool enableDepthTest)
{
    if (IsLegacy()) stream_->PushAttrib(GL_VIEWPORT_BIT);
    int x = 0, y = 0, width = 0, height = 0;
    // A viewport known to the camera saves a query to the driver, which can make the CPU wait.
    if (camera_ && camera_->GetViewport(x, y, width, height)) {
        savedViewport_[0] = x;
        savedViewport_[1] = y;
        savedViewport_[2] = width;
        savedViewport_[3] = height;
    } else {
        glGetIntegerv(GL_VIEWPORT, savedViewport_);
    }
    // With avoid-opengl-stalls on, End binds the framebuffer the camera names, whatever was really
    // bound at Begin.
    if (avoidStalls_ && camera_)
        savedFramebuffer_ = static_cast<int>(camera_->GetFramebuffer());
    else
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &savedFramebuffer_);
    // The pass only draws: the host's read framebuffer stays as it is.
    stream_->BindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer_);
    stream_->Viewport(0, 0, size_, size_);
    stream_->Clear(GL_DEPTH_BUFFER_BIT);
    if (enableDepthTest) stream_->Enable(GL_DEPTH_TEST);
}

void DepthTextureGL::End()
{
    stream_->BindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<unsigned>(savedFramebuffer_));
    if (IsLegacy())
        stream_->PopAttrib();
    else
        stream_->Viewport(savedViewport_[0], savedViewport_[1], savedViewport_[2], savedViewport_[3]);
}

} // namespace Marova
