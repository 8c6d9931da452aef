#pragma once
// The time each measured pass of one frame took, for the frame benchmark. The
// scene fills one only when it has been handed one; then it finishes the
// OpenGL work before and after each pass, so a pass's time includes the
// rasteriser's share and none of its neighbours'. Beside the clock's time,
// the processor time of the drawing thread (on llvmpipe: vertex shading,
// set-up and binning) and of the process's other threads meanwhile (on
// llvmpipe: its rasteriser threads' fragment work).
#include <chrono>

class FramePassTimes {
public:
    enum Pass { kSky, kTerrain, kOceanSimulation, kOceanDraw, kObjects, kPassCount };

    // Finishes the OpenGL work so far and starts the clocks for a pass.
    void Begin();
    // Finishes the pass's OpenGL work and stores its times.
    void End(Pass pass);

    double Seconds(Pass pass) const { return m_times[pass].seconds; }
    double ThreadSeconds(Pass pass) const { return m_times[pass].thread; }
    double WorkerSeconds(Pass pass) const { return m_times[pass].workers; }

private:
    struct Times {
        double seconds = 0.0;
        double thread = 0.0;  // processor seconds of the drawing thread
        double workers = 0.0; // processor seconds of the other threads
    };

    std::chrono::steady_clock::time_point m_start;
    double m_startThread = 0.0;
    double m_startProcess = 0.0;
    Times m_times[kPassCount];
};
