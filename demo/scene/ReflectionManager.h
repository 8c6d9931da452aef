#pragma once
// The render target of the planar reflection pass: a 1024 x 1024 RGBA
// texture on a framebuffer object (GL_EXT_framebuffer_object), with a depth
// buffer of its own so that the mirrored terrain and models hide each other
// as they do in the view.
class ReflectionManager {
public:
    static constexpr int kSize = 1024;

    ReflectionManager() = default;
    ReflectionManager(const ReflectionManager&) = delete;
    ReflectionManager& operator=(const ReflectionManager&) = delete;
    // Deletes the framebuffer and its depth buffer (not the texture, which
    // the ocean may still hold).
    virtual ~ReflectionManager();

    // False without the extension or with an incomplete framebuffer.
    bool Init();

    // When ready: drawing goes into the texture, cleared to transparent
    // black, over its whole size.
    void Begin();
    // Back to the framebuffer, draw buffer, viewport and clear values that
    // were current at Begin.
    void End();

    unsigned GetTexture() const { return texture_; }

private:
    bool ready_ = false;
    unsigned framebuffer_ = 0;
    unsigned depthBuffer_ = 0;
    unsigned drawBuffer_ = 0x8CE0; // GL_COLOR_ATTACHMENT0_EXT
    unsigned texture_ = 0;
    int hostFramebuffer_ = 0;
    int hostTexture_ = 0;
};
