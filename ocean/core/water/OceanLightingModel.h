#pragma once
// The graphics-neutral base of the water's lighting: refraction colours (with
// and without an environment map), specular shininess, foam scale and blend,
// and the LOD bias of the propeller-wash texture. Each graphics interface
// derives its own model, which hands these values to the grid's shaders. The
// projected grid owns its lighting model.
#include <Marova/MemObject.h>
#include <Marova/Vector3.h>

namespace Marova {

class Environment;
class ProjectedGrid;

class OceanLightingModel : public MemObject {
public:
    OceanLightingModel(const OceanLightingModel&) = delete;
    OceanLightingModel& operator=(const OceanLightingModel&) = delete;

    // "context" is the renderer's own per-program record.
    virtual ~OceanLightingModel();
    virtual void SetupContext(void* context);
    // Keeps the grid and reads the refraction colours and the material
    // settings. A negative value is reported and stops here with false; the
    // values read before it stay.
    virtual bool Initialize(ProjectedGrid* grid);
    // Hand the lighting values to the grid's program, or its patch program.
    virtual bool PrepShaders(void* context) = 0;
    virtual bool PrepPatchShaders(void* context) = 0;
    virtual void ReloadShaders();

    // The host's colour when one was set; else the colour for water with an
    // environment map when the environment has one; else the colour without.
    const Vector3* GetRefractColor() const;
    // Replaces the configured refraction colours with the host's.
    void SetUserRefractColor(const Vector3& color);

    // Shininess, foam scale, foam blend and prop-wash LOD bias from the
    // configuration; the Direct3D types read "shininess-directx", the others
    // (and a model without environment) "shininess-opengl". A negative value
    // is reported and gives false.
    bool ReadMaterialSettings();

    Environment* GetEnvironment() const { return environment_; }
    ProjectedGrid* GetGrid() const { return grid_; }

    const Vector3& GetRefractColorWithEnvironmentMap() const { return refractColor_; }
    const Vector3& GetRefractColorWithoutEnvironmentMap() const { return refractColorNoEnvironmentMap_; }
    double GetShininess() const { return shininess_; }
    float GetFoamScale() const { return foamScale_; }
    float GetFoamBlend() const { return foamBlend_; }
    float GetPropWashLODBias() const { return propWashLODBias_; }

protected:
    explicit OceanLightingModel(Environment* environment);

    Environment* environment_;                 // not owned
    Vector3 userRefractColor_;
    Vector3 refractColor_;
    Vector3 refractColorNoEnvironmentMap_;
    bool userRefractColorSet_ = false;
    double shininess_ = 5.0;
    float foamScale_ = 0.0f;
    float foamBlend_ = 0.0f;
    float propWashLODBias_ = 0.0f;
    ProjectedGrid* grid_ = nullptr;            // not owned
};

} // namespace Marova
