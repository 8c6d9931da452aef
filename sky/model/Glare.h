#pragma once
// The glare billboard of one bright point source (sun, moon, planet or star):
// one of the sky's glare textures drawn with an intensity taken from the
// tone-mapped luminance of its source.
#include <Welkara/Extension/Billboard.h>

namespace Welkara {

class BillboardMatrixSource;
class Camera;
class GlareResources;

class Glare : public Billboard {
public:
    // Angle and spin 1e-6, size 0.
    Glare(GlareResources* resources, bool spinLayout, const BillboardBufferSlot& slot);

    // L is the source's luminance after tone mapping; the intensity is the
    // part above 1, capped by the resources' "glare-luminance-cap" (1.5
    // without resources): max(0, min(L, cap) - 1).
    void SetToneMappedLuminance(double toneMapped);
    // The source's luminance Y (of the white point x 0.312727, y 0.329024),
    // tone mapped with the resources' tone mapper; without one the intensity
    // is 0. The luminance is kept so that it can be mapped again as the
    // viewer's adaptation changes.
    void SetLuminance(double luminance);
    double GetLuminance() const { return luminance_; }
    float GetIntensity() const { return intensity_; }
    // The share of the source's light in sight, 1 at first, and the part of
    // it that a veil over the whole source lets through (both clamped to
    // [0, 1]). The glare is drawn with the intensity of the source's light so
    // dimmed times the share: a source half hidden, or behind a thin veil,
    // glares at half its intensity; one behind an overcast that leaves it no
    // brighter than white not at all.
    void SetVisibleShare(float share, float transmission = 1.0f);
    float GetVisibleShare() const { return visibleShare_; }
    // The intensity the glare is drawn with.
    float GetDrawnIntensity() const;

    void SetSourcePosition(const double xyz[3]);
    const double* GetSourcePosition() const { return source_; }

    using Billboard::IsCulled;
    // True when the source lies on the negative side of any of the planes.
    bool IsCulled(const double planes[6][4]) const;

    // Draws the texture of the resources' current mode with the glare
    // program, which the caller has bound through GlareResources::Begin,
    // added to the scene (blending 2, 1) at the angular size
    // "max-glare-diameter", resized only when that or the source's distance
    // changed. False when nothing is to be drawn (no buffer slot, skip set,
    // no intensity or none of the source in sight); true without drawing when there is no texture or the
    // source lies below the resources' "glare-minimum-altitude" (the sine of
    // its elevation in the camera's local frame; 0 switches the test off).
    using Billboard::Draw;
    bool Draw(bool skip, float outputScale, unsigned timeMs, Camera* camera, const BillboardMatrixSource& matrixSource);

    GlareResources* GetResources() const { return resources_; }

private:
    GlareResources* resources_;
    float intensity_ = 0.0f;
    double toneMapped_ = 0.0; // the luminance the intensity was made from
    float visibleShare_ = 1.0f;
    float transmission_ = 1.0f;
    double luminance_ = 0.0;
    double source_[3] = {0.0, 0.0, 0.0};
    // The diameter and source distance the quad was last sized for.
    bool sized_ = false;
    double sizedDiameter_ = 0.0;
    float sizedDistance_ = 0.0f;
};

} // namespace Welkara
