#pragma once
// Paces the strips a stream queues on a rasterizer that runs on the host.
// llvmpipe holds every queued triangle, binned to its tiles, in host memory
// until its threads have drawn it, and starts another batch whenever one is
// full: a cumulus deck seen from inside, thousands of sprites each covering
// much of the view, queued faster than the threads drew them and held some
// 100 MB more at 1280 x 720 than the deck drawn a few batches at a time.
// After every kIndices queued the stream hands them to the rasterizer behind
// a fence and waits for the fence before the last, so at most two such runs
// are queued or being drawn. Each hand-over also ends llvmpipe's batch, and
// a frame of many small batches draws slower: at dawn under the deck (some
// 540,000 indices of distant puffs a frame) runs of 24,576 cut each frame
// into about twenty-two.
#include "GL.h"

namespace WelkaraGL {

class DrawPacing {
public:
    static constexpr int kIndices = 49152;
    static constexpr int kInFlight = 2;

    // After a draw of `indices` indices; paced only when `paced`.
    void Queued(long long indices, bool paced);
    // Deletes the fences still held (the stream's context is current).
    void Release();

private:
    GLsync fences_[kInFlight] = {};
    int slot_ = 0;
    long long sinceFence_ = 0;
};

} // namespace WelkaraGL
