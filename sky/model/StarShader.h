#pragma once
// The star-field program of a camera stream and its constant locations,
// looked up on renderer type 5 only: the star draw sets constants by name on
// every other type.
#include "StarShaderConstantLocations.h"

#include <Welkara/MemObject.h>

namespace Welkara {

class Renderer;

class StarShader : public MemObject {
public:
    // Loads "Shaders/Stars.cg" at once through the stream's Renderer.
    explicit StarShader(Renderer* renderer);
    StarShader(const StarShader&) = delete;
    StarShader& operator=(const StarShader&) = delete;
    virtual ~StarShader();

    // Null when the program did not load.
    void* GetShader() const { return shader_; }
    StarShaderConstantLocations& GetConstantLocations() { return locations_; }

private:
    Renderer* renderer_;
    void* shader_;
    StarShaderConstantLocations locations_;
};

} // namespace Welkara
