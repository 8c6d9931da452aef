/*
 * Drifts one piece of wash, then works out its width and the alpha at each of its two ends from
 * distance, age and sea state. The start is the older end, next to the previous segment, and the
 * end is the newer one. Update returns false once the ship has gone washLength or both ends have
 * faded out.
 */
#include "PropWashSegment.h"

#include <Marova/Configuration.h>
#include "base/SeaFrame.h"
#include <Marova/WakeGenerator.h>

#include "FastPower.h"

#include <algorithm>
#include "base/ScalarHelpers.h"

namespace Marova {

namespace {

// Shared by every segment: re-read whenever one is made.
struct PropWashSettings {
    double scale = 1.0;
    double waveHeightFade = 100.0;
};

PropWashSettings settings;

} // namespace

PropWashSegment::PropWashSegment() : WaterDisturbance(PROP_WASH_SEGMENT)
{
    Configuration::GetDouble("prop-wash-scale", &settings.scale);
    Configuration::GetDouble("prop-wave-height-fade", &settings.waveHeightFade);
}

bool PropWashSegment::Update(double time, double unitScale, const SeaFrame& frame)
{
    // The first update has no earlier time to measure from, so it only records one.
    if (lastUpdateTime > 0.0) position += driftVelocity * ((time - lastUpdateTime) * driftScale);
    lastUpdateTime = time;

    const double travelled = GetDistanceTravelled();
    if (!source) {
        width = 0.0;
        alphaStart = alphaEnd = 1.0;
    } else {
        if (travelled == 0.0) return true;
        width = settings.scale * 4.0 * FastPower(sourceWidth, 0.7777777777777778) /
                FastPower(4.0 * shipLength / sourceWidth, 0.2222222222222222);
        // The older end lies a delta length farther back: with a washLength of 1000, 200 travelled
        // and a delta of 50, fa is 0.75 and fb 0.8. Segment 0 has no predecessor, so its start is
        // fully transparent.
        const double fa = index == 0 ? 0.0 : Clamp01(1.0 - (deltaVector.Length() + travelled) / washLength);
        const double fb = Clamp01(1.0 - travelled / washLength);
        // The older end ages from creation and the newer end from the last refresh, so the two can
        // fade at different moments.
        const double fc = Clamp01(1.0 - (time - creationTime) / fadeTime);
        const double fd = Clamp01(1.0 - (time - refreshTime) / fadeTime);
        // Rough seas hide the wash.
        double heightFade = 1.0;
        if (source->GetEnvironment())
            heightFade = Clamp01(1.0 - frame.maximumWaveHeight / (settings.waveHeightFade / unitScale));
        alphaStart = heightFade * fc * fa;
        alphaEnd = heightFade * fd * fb;
    }
    return washLength > travelled && (alphaStart > 0.0 || alphaEnd > 0.0);
}

} // namespace Marova
