// Decks grown later: on the asking thread when there is no worker, else on
// the worker in the order added (a deck asked for going first), finished and
// discarded only on the drawing thread, none lost or handed over twice.
// The decks are stand-ins: growth never looks inside them.
#include "scene/DeckGrowth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <condition_variable>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace {

class DeckGrowthTest : public ::testing::Test {
protected:
    Welkara::CloudLayer* Deck(int i) { return reinterpret_cast<Welkara::CloudLayer*>(&decks_[i]); }
    int Index(Welkara::CloudLayer* deck) const { return static_cast<int>(reinterpret_cast<char*>(deck) - decks_); }

    DeckGrowth::Steps Steps()
    {
        DeckGrowth::Steps steps;
        steps.grow = [this](Welkara::CloudLayer* deck) {
            std::unique_lock<std::mutex> lock(mutex_);
            grownOn_.push_back(std::this_thread::get_id());
            log_.push_back("grow " + std::to_string(Index(deck)));
            changed_.notify_all();
            // Held here while a test keeps the gate shut.
            changed_.wait(lock, [this] { return open_; });
        };
        steps.finish = [this](Welkara::CloudLayer* deck) { Note("finish", deck); };
        steps.discard = [this](Welkara::CloudLayer* deck) { Note("discard", deck); };
        return steps;
    }

    void Note(const char* what, Welkara::CloudLayer* deck)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        EXPECT_EQ(std::this_thread::get_id(), drawingThread_) << what;
        log_.push_back(std::string(what) + " " + std::to_string(Index(deck)));
    }

    void SetGate(bool open)
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            open_ = open;
        }
        changed_.notify_all();
    }

    // Polls until every deck is handed over (or ten seconds pass).
    bool WaitAllHandedOver(DeckGrowth& growth)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (growth.Poll(); growth.Pending() > 0; growth.Poll()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // Waits until the worker has started growing that many decks.
    void WaitGrowing(std::size_t count)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait_for(lock, std::chrono::seconds(10), [&] { return grownOn_.size() >= count; });
    }

    std::vector<std::string> Log()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return log_;
    }

    char decks_[4] = {};
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = true;
    std::vector<std::thread::id> grownOn_;
    std::vector<std::string> log_;
    const std::thread::id drawingThread_ = std::this_thread::get_id();
};

TEST_F(DeckGrowthTest, WithoutAWorkerADeckGrowsWhenFirstAskedFor)
{
    DeckGrowth growth(Steps());
    for (int i = 0; i < 3; ++i)
        growth.Add(Deck(i));
    EXPECT_TRUE(Log().empty());
    EXPECT_EQ(growth.Pending(), 3);

    EXPECT_TRUE(growth.Ready(Deck(1)));
    EXPECT_EQ(Log(), (std::vector<std::string>{"grow 1", "finish 1"}));
    EXPECT_EQ(grownOn_, std::vector<std::thread::id>{drawingThread_});
    EXPECT_EQ(growth.Pending(), 2);
    // Handed over once; a deck never added has nothing to wait for.
    EXPECT_TRUE(growth.Ready(Deck(1)));
    EXPECT_TRUE(growth.Ready(Deck(3)));
    EXPECT_EQ(Log().size(), 2u);

    // Leaving the scene drops the decks never asked for, ungrown.
    growth.DiscardAll();
    EXPECT_EQ(Log(), (std::vector<std::string>{"grow 1", "finish 1", "discard 0", "discard 2"}));
    EXPECT_EQ(growth.Pending(), 0);
}

// A worker that cannot start (the process's thread limit) throws nothing out
// of the frame that starts it: the decks grow on the drawing thread as they
// are asked for, and the start is not tried again.
TEST_F(DeckGrowthTest, AWorkerThatCannotStartLeavesTheDecksToTheDrawingThread)
{
    int tries = 0;
    DeckGrowth growth(Steps(), [&tries](std::function<void()>) -> std::thread {
        ++tries;
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    });
    for (int i = 0; i < 2; ++i)
        growth.Add(Deck(i));
    testing::internal::CaptureStderr();
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_NO_THROW(growth.StartWorker());
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(tries, 1);
    EXPECT_FALSE(growth.WorkerStarted());
    EXPECT_NE(said.find("no thread to grow the cloud decks"), std::string::npos) << said;

    EXPECT_TRUE(growth.Ready(Deck(1)));
    EXPECT_TRUE(growth.Ready(Deck(0)));
    EXPECT_EQ(Log(), (std::vector<std::string>{"grow 1", "finish 1", "grow 0", "finish 0"}));
    EXPECT_EQ(grownOn_, (std::vector<std::thread::id>{drawingThread_, drawingThread_}));
}

TEST_F(DeckGrowthTest, TheWorkerGrowsInOrderAndADeckAskedForGoesFirst)
{
    DeckGrowth growth(Steps());
    SetGate(false);
    for (int i = 0; i < 4; ++i)
        growth.Add(Deck(i));
    growth.StartWorker();
    WaitGrowing(1);
    // The worker holds deck 0; deck 2 is wanted now and goes before 1.
    EXPECT_FALSE(growth.Ready(Deck(2)));
    EXPECT_FALSE(growth.Ready(Deck(0)));
    SetGate(true);
    ASSERT_TRUE(WaitAllHandedOver(growth));

    const std::vector<std::string> log = Log();
    std::vector<std::string> grown;
    for (const std::string& entry : log)
        if (entry.rfind("grow", 0) == 0)
            grown.push_back(entry);
    EXPECT_EQ(grown, (std::vector<std::string>{"grow 0", "grow 2", "grow 1", "grow 3"}));
    for (std::thread::id id : grownOn_)
        EXPECT_NE(id, drawingThread_);
    // Each finished once, after it grew (on the drawing thread: see Note).
    for (int i = 0; i < 4; ++i) {
        const auto grew = std::find(log.begin(), log.end(), "grow " + std::to_string(i));
        const auto finished = std::find(log.begin(), log.end(), "finish " + std::to_string(i));
        ASSERT_NE(finished, log.end()) << i;
        EXPECT_LT(grew, finished) << i;
        EXPECT_EQ(std::count(log.begin(), log.end(), "finish " + std::to_string(i)), 1) << i;
    }
}

TEST_F(DeckGrowthTest, ADeckDroppedWhileTheWorkerGrowsItIsDiscardedOnceGrown)
{
    std::thread opener;
    {
        DeckGrowth growth(Steps());
        SetGate(false);
        for (int i = 0; i < 3; ++i)
            growth.Add(Deck(i));
        growth.StartWorker();
        WaitGrowing(1);
        growth.DiscardAll();
        // The waiting decks go at once; the one being grown stays the
        // worker's until it is done.
        EXPECT_EQ(Log(), (std::vector<std::string>{"grow 0", "discard 1", "discard 2"}));
        EXPECT_EQ(growth.Pending(), 0);
        SetGate(true);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (Log().size() < 4 && std::chrono::steady_clock::now() < end) {
            growth.Poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(Log().back(), "discard 0");

        // Ended while the worker grows a deck: it waits for it, then drops it.
        SetGate(false);
        growth.Add(Deck(3));
        WaitGrowing(2);
        opener = std::thread([this] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            SetGate(true);
        });
    }
    opener.join();
    const std::vector<std::string> log = Log();
    EXPECT_EQ(log.back(), "discard 3");
    EXPECT_EQ(std::count(log.begin(), log.end(), "finish 3"), 0);
}

} // namespace
