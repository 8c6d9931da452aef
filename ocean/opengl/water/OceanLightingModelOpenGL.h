#pragma once
// The water's lighting on OpenGL: loads the foam, noise and wake textures and,
// before every grid or patch draw, hands the light, refraction, specular and
// foam values, the environment and planar reflection maps and those textures
// to the grid's programs. Uniform locations (or block offsets) are looked up
// once per effect container.
#include "opengl/grid/ContainerUniformRecordsOpenGL.h"

#include "water/OceanLightingModel.h"

#include <cstdint>

namespace Marova {

class EffectContainerGL;
class OceanLightingModelOpenGL;

// Slots of one program's lighting uniforms: location or block offset, -1 absent.
struct LightingUniformTableGL {
    enum Slot {
        L, LIGHT_COLOR, AMBIENT_COLOR, REFRACT_COLOR, CUBE_MAP, PLANAR_REFLECTION_MAP, SHININESS, FOAM_SCALE,
        NOISE_TEX, HAS_ENV_MAP, HAS_PLANAR_REFLECTION_MAP, PLANAR_REFLECTION_DISPLACEMENT_SCALE, FOAM_BLEND,
        WASH_TEX, LIGHT_FOAM_TEX, BREAKER_TEX, HULL_WAKE_TEXTURE, SLOT_COUNT
    };
    std::int32_t slots[SLOT_COUNT];
};

struct LightingUniformsGL {
    EffectContainerGL* container = nullptr;
    LightingUniformTableGL grid;
    LightingUniformTableGL patch;
    OceanLightingModelOpenGL* model = nullptr;
};

class OceanLightingModelOpenGL : public OceanLightingModel {
public:
    explicit OceanLightingModelOpenGL(Environment* environment);
    ~OceanLightingModelOpenGL() override;

    // context: the grid's EffectContainerGL.
    void SetupContext(void* context) override;
    // The base settings (reporting their own failures), then the five
    // textures: false, with the texture's message, at the first that cannot
    // be loaded.
    bool Initialize(ProjectedGrid* grid) override;
    bool PrepShaders(void* context) override;
    bool PrepPatchShaders(void* context) override;
    void ReloadShaders() override;

    std::size_t GetRecordCount() const { return records_.GetSize(); }

private:
    bool LoadTextures();
    LightingUniformsGL* FindRecord(EffectContainerGL* container);
    bool Upload(EffectContainerGL* container, bool patch);

    bool hiResFoam_ = false;
    std::uint32_t lightFoamTexture_ = 0;
    std::uint32_t noiseTexture_ = 0;
    std::uint32_t washTexture_ = 0;
    std::uint32_t breakerTexture_ = 0;
    std::uint32_t hullWakeTexture_ = 0;
    ContainerUniformRecordsGL<LightingUniformsGL> records_;
};

} // namespace Marova
