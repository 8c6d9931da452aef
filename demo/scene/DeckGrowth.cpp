/*
 * Grows cloud decks one at a time on a worker thread and hands the results back to the drawing
 * thread. A slot goes from waiting to growing to grown, and polling then removes it and finishes
 * or discards its deck. The mutex guards the slots, and the growing, finishing and discarding
 * steps run with it released. Without a worker, asking for a deck grows it on the spot.
 */
#include "DeckGrowth.h"

#include <algorithm>
#include <cstdio>
#include <exception>

DeckGrowth::DeckGrowth(Steps steps, StartThread start)
    : m_steps(std::move(steps)), m_start(ThreadStarter(std::move(start)))
{
}

// Joining waits for a deck being grown. After that no slot is growing, so every deck left goes to
// the discard step.
DeckGrowth::~DeckGrowth()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    if (m_worker.joinable())
        m_worker.join();
    DiscardAll();
}

void DeckGrowth::Add(Welkara::CloudLayer* deck)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_slots.push_back({deck, State::kWaiting, false});
    }
    m_changed.notify_all();
}

// A joinable worker doubles as the sign that it has started, and a refusal is not retried. Both
// are read without the lock, so these calls belong on one thread.
void DeckGrowth::StartWorker()
{
    if (m_worker.joinable() || m_workerRefused)
        return;
    try {
        m_worker = m_start([this] { RunWorker(); });
    } catch (const std::exception& refused) {
        // Without it Ready grows each deck on the drawing thread.
        m_workerRefused = true;
        std::fprintf(stderr, "Halvane: no thread to grow the cloud decks in the background (%s); each grows as the "
                             "tour first shows it.\n",
            refused.what());
    }
}

// The caller must hold the mutex.
std::vector<DeckGrowth::Slot>::iterator DeckGrowth::Find(Welkara::CloudLayer* deck)
{
    return std::find_if(m_slots.begin(), m_slots.end(), [deck](const Slot& slot) { return slot.deck == deck; });
}

void DeckGrowth::RunWorker()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        // Set by the wait's predicate, and valid until the unlock because the lock is held from
        // that test on. The deck pointer is copied, since slots can move while it grows.
        auto next = m_slots.end();
        m_changed.wait(lock, [&] {
            next = std::find_if(
                m_slots.begin(), m_slots.end(), [](const Slot& slot) { return slot.state == State::kWaiting; });
            return m_stopping || next != m_slots.end();
        });
        if (m_stopping)
            return;
        next->state = State::kGrowing;
        Welkara::CloudLayer* deck = next->deck;
        lock.unlock();
        m_steps.grow(deck);
        lock.lock();
        // The drawing thread may have reordered or dropped slots meanwhile,
        // but it leaves this one in place.
        Find(deck)->state = State::kGrown;
    }
}

// True once the deck has no slot, whether finished or never added. A deck that becomes grown just
// after the first poll still gives false and is finished by a later one.
bool DeckGrowth::Ready(Welkara::CloudLayer* deck)
{
    Poll();
    std::unique_lock<std::mutex> lock(m_mutex);
    auto slot = Find(deck);
    if (slot == m_slots.end())
        return true;
    if (slot->state != State::kWaiting)
        return false;
    if (m_worker.joinable()) {
        // Wanted now: the worker takes it next.
        std::rotate(m_slots.begin(), slot, slot + 1);
        return false;
    }
    slot->state = State::kGrowing;
    lock.unlock();
    m_steps.grow(deck);
    lock.lock();
    Find(deck)->state = State::kGrown;
    lock.unlock();
    Poll();
    return true;
}

void DeckGrowth::Poll()
{
    std::vector<Slot> grown;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A stable partition keeps the waiting decks in their order.
        auto done = std::stable_partition(
            m_slots.begin(), m_slots.end(), [](const Slot& slot) { return slot.state != State::kGrown; });
        grown.assign(done, m_slots.end());
        m_slots.erase(done, m_slots.end());
    }
    for (const Slot& slot : grown)
        (slot.dropped ? m_steps.discard : m_steps.finish)(slot.deck);
}

void DeckGrowth::DiscardAll()
{
    std::vector<Welkara::CloudLayer*> discarded;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (Slot& slot : m_slots) {
            // The worker is still using this deck, so it is only marked, and a later poll discards
            // it.
            if (slot.state == State::kGrowing)
                slot.dropped = true;
            else
                discarded.push_back(slot.deck);
        }
        m_slots.erase(std::remove_if(m_slots.begin(), m_slots.end(),
                          [](const Slot& slot) { return slot.state != State::kGrowing; }),
            m_slots.end());
    }
    for (Welkara::CloudLayer* deck : discarded)
        m_steps.discard(deck);
}

// Counts grown decks not yet polled too, but not dropped ones.
int DeckGrowth::Pending() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<int>(
        std::count_if(m_slots.begin(), m_slots.end(), [](const Slot& slot) { return !slot.dropped; }));
}
