#pragma once
// The glare billboard of one bright point source (sun, moon, planet or star):
// one of the sky's glare textures drawn with an intensity taken from the
// tone-mapped luminance of its source.
#include <Welkara/Billboard.h>

namespace Welkara {

class GlareResources;

class Glare : public Billboard {
public:
    // Angle and spin 1e-6, size 0.
    Glare(GlareResources* resources, bool spinLayout, const BillboardBufferSlot& slot);

    // L is the source's luminance after tone mapping; the intensity is the
    // part above 1, capped by "glare-luminance-cap" (1.5): max(0, min(L, cap) - 1).
    void SetToneMappedLuminance(double toneMapped);
    float GetIntensity() const { return intensity_; }

    void SetSourcePosition(const double xyz[3]);
    const double* GetSourcePosition() const { return source_; }

    using Billboard::IsCulled;
    // True when the source lies on the negative side of any of the planes.
    bool IsCulled(const double planes[6][4]) const;

    GlareResources* GetResources() const { return resources_; }

private:
    GlareResources* resources_;
    float intensity_ = 0.0f;
    double source_[3] = {0.0, 0.0, 0.0};
};

} // namespace Welkara
