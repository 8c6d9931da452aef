#pragma once
// The scene's clock: the ticks of its source (the system's, a test's, a fixed
// step a frame) less the time it was held. The tour holds it while a step
// waits for its decks to grow, so that the wait is no part of the scene's
// time: the sky, the sea, the models and the tour go on from where they
// stood, and what a step shows does not depend on how long a deck took.
#include "base/DemoClock.h"

#include <cstdint>
#include <utility>

class SceneClock {
public:
    explicit SceneClock(MillisecondClock source) : m_source(std::move(source)) {}

    void SetSource(MillisecondClock source) { m_source = std::move(source); }
    // Unsigned: right across the wrap of the source's ticks.
    std::uint32_t Now() const { return m_held ? m_heldAt : m_source() - m_lost; }
    // Stands still at this reading (an earlier reading of Now: the tour's
    // tick holds at the one it began with, so the time the tick spent asking
    // for its decks is no part of the scene's time either) until released;
    // held already, it stays where it stood.
    void Hold(std::uint32_t reading);
    // Goes on from the reading it stood at.
    void Release();

private:
    MillisecondClock m_source;
    std::uint32_t m_lost = 0;   // source ticks that passed while held
    std::uint32_t m_heldAt = 0; // the reading it stands at
    bool m_held = false;
};
