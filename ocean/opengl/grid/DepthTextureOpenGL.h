#pragma once
// The ocean's depth rendered into a texture of its own (framebuffer object
// with a depth attachment), one per (stream, camera), for the decals to
// reconstruct the water surface from.
#include <cstdint>

namespace Marova {

class Camera;
class Environment;
class Stream;

class DepthTextureGL {
public:
    // Creates the framebuffer and the size x size depth texture; the draw
    // and read framebuffers bound before stay bound.
    DepthTextureGL(Stream* stream, Camera* camera, Environment* environment, int size);
    ~DepthTextureGL();

    DepthTextureGL(const DepthTextureGL&) = delete;
    DepthTextureGL& operator=(const DepthTextureGL&) = delete;

    // Redirects drawing into the depth texture (cleared) until End.
    void Begin(bool enableDepthTest);
    // Back to the draw framebuffer and viewport in use at Begin.
    void End();

    bool IsValid() const { return framebuffer_ != 0 && texture_ != 0; }
    std::uint32_t GetTexture() const { return texture_; }

private:
    bool IsLegacy() const;

    Stream* stream_;
    Camera* camera_;
    Environment* environment_;
    int savedFramebuffer_ = 0;  // draw framebuffer
    int savedViewport_[4] = {0, 0, 0, 0};
    int size_;
    std::uint32_t framebuffer_ = 0;
    std::uint32_t texture_ = 0;
    bool avoidStalls_ = false;
};

} // namespace Marova
