/*
 * Holding freezes the reading; releasing recomputes the offset so time resumes there.
 */
#include "SceneClock.h"

void SceneClock::Hold(std::uint32_t reading)
{
    if (m_held)
        return;
    m_held = true;
    m_heldAt = reading;
}

void SceneClock::Release()
{
    if (!m_held)
        return;
    m_held = false;
    m_lost = m_source() - m_heldAt;
}
