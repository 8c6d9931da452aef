/*
 * Sets up off-screen OpenGL rendering through EGL and reads the result back. Create finds the
 * surfaceless display, checks the needed extensions and builds a context, then hands over to
 * MakeCurrent. The framebuffer and pixel calls act on whatever context is current on the calling
 * thread, so they need a successful Create or MakeCurrent there first. Zero or null members mean
 * "not made", which is how teardown knows what to release.
 */
#include <HalvanePlatform/GLContextEGL.h>

// Must precede the GL headers: they declare functions such as glGenFramebuffers only when this is
// defined.
#define GL_GLEXT_PROTOTYPES 1
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstring>

namespace Platform {

namespace {

// Finds word as a whole entry of a space-separated list; a null list counts as empty. In
// "EGL_KHR_image_base EGL_KHR_image", a search for "EGL_KHR_image" rejects the first hit because
// '_' follows it, then accepts the second. The word must not be empty, or the search would never
// advance.
bool HasWord(const char* list, const char* word)
{
    if (!list) return false;
    const std::size_t n = std::strlen(word);
    for (const char* p = list; (p = std::strstr(p, word)) != nullptr; p += n) {
        const bool startOk = p == list || p[-1] == ' ';
        const bool endOk = p[n] == '\0' || p[n] == ' ';
        if (startOk && endOk) return true;
    }
    return false;
}

} // namespace

GLContextEGL::~GLContextEGL()
{
    if (context_) {
        // GL objects can be deleted only through their current context. Otherwise they go with the
        // context, which shares them with no other.
        if (eglGetCurrentContext() == static_cast<EGLContext>(context_)) {
            DestroyFramebuffer();
            eglMakeCurrent(static_cast<EGLDisplay>(display_), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        }
        eglDestroyContext(static_cast<EGLDisplay>(display_), static_cast<EGLContext>(context_));
    }
    // The display is shared by every context of the process; it is not terminated.
}

bool GLContextEGL::Create(Profile profile, int major, int minor)
{
    // Without a display this asks for the client extensions, and may give null.
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!HasWord(clientExtensions, "EGL_MESA_platform_surfaceless")) {
        error_ = "EGL has no surfaceless platform (EGL_MESA_platform_surfaceless)";
        return false;
    }
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) {
        error_ = "eglGetPlatformDisplayEXT is missing";
        return false;
    }
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) {
        error_ = "no EGL display on the surfaceless platform";
        return false;
    }
    display_ = display;
    const char* extensions = eglQueryString(display, EGL_EXTENSIONS);
    if (!HasWord(extensions, "EGL_KHR_no_config_context") || !HasWord(extensions, "EGL_KHR_surfaceless_context")) {
        error_ = "EGL lacks EGL_KHR_no_config_context or EGL_KHR_surfaceless_context";
        return false;
    }
    // The bound API is per-thread state and decides which kind of context eglCreateContext makes;
    // the default is OpenGL ES.
    if (!eglBindAPI(EGL_OPENGL_API)) {
        error_ = "EGL cannot bind the OpenGL API";
        return false;
    }
    EGLint attributes[16];
    int n = 0;
    if (profile == Profile::Core) {
        attributes[n++] = EGL_CONTEXT_MAJOR_VERSION;
        attributes[n++] = major;
        attributes[n++] = EGL_CONTEXT_MINOR_VERSION;
        attributes[n++] = minor;
        attributes[n++] = EGL_CONTEXT_OPENGL_PROFILE_MASK;
        attributes[n++] = EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT;
    } else {
        attributes[n++] = EGL_CONTEXT_OPENGL_PROFILE_MASK;
        attributes[n++] = EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT;
    }
    attributes[n] = EGL_NONE;
    EGLContext context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
    if (context == EGL_NO_CONTEXT) {
        error_ = profile == Profile::Core ? "EGL cannot create a core OpenGL context of that version"
                                          : "EGL cannot create a compatibility OpenGL context";
        return false;
    }
    // Stored before MakeCurrent, so the destructor still destroys the context if that fails.
    context_ = context;
    return MakeCurrent();
}

bool GLContextEGL::MakeCurrent()
{
    if (!context_ || !eglMakeCurrent(static_cast<EGLDisplay>(display_), EGL_NO_SURFACE, EGL_NO_SURFACE,
                                     static_cast<EGLContext>(context_))) {
        error_ = "cannot make the EGL context current";
        return false;
    }
    return true;
}

void GLContextEGL::ReleaseCurrent()
{
    if (display_) eglMakeCurrent(static_cast<EGLDisplay>(display_), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

bool GLContextEGL::CreateFramebuffer(int width, int height)
{
    // The earlier framebuffer goes first, so a failure below leaves none, with both sizes 0.
    DestroyFramebuffer();
    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glGenRenderbuffers(1, &colour_);
    glBindRenderbuffer(GL_RENDERBUFFER, colour_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
    glGenRenderbuffers(1, &depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    // A zero width or height also ends here, since an attachment without area is incomplete.
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        error_ = "the framebuffer object is incomplete";
        DestroyFramebuffer();
        return false;
    }
    width_ = width;
    height_ = height;
    glViewport(0, 0, width, height);
    return true;
}

void GLContextEGL::DestroyFramebuffer()
{
    if (framebuffer_) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &framebuffer_);
        glDeleteRenderbuffers(1, &colour_);
        glDeleteRenderbuffers(1, &depth_);
    }
    // Zeroed names make a repeated call harmless.
    framebuffer_ = colour_ = depth_ = 0;
    width_ = height_ = 0;
}

std::vector<std::uint8_t> GLContextEGL::ReadPixels(int x, int y, int width, int height) const
{
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
    // Rows must be unpadded to fit the vector: with an alignment of 8, a row of 3 pixels would
    // take 16 bytes instead of 12. The setting stays in the context.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

std::uint32_t GLContextEGL::PixelAt(int x, int y) const
{
    const auto p = ReadPixels(x, y, 1, 1);
    // Widened before shifting, as a red of 255 shifted by 24 would overflow int. Bytes 0x12, 0x34,
    // 0x56, 0xFF give 0x123456FF.
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

} // namespace Platform
