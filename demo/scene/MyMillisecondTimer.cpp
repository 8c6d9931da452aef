#include "MyMillisecondTimer.h"

void MyMillisecondTimer::Restart()
{
    m_startTicks = m_ticks();
    m_startReading = m_startTicks;
}

void MyMillisecondTimer::SetFast(bool fast)
{
    const std::uint32_t rate = fast ? kSpeedUp : 1;
    if (rate == m_rate)
        return;
    const std::uint32_t now = m_ticks();
    m_startReading += (now - m_startTicks) * m_rate;
    m_startTicks = now;
    m_rate = rate;
}

unsigned MyMillisecondTimer::GetMilliseconds()
{
    // Unsigned arithmetic: right across the wrap of the ticks and the reading.
    return m_startReading + (m_ticks() - m_startTicks) * m_rate;
}
