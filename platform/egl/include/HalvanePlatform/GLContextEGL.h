#pragma once
// A headless OpenGL context for rendering tests: EGL on Mesa's surfaceless
// platform, no window and no default framebuffer, so drawing goes into a
// framebuffer object of this class. When EGL or the requested context cannot
// be had, Create returns false and Error() says why (tests skip with it).
#include <cstdint>
#include <string>
#include <vector>

namespace Platform {

class GLContextEGL {
public:
    enum class Profile { Compatibility, Core };

    GLContextEGL() = default;
    GLContextEGL(const GLContextEGL&) = delete;
    GLContextEGL& operator=(const GLContextEGL&) = delete;
    ~GLContextEGL();

    // Makes a context of the profile (a core context of at least major.minor;
    // the version is ignored for a compatibility context) and makes it
    // current on this thread.
    bool Create(Profile profile, int major = 3, int minor = 2);

    // Makes this context current (again) on the calling thread.
    bool MakeCurrent();
    // Leaves the thread with no current context.
    void ReleaseCurrent();

    // A framebuffer object of the size with an RGBA8 colour and a 24-bit depth
    // renderbuffer, bound for drawing and reading with the viewport set to it.
    // Replaces an earlier one.
    bool CreateFramebuffer(int width, int height);
    unsigned Framebuffer() const { return framebuffer_; }
    int Width() const { return width_; }
    int Height() const { return height_; }

    // RGBA bytes of the bound read framebuffer, bottom row first.
    std::vector<std::uint8_t> ReadPixels(int x, int y, int width, int height) const;
    // One pixel as 0xRRGGBBAA.
    std::uint32_t PixelAt(int x, int y) const;

    const std::string& Error() const { return error_; }

private:
    void DestroyFramebuffer();

    void* display_ = nullptr;
    void* context_ = nullptr;
    unsigned framebuffer_ = 0;
    unsigned colour_ = 0;
    unsigned depth_ = 0;
    int width_ = 0;
    int height_ = 0;
    std::string error_;
};

} // namespace Platform
