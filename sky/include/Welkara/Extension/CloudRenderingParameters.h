#pragma once
// Extension API (decks, sky models, effects, renderer back-ends); hosts include <Welkara/Welkara.h>.
// Per-stream cloud lighting settings: how far the light may turn before
// clouds are relit.
#include <Welkara/MemObject.h>

namespace Welkara {

class CloudRenderingParameters : public MemObject {
public:
    // Reads "cloud-light-change-angle" (degrees, default 1).
    CloudRenderingParameters();
    virtual ~CloudRenderingParameters();

    // A cloud is relit when the cosine between the light direction of its last
    // lighting and the current one falls below this.
    double GetRelightThreshold() const { return relightThreshold_; }

private:
    double relightThreshold_;
};

} // namespace Welkara
