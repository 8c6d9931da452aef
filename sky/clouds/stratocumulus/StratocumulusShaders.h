#pragma once
// The stratocumulus deck's two programs (low and high dynamic range), each
// loaded on its first request, with their constant locations.
#include "StratocumulusShaderConstantLocations.h"

#include <Welkara/MemObject.h>

namespace Welkara {

class Renderer;

class StratocumulusShaders : public MemObject {
public:
    explicit StratocumulusShaders(Renderer* renderer);
    StratocumulusShaders(const StratocumulusShaders&) = delete;
    StratocumulusShaders& operator=(const StratocumulusShaders&) = delete;
    virtual ~StratocumulusShaders();

    // Loaded on the first call only, so a program that fails is not
    // recompiled on every frame; null when it failed.
    void* GetShader();
    void* GetHDRShader();

    // Filled when the program loads, on OpenGL renderers.
    StratocumulusShaderConstantLocations& GetConstantLocations() { return locations_; }
    StratocumulusShaderConstantLocations& GetHDRConstantLocations() { return hdrLocations_; }

private:
    void* Load(const char* file, StratocumulusShaderConstantLocations* locations);

    Renderer* renderer_;
    void* shader_ = nullptr;
    void* hdrShader_ = nullptr;
    bool shaderRequested_ = false;
    bool hdrShaderRequested_ = false;
    StratocumulusShaderConstantLocations locations_;
    StratocumulusShaderConstantLocations hdrLocations_;
};

} // namespace Welkara
