#pragma once
// Wind inside an altitude band: it applies where
// minimum <= altitude < maximum. Speed in metres per second, direction in
// degrees.
#include <Welkara/MemObject.h>

namespace Welkara {

class WindVolume : public MemObject {
public:
    virtual ~WindVolume();

    void SetMinAltitude(double metres) { minAltitude_ = metres; }
    double GetMinAltitude() const { return minAltitude_; }
    void SetMaxAltitude(double metres) { maxAltitude_ = metres; }
    double GetMaxAltitude() const { return maxAltitude_; }
    void SetWindSpeed(double metresPerSecond) { windSpeed_ = metresPerSecond; }
    double GetWindSpeed() const { return windSpeed_; }
    void SetDirection(double degrees) { direction_ = degrees; }
    double GetDirection() const { return direction_; }

    bool Contains(double altitude) const { return minAltitude_ <= altitude && altitude < maxAltitude_; }

private:
    double minAltitude_ = 0.0;
    double maxAltitude_ = 100000.0;
    double windSpeed_ = 0.0;
    double direction_ = 0.0;
};

} // namespace Welkara
