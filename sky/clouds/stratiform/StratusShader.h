#pragma once
// The stratiform deck's program of a camera stream and its constant
// locations, which the record itself looks up on OpenGL renderers only.
#include "StratusShaderConstants.h"

#include <Welkara/MemObject.h>

namespace Welkara {

class Renderer;

class StratusShader : public MemObject {
public:
    // Loads "Shaders/Stratiform.cg" at once through the stream's Renderer.
    explicit StratusShader(Renderer* renderer);
    StratusShader(const StratusShader&) = delete;
    StratusShader& operator=(const StratusShader&) = delete;
    virtual ~StratusShader();

    // Null when the program did not load.
    void* GetShader() const { return shader_; }
    StratusShaderConstants& GetConstantLocations() { return locations_; }

private:
    Renderer* renderer_;
    void* shader_;
    StratusShaderConstants locations_;
};

} // namespace Welkara
