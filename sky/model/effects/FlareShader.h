#pragma once
// The lens-flare program of a camera stream and its constant locations,
// looked up on OpenGL renderers.
#include "FlareShaderConstantLocations.h"

#include <Welkara/MemObject.h>

namespace Welkara {

class Renderer;

class FlareShader : public MemObject {
public:
    // Loads "Shaders/Flare.cg" at once through the stream's Renderer.
    explicit FlareShader(Renderer* renderer);
    FlareShader(const FlareShader&) = delete;
    FlareShader& operator=(const FlareShader&) = delete;
    virtual ~FlareShader();

    // Null when the program did not load.
    void* GetShader() const { return shader_; }
    FlareShaderConstantLocations& GetConstantLocations() { return locations_; }

private:
    Renderer* renderer_;
    void* shader_;
    FlareShaderConstantLocations locations_;
};

} // namespace Welkara
