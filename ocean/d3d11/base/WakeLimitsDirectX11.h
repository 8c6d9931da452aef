#pragma once
// How many circular waves, Kelvin wakes and propeller washes the grid effects
// hold: the sizes of their wake arrays and the wake manager's upload limits,
// read from one place so the two always agree ("max-circular-waves-dx11",
// "max-wake-waves-dx11", "max-prop-wash-dx11"; 25 each).
namespace Marova {

struct WakeLimitsDX11 {
    int circularWaves = 25;
    int kelvinWakes = 25;
    int propWashes = 25;
};

WakeLimitsDX11 ReadWakeLimitsDX11();

} // namespace Marova
