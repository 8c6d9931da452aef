#pragma once
// Extension API (decks, sky models, effects, renderer back-ends); hosts include <Welkara/Welkara.h>.
// Maps scene luminance to display values after Ferwerda et al. (1996): the
// eye's photopic and scotopic thresholds at the world's adaptation level,
// blended through the mesopic range. One per camera stream.
#include <Welkara/MemObject.h>
#include <Welkara/Vector3.h>

namespace Welkara {

class ToneMapper : public MemObject {
public:
    // Reads the scotopic tint "scotopic-x", "scotopic-y", "scotopic-z".
    ToneMapper();

    // Threshold luminances; natural logarithms throughout.
    static double PhotopicThreshold(double luminance);
    static double ScotopicThreshold(double luminance);

    // World adaptation luminances, divided by "brightness" (0.8); negative
    // values count as 0.
    void SetWorldAdaptation(double scotopic, double photopic);

    // Tone maps an XYZ colour in place; unchanged while disabled.
    void Apply(Vector3& xyz) const;

    // Tone maps the luminance Y of the chromaticity (x, y) in place; unchanged
    // while disabled or when y <= 0. Unlike Apply, the photopic part is not
    // weighted by 1 - k.
    void ApplyLuminance(double x, double y, double* Y) const;

    // The tone-mapped luminance of white light (x 0.312727, y 0.329024), as
    // the sun, moon and glare brightnesses are mapped.
    double ApplyWhiteLuminance(double Y) const;

    void SetDisabled(bool value) { disabled = value; }
    bool IsDisabled() const { return disabled; }

    double GetDisplayMax() const { return displayMax; }
    double GetScotopicScale() const { return scotopicScale; }
    double GetPhotopicScale() const { return photopicScale; }
    // Mesopic blend k: 1 fully scotopic, 0 fully photopic.
    double GetMesopicBlend() const { return mesopicBlend; }
    double GetScotopicAdaptation() const { return scotopicAdaptation; }
    double GetPhotopicAdaptation() const { return photopicAdaptation; }
    const Vector3& GetScotopicTint() const { return scotopicTint; }

private:
    double displayMax = 100.0;
    double scotopicScale = 1.0;
    double photopicScale = 1.0;
    double mesopicBlend = 1.0;
    double scotopicAdaptation = 100.0;
    double photopicAdaptation = 100.0;
    bool disabled = false;
    Vector3 scotopicTint{0.3, 0.3, 0.4};
};

} // namespace Welkara
