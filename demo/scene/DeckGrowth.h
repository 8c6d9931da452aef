#pragma once
// Cloud decks made at once but grown later: a deck waits here until a worker
// thread of its own grows it (in the order the decks were added, the order
// the tour first shows them) or until the drawing thread asks for it. Growing
// has two parts: the long one, which any thread may run, and a short one on
// the drawing thread that finishes the deck (its OpenGL uploads) and hands it
// to the sky. A deck no longer here has been handed over. When the worker
// cannot start (the process's thread limit), each deck grows on the drawing
// thread as it is asked for.
#include "ThreadStart.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace Welkara {
class CloudLayer;
} // namespace Welkara

class DeckGrowth {
public:
    using DeckStep = std::function<void(Welkara::CloudLayer*)>;
    struct Steps {
        DeckStep grow;    // the long part; on the worker or the drawing thread
        DeckStep finish;  // drawing thread: finish the grown deck and hand it over
        DeckStep discard; // drawing thread: a deck no longer wanted, grown or not
    };

    // `start` starts the worker (std::thread when empty).
    explicit DeckGrowth(Steps steps, StartThread start = {});
    DeckGrowth(const DeckGrowth&) = delete;
    DeckGrowth& operator=(const DeckGrowth&) = delete;
    // Waits for the deck the worker is growing, then discards every deck
    // not handed over.
    ~DeckGrowth();

    // Takes a deck (not null) to grow later.
    void Add(Welkara::CloudLayer* deck);
    // From now on the worker grows the waiting decks one by one. A worker
    // that cannot start is said once on standard error and not tried again.
    void StartWorker();
    bool WorkerStarted() const { return m_worker.joinable(); }

    // Drawing thread. Finishes the decks the worker has grown; then whether
    // the deck has been handed over (a deck never added counts as handed
    // over: there is nothing to wait for). A deck still waiting is grown
    // here and now when there is no worker; with a worker it is grown next.
    bool Ready(Welkara::CloudLayer* deck);
    // Drawing thread: finishes the decks the worker has grown.
    void Poll();
    // Drawing thread: every deck not handed over is discarded (one the worker
    // is growing once it is done).
    void DiscardAll();

    // Decks added and not yet handed over.
    int Pending() const;

private:
    enum class State { kWaiting, kGrowing, kGrown };
    struct Slot {
        Welkara::CloudLayer* deck;
        State state;
        bool dropped; // discarded while the worker had it
    };

    void RunWorker();
    // Under the lock: the slot of the deck, or end.
    std::vector<Slot>::iterator Find(Welkara::CloudLayer* deck);

    Steps m_steps;
    StartThread m_start;
    bool m_workerRefused = false;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Slot> m_slots; // in growing order
    bool m_stopping = false;
    std::thread m_worker;
};
