#pragma once
// Extension API (decks, sky models, effects, renderer back-ends); hosts include <Welkara/Welkara.h>.
// The billboard look of one camera stream: fog, colour override, spin and
// fade settings that the sky pass and the cloud decks change between draws
// and that the billboard program receives as constants.
#include <Welkara/Color.h>
#include <Welkara/MemObject.h>

namespace Welkara {

class Camera;
class Vector3;

class BillboardRenderingParameters : public MemObject {
public:
    // The fog density that stands for "no billboard fog": so small that the
    // fog factor stays 1 at any distance in the scene.
    static constexpr double kNoFogDensity = 1e-9;

    BillboardRenderingParameters() = default;
    virtual ~BillboardRenderingParameters() = default;

    const Color& GetFogColor() const { return fogColor_; }
    Color* GetFogColor(Color* out) const;
    void SetFogColor(const Color& colour) { fogColor_ = colour; }
    double GetFogDensity() const { return fogDensity_; }
    void SetFogDensity(double density) { fogDensity_ = density; }
    // 1 - density^2 * squared distance from the camera to the point.
    double GetFogFactor(const Vector3& point, Camera* camera) const;
    // The clear air's haze, the law the host's far scenery (its terrain,
    // the sea) fades by: along a level path what stands d away keeps
    // exp(-density * d) of its contrast, 2 % at the visibility. Haze lies
    // low: above the eye it thins over its scale height, so that a path
    // rising by h keeps exp(-density * d * (1 - e^-x) / x), x = h / scale
    // height. The sky pass sets both every frame, the density
    // kHazeAtVisibility times the fog density it sets (one over the
    // visibility, thinned with the eye's altitude); density 0, no haze,
    // until then.
    double GetHazeDensity() const { return hazeDensity_; }
    void SetHazeDensity(double density) { hazeDensity_ = density; }
    double GetHazeScaleHeight() const { return hazeScaleHeight_; }
    void SetHazeScaleHeight(double height) { hazeScaleHeight_ = height; }
    static constexpr double kHazeAtVisibility = 3.912; // -ln 0.02
    // The share of its contrast the haze leaves what stands a distance away,
    // risen by rise above the eye (a fall counts as level).
    double GetHazeKept(double distance, double rise) const;
    float GetFogColorBoost() const { return fogColorBoost_; }
    void SetFogColorBoost(float boost) { fogColorBoost_ = boost; }
    bool GetFogEnabled() const { return fogEnabled_; }
    void SetFogEnabled(bool enabled) { fogEnabled_ = enabled; }

    bool GetSpinEnabled() const { return spinEnabled_; }
    void SetSpinEnabled(bool enabled) { spinEnabled_ = enabled; }
    float GetSpinParameter() const { return spinParameter_; }
    void SetSpinParameter(float parameter) { spinParameter_ = parameter; }
    double GetNoSpinTerm() const { return noSpinTerm_; }
    void SetNoSpinTerm(double term) { noSpinTerm_ = term; }
    float GetFlattening() const { return flattening_; }
    void SetFlattening(float flattening) { flattening_ = flattening; }

    // The flat colour replaces the billboard colour while on.
    void SetColorOverride(bool on, const Color& colour);
    // Whether the override is on; the colour goes to out either way.
    bool GetColorOverride(Color* out) const;
    // The billboard colour when none is given: the override while it is on,
    // else white.
    Color GetDefaultBillboardColor() const;

    // Puffs are drawn premultiplied (blend one, one minus source alpha)
    // unless set blended by their alpha (source alpha, one minus source
    // alpha): then their fade goes into their coverage alone, which the
    // blend already lays over their colour.
    bool GetPuffsBlendedByAlpha() const { return puffsBlendedByAlpha_; }
    void SetPuffsBlendedByAlpha(bool blended) { puffsBlendedByAlpha_ = blended; }

    unsigned GetFadeStartTime() const { return fadeStartTime_; }
    void SetFadeStartTime(unsigned milliseconds) { fadeStartTime_ = milliseconds; }

private:
    Color fogColor_{0.0f, 0.0f, 0.0f, 1.0f};
    // Set by the sky pass every frame; 0 until then.
    double fogDensity_ = 0.0;
    double hazeDensity_ = 0.0;
    double hazeScaleHeight_ = 1500.0;
    float fogColorBoost_ = 1.0f;
    bool spinEnabled_ = true;
    float spinParameter_ = 0.0f;
    bool colorOverrideOn_ = false;
    Color colorOverride_{0.0f, 0.0f, 0.0f, 1.0f};
    bool fogEnabled_ = true;
    double noSpinTerm_ = 0.0;
    float flattening_ = 1.0f;
    bool puffsBlendedByAlpha_ = false;
    unsigned fadeStartTime_ = 0;
};

} // namespace Welkara
