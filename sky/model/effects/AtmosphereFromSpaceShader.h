#pragma once
// The program that draws the atmosphere seen from space, with or without the
// planet's shadow. Its constants are set by name.
#include <Welkara/MemObject.h>

namespace Welkara {

class Renderer;

class AtmosphereFromSpaceShader : public MemObject {
public:
    // Loads "Shaders/Atmosphere.cg" with shadow, else
    // "Shaders/Atmosphere-noshadow.cg", at once through the stream's Renderer.
    AtmosphereFromSpaceShader(Renderer* renderer, bool shadow);
    AtmosphereFromSpaceShader(const AtmosphereFromSpaceShader&) = delete;
    AtmosphereFromSpaceShader& operator=(const AtmosphereFromSpaceShader&) = delete;
    virtual ~AtmosphereFromSpaceShader();

    // Null when the program did not load.
    void* GetShader() const { return shader_; }

private:
    Renderer* renderer_;
    void* shader_;
};

} // namespace Welkara
