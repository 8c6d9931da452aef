#pragma once
// Extension API (decks, sky models, effects, renderer back-ends); hosts include <Welkara/Welkara.h>.
// Per-stream cloud lighting settings: the light colour the sky pass hands
// over each frame, and how far the light may turn before clouds are relit.
#include <Welkara/Color.h>
#include <Welkara/MemObject.h>

namespace Welkara {

class CloudRenderingParameters : public MemObject {
public:
    // Reads "cloud-light-change-angle" (degrees, default 1).
    CloudRenderingParameters();
    virtual ~CloudRenderingParameters();

    const Color& GetLightColor() const { return lightColor_; }
    void SetLightColor(const Color& color) { lightColor_ = color; }

    // A cloud is relit when the cosine between the light direction of its last
    // lighting and the current one falls below this.
    double GetRelightThreshold() const { return relightThreshold_; }

private:
    Color lightColor_{0.0f, 0.0f, 0.0f, 1.0f};
    double relightThreshold_;
};

} // namespace Welkara
