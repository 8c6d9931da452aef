/*
 * Counts calls per entry point name and decides which of them fail. Tests arm a name with
 * FailCall, the layers ask InjectFailure on each call, and both share one map under a mutex.
 * Counting goes on whether or not a name is armed.
 */
#include <HalvaneD3DCommon/FailurePlan.h>
#include <HalvaneD3DTest/FailureInjection.h>

#include <map>
#include <mutex>
#include <string>

namespace {

struct EntryPoint {
    unsigned calls = 0;
    unsigned failures = 0;
    bool armed = false;
    unsigned firstFailingCall = 0;  // in calls, counted since reset
    unsigned times = 0;             // 0: every call from the first failing one
};

struct Plan {
    std::mutex mutex;
    std::map<std::string, EntryPoint> entryPoints;
};

Plan& ThePlan()
{
    static Plan plan;
    return plan;
}

} // namespace

namespace D3DCommon {

bool InjectFailure(const char* entryPoint)
{
    std::lock_guard<std::mutex> hold(ThePlan().mutex);
    EntryPoint& entry = ThePlan().entryPoints[entryPoint];
    unsigned call = ++entry.calls;
    if (!entry.armed || call < entry.firstFailingCall) return false;
    // The window is half open: with a first failing call of 5 and times 2, calls 5 and 6 fail and
    // call 7 passes.
    if (entry.times != 0 && call >= entry.firstFailingCall + entry.times) return false;
    ++entry.failures;
    return true;
}

} // namespace D3DCommon

namespace D3DTest {

void FailCall(const std::string& entryPoint, unsigned nth, unsigned times)
{
    std::lock_guard<std::mutex> hold(ThePlan().mutex);
    EntryPoint& entry = ThePlan().entryPoints[entryPoint];
    entry.armed = true;
    // nth counts from now, so after 3 calls an nth of 2 gives call 5; 0 means the next call, like
    // 1. Arming again replaces the earlier window.
    entry.firstFailingCall = entry.calls + (nth == 0 ? 1 : nth);
    entry.times = times;
}

unsigned CallCount(const std::string& entryPoint)
{
    std::lock_guard<std::mutex> hold(ThePlan().mutex);
    // Looked up with find, so asking about an unknown name adds no entry.
    auto found = ThePlan().entryPoints.find(entryPoint);
    return found == ThePlan().entryPoints.end() ? 0 : found->second.calls;
}

unsigned InjectedFailures(const std::string& entryPoint)
{
    std::lock_guard<std::mutex> hold(ThePlan().mutex);
    auto found = ThePlan().entryPoints.find(entryPoint);
    return found == ThePlan().entryPoints.end() ? 0 : found->second.failures;
}

void ResetFailures()
{
    std::lock_guard<std::mutex> hold(ThePlan().mutex);
    // Drops the counts along with the armed failures.
    ThePlan().entryPoints.clear();
}

} // namespace D3DTest
