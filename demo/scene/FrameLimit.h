#pragma once
// The process-wide count of drawn frames and the "N:" limit on it.
#include <cstdint>
#include <functional>

// Frames to draw before the program ends; 0 or less: no limit.
extern std::int32_t g_frameLimit;

// Counts one drawn frame (the count starts at 1). Once the count exceeds a
// positive limit the process ends here with exit code 0, so the frame that
// reaches the limit is drawn but never shown. Before it ends, beforeEnd
// stops what would go on using what the process's end destroys (the scene's
// threads).
void CountDrawnFrame(const std::function<void()>& beforeEnd);

// Frames counted so far, plus one.
std::int32_t FrameCounter();
