#pragma once
// The programs rain, snow and sleet draw their particles with in one camera
// stream: the plain particle program of the batched quads, and where the
// renderer draws bindless instanced geometry one instanced program per kind
// with its constant locations.
#include "PrecipitationShaderConstantLocations.h"

#include <Welkara/MemObject.h>

namespace Welkara {

class Renderer;

class PrecipitationShaders : public MemObject {
public:
    // Loads "Shaders/Particle.cg" and, when the renderer can draw bindless
    // instanced geometry, "Shaders/Particle-instanced.cg" (rain),
    // "Shaders/Particle-instanced-sleet.cg" and "Shaders/Particle-instanced-snow.cg".
    explicit PrecipitationShaders(Renderer* renderer);
    PrecipitationShaders(const PrecipitationShaders&) = delete;
    PrecipitationShaders& operator=(const PrecipitationShaders&) = delete;
    virtual ~PrecipitationShaders();

    // Null when the program did not load.
    void* GetParticleShader() const { return particleProgram_; }
    void* GetRainShader() const { return rainLocations_.GetProgram(); }
    void* GetSnowShader() const { return snowLocations_.GetProgram(); }
    void* GetSleetShader() const { return sleetLocations_.GetProgram(); }
    const PrecipitationShaderConstantLocations& GetRainLocations() const { return rainLocations_; }
    const PrecipitationShaderConstantLocations& GetSnowLocations() const { return snowLocations_; }
    const PrecipitationShaderConstantLocations& GetSleetLocations() const { return sleetLocations_; }

private:
    Renderer* renderer_;
    void* particleProgram_ = nullptr;
    PrecipitationShaderConstantLocations rainLocations_;
    PrecipitationShaderConstantLocations snowLocations_;
    PrecipitationShaderConstantLocations sleetLocations_;
};

} // namespace Welkara
