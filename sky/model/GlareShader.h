#pragma once
// The glare program of a camera stream. Its constants are set by name.
#include <Welkara/MemObject.h>

namespace Welkara {

class Renderer;

class GlareShader : public MemObject {
public:
    // Loads "Shaders/Glare.cg" at once through the stream's Renderer.
    explicit GlareShader(Renderer* renderer);
    GlareShader(const GlareShader&) = delete;
    GlareShader& operator=(const GlareShader&) = delete;
    virtual ~GlareShader();

    // False, without a call, when the program did not load.
    virtual bool Bind();
    virtual void Unbind();
    virtual void* GetShader() const { return shader_; }

private:
    Renderer* renderer_;
    void* shader_;
};

} // namespace Welkara
