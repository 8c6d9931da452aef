#pragma once
// What a host implements to hear of lightning: a deck calls every listener
// added to it, in the order they were added, on the thread that runs the
// sky's drawing passes. Decks do not own their listeners.

namespace Welkara {

class LightningListener {
public:
    virtual ~LightningListener() = default;
    // The strike point in world coordinates.
    virtual void OnStrike(double x, double y, double z) = 0;
};

} // namespace Welkara
