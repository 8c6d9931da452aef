#include "FramePassTimes.h"

#include <GL/gl.h>

void FramePassTimes::Begin()
{
    glFinish();
    m_start = std::chrono::steady_clock::now();
}

void FramePassTimes::End(Pass pass)
{
    glFinish();
    m_seconds[pass] = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
}
