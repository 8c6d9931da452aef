#pragma once
// The sky's clock: the scene's millisecond ticks, at their own pace or, while
// the tour opens, 500 times faster. It is the one clock the sky reads, so the
// sky follows the scene's clock (a test's or a fixed frame step's too) and
// never the system's; a change of pace goes on from the reading it has
// reached, so the sky's clock never jumps (back, it would read as a wrap of
// 49 days, and the clouds would drift as far).
#include <Welkara/MillisecondTimer.h>

#include <cstdint>
#include <functional>

class MyMillisecondTimer : public Welkara::MillisecondTimer {
public:
    static constexpr std::uint32_t kSpeedUp = 500;

    explicit MyMillisecondTimer(std::function<std::uint32_t()> ticks) : m_ticks(std::move(ticks)) {}
    // From now on the reading follows the ticks from their present value.
    void Restart();
    // kSpeedUp times faster than the ticks, or at their pace.
    void SetFast(bool fast);
    bool IsFast() const { return m_rate != 1; }
    // Wraps at 2^32, as the sky's clocks do.
    unsigned GetMilliseconds() override;

private:
    std::function<std::uint32_t()> m_ticks;
    std::uint32_t m_startTicks = 0;   // the ticks when the pace last changed
    std::uint32_t m_startReading = 0; // the reading then
    std::uint32_t m_rate = 1;
};
