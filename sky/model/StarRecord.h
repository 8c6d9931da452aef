#pragma once
// One star of a catalogue: equatorial position (equinox J2000, epoch 1950.0),
// visual magnitude, display colour and annual proper motion. A magnitude of
// 9999 marks the end of a table.

namespace Welkara {

struct StarRecord {
    static constexpr double kEndMagnitude = 9999.0;

    double magnitude;
    double rightAscension;   // radians
    double declination;      // radians
    unsigned char red, green, blue;
    double properMotionRA;   // radians of right ascension per year
    double properMotionDec;  // radians per year
};

} // namespace Welkara
