#pragma once
// Extension API (decks, sky models, effects, renderer back-ends); hosts include <Welkara/Welkara.h>.
// Per-stream lighting settings of cloud puffs: the phase function that weights
// their lit colour by the angle between light and view, and where the eye and
// the light are.
#include <Welkara/Extension/PhaseFunction.h>
#include <Welkara/MemObject.h>
#include <Welkara/Vector3.h>

namespace Welkara {

class MetaballRenderingParameters : public MemObject {
public:
    // Defaults, then the phase-function keys of the configuration.
    MetaballRenderingParameters();
    virtual ~MetaballRenderingParameters();

    // "phase-function" picks the kind (unknown text keeps the current one);
    // the Henyey-Greenstein lobes are read only for that kind.
    // "max-metaball-color" is always read.
    void ReadPhaseFunctionSettings();

    // Scattering weight for the cosine of the scattering angle; each function
    // averages 1 over the sphere.
    double EvaluatePhaseFunction(double cosTheta) const;

    float GetMaxMetaballColor() const { return maxMetaballColor_; }
    PhaseFunction GetPhaseFunction() const { return phaseFunction_; }

    const Vector3* GetLightDirection() const { return &lightDirection_; }
    void SetLightDirection(const Vector3& direction) { lightDirection_ = direction; }

    const Vector3* GetCameraPosition() const { return &cameraPosition_; }
    void SetCameraPosition(const Vector3& position) { cameraPosition_ = position; }

    const Vector3& GetPositionOffset() const { return positionOffset_; }
    void SetPositionOffset(const Vector3& offset) { positionOffset_ = offset; }

private:
    PhaseFunction phaseFunction_ = PhaseFunction::Lambertian;
    double g1_ = 0.8;
    double g2_ = -0.1;
    double f_ = 0.85;
    double anisotropy_ = 0.2;
    Vector3 lightDirection_;
    Vector3 cameraPosition_;
    Vector3 positionOffset_;
    float maxMetaballColor_ = 0.9f;
};

} // namespace Welkara
