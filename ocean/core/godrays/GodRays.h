#pragma once
// The graphics-neutral base of the underwater light shafts. Under water,
// sunlight refracted at the surface is drawn as a lattice of vertical columns
// placed along the refracted sun direction; this base gathers the parameters
// from configuration and the environment's light and places the lattice, and
// the renderers build its buffers and draw it with the water model's
// textures.
#include <Marova/MemObject.h>
#include <Marova/UserShaderList.h>
#include <Marova/Vector3.h>

#include "GodRaysParameters.h"

#include <cstdint>

namespace Marova {

class Camera;
class Environment;
class ProjectedGrid;
class Stream;

class GodRays : public MemObject {
public:
    explicit GodRays(Environment* environment);
    virtual ~GodRays();

    GodRays(const GodRays&) = delete;
    GodRays& operator=(const GodRays&) = delete;

    virtual void SetupContext(Stream* context, Camera* camera);
    // Builds the renderer's buffers for the configured parameters.
    virtual bool Initialize();
    virtual std::uint64_t GetShader(Stream* context, Camera* camera) = 0;
    virtual bool ReloadShaders(const UserShaderList& userShaders);
    // Places the lattice for the camera and draws it; false when the camera
    // has no water surface above it.
    virtual bool Draw(ProjectedGrid* grid, Stream* context, Camera* camera);
    // The water model's textures, slope-foam first.
    virtual void SetTextures(void* slopeFoam, void* displacement);
    virtual void D3D9DeviceLost();
    virtual void D3D9DeviceReset();
    virtual bool CreateBuffers(const GodRaysParameters& parameters) = 0;
    virtual bool DrawRays(const GodRaysParameters& parameters, Stream* context, Camera* camera) = 0;
    virtual void ReleaseBuffers() = 0;

    // The configured fields ("god-rays-..." keys and the FFT tile size); the
    // rest zero and the visibility 1.
    static void ComputeParameters(GodRaysParameters& parameters, const Environment* environment);
    // Viewer, sun, lattice origin, spacing and view direction for the camera,
    // using the basis already in the parameters. False when no surface lies
    // above the camera.
    static bool PlaceRayMesh(GodRaysParameters& parameters, const Environment* environment,
                             const ProjectedGrid* grid, const Camera* camera);
    // Refraction of the incident direction at a surface with the given normal
    // and index ratio; zero on total internal reflection.
    static Vector3 Refract(const Vector3& normal, const Vector3& incident, double ratio);

    void* GetSlopeFoamTexture() const { return slopeFoamTexture_; }
    void* GetDisplacementTexture() const { return displacementTexture_; }
    Environment* GetEnvironment() const { return environment_; }

protected:
    void* slopeFoamTexture_ = nullptr;      // renderer handles, not owned
    void* displacementTexture_ = nullptr;
    Environment* environment_;              // not owned
};

} // namespace Marova
