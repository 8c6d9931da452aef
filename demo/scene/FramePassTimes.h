#pragma once
// The time each measured pass of one frame took, for the frame benchmark. The
// scene fills one only when it has been handed one; then it finishes the
// OpenGL work before and after each pass, so a pass's time includes the
// rasteriser's share and none of its neighbours'.
#include <chrono>

class FramePassTimes {
public:
    enum Pass { kSky, kTerrain, kOceanSimulation, kOceanDraw, kObjects, kPassCount };

    // Finishes the OpenGL work so far and starts the clock for a pass.
    void Begin();
    // Finishes the pass's OpenGL work and stores its time.
    void End(Pass pass);

    double Seconds(Pass pass) const { return m_seconds[pass]; }

private:
    std::chrono::steady_clock::time_point m_start;
    double m_seconds[kPassCount] = {};
};
