#pragma once
// Wind inside an altitude band: it applies where
// minimum <= altitude < maximum. Speed in metres per second, direction in
// degrees.
#include <Welkara/MemObject.h>

namespace Welkara {

class WindVolume : public MemObject {
public:
    // No wind blows as fast as sound.
    static constexpr double kMaxWindSpeed = 340.0;

    virtual ~WindVolume();

    // Each setter returns false and keeps the value for one that would carry
    // the clouds it moves off to NaN: a band end that is NaN (an infinite one
    // leaves the band open), a speed that is NaN or beyond kMaxWindSpeed
    // either way (a negative one blows the other way), a direction that is
    // not finite.
    bool SetMinAltitude(double metres);
    double GetMinAltitude() const { return minAltitude_; }
    bool SetMaxAltitude(double metres);
    double GetMaxAltitude() const { return maxAltitude_; }
    bool SetWindSpeed(double metresPerSecond);
    double GetWindSpeed() const { return windSpeed_; }
    bool SetDirection(double degrees);
    double GetDirection() const { return direction_; }

    bool Contains(double altitude) const { return minAltitude_ <= altitude && altitude < maxAltitude_; }

private:
    double minAltitude_ = 0.0;
    double maxAltitude_ = 100000.0;
    double windSpeed_ = 0.0;
    double direction_ = 0.0;
};

} // namespace Welkara
