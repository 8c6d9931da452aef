#pragma once
// The sky's clock while the tour opens: the scene's millisecond ticks times
// 500, so the simulated sky runs 500 times faster than real time. The tour
// owns one and installs it for its opening.
#include <Welkara/MillisecondTimer.h>

#include <cstdint>
#include <functional>

class MyMillisecondTimer : public Welkara::MillisecondTimer {
public:
    static constexpr std::uint32_t kSpeedUp = 500;

    explicit MyMillisecondTimer(std::function<std::uint32_t()> ticks) : m_ticks(std::move(ticks)) {}
    // Wraps at 2^32, as the sky's clocks do.
    unsigned GetMilliseconds() override { return m_ticks() * kSpeedUp; }

private:
    std::function<std::uint32_t()> m_ticks;
};
