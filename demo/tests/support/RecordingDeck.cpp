/*
 * Swaps the sky factory's makers for ones that create recording decks, and puts the saved makers
 * back at the end. Growth in these decks is nothing but a wait on a shared flag, which HoldGrowth
 * sets or clears for all of them at once.
 */
#include "support/RecordingDeck.h"

#include <condition_variable>
#include <mutex>
#include <utility>

namespace {

std::mutex g_growthMutex;
std::condition_variable g_growthReleased;
bool g_growthHeld = false;

template <int Type>
Welkara::CloudLayer* MakeDeck(const Welkara::FrameContext* context)
{
    return new RecordingDeck(context, Type);
}

template <int... Types>
constexpr Welkara::CloudLayerFactory::Maker kMakers[] = {MakeDeck<Types>...};

// A maker is a plain function without a type argument, so each type needs its own instance, placed
// at the index equal to its type.
constexpr auto& kAllMakers = kMakers<0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10>;
static_assert(sizeof(kAllMakers) / sizeof(kAllMakers[0]) == Welkara::CloudType::kCount);

} // namespace

RecordingDecks::RecordingDecks()
{
    for (int type = 0; type < Welkara::CloudType::kCount; ++type)
        saved_[type] = Welkara::CloudLayerFactory::SetMaker(type, kAllMakers[type]);
}

RecordingDecks::~RecordingDecks()
{
    for (int type = 0; type < Welkara::CloudType::kCount; ++type)
        Welkara::CloudLayerFactory::SetMaker(type, saved_[type]);
}

void RecordingDeck::HoldGrowth(bool held)
{
    {
        std::lock_guard<std::mutex> lock(g_growthMutex);
        g_growthHeld = held;
    }
    g_growthReleased.notify_all();
}

void RecordingDeck::GrowClouds()
{
    std::unique_lock<std::mutex> lock(g_growthMutex);
    // The condition is checked under the lock, so a release that came before the wait is not
    // missed and a spurious wake-up goes back to waiting.
    g_growthReleased.wait(lock, [] { return !g_growthHeld; });
}
