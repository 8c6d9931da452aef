#pragma once
// The cirrus deck's program of a camera stream and its constant locations,
// which the record itself looks up on OpenGL renderers only.
#include "CirrusShaderConstantLocations.h"

#include <Welkara/MemObject.h>

namespace Welkara {

class Renderer;

class CirrusShader : public MemObject {
public:
    // Loads "Shaders/CirrusHDR.cg" at once through the stream's Renderer.
    explicit CirrusShader(Renderer* renderer);
    CirrusShader(const CirrusShader&) = delete;
    CirrusShader& operator=(const CirrusShader&) = delete;
    virtual ~CirrusShader();

    // Null when the program did not load.
    void* GetShader() const { return shader_; }
    CirrusShaderConstantLocations& GetConstantLocations() { return locations_; }

private:
    Renderer* renderer_;
    void* shader_;
    CirrusShaderConstantLocations locations_;
};

} // namespace Welkara
