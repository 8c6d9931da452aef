#pragma once
// What a frame's parts read of the environment, worked out once by the ocean
// for the camera it updates or draws for and handed down to them, so that
// nothing below the ocean asks the environment again.
#include <Marova/Matrix4.h>

#include <cstdint>

namespace Marova {

struct SeaFrame {
    // The wind at the camera: its speed, the direction it blows toward and
    // the fetch.
    double windSpeed = 0.0;
    double windDirection = 0.0;
    double fetch = 0.0;
    // The waves' direction: the wind's, turned toward the shallow water's
    // near the shore.
    float waveDirection = 0.0f;
    // The largest wave height the wind at the default camera and the swells
    // raise.
    float maximumWaveHeight = 0.0f;
    // The host's height map for the camera (0 for none) and its
    // world-to-texture matrix.
    std::uint64_t heightMap = 0;
    Matrix4 heightMapMatrix;
};

} // namespace Marova
