#pragma once
// A kind of object that code above the ground keeps once per camera stream
// (a deck's or the sky model's shader wrapper, a deck kind's settings): how
// to make it and delete it. The stream holds one object of each kind under
// the kind's address without knowing its class, so a new kind touches
// nothing of the stream's; each kind is defined once, beside its class.
#include <Welkara/ThreadCameraStreamData.h>

namespace Welkara {

class Renderer;

struct StreamObjectKind {
    // The object for the stream, from the argument of the request that made
    // it; null when it cannot be made.
    void* (*make)(ThreadCameraStreamData* stream, int argument);
    void (*destroy)(void* made);
};

// The kind of a shader wrapper made with new from the stream's renderer
// alone, and deleted with delete.
template <typename Wrapper>
constexpr StreamObjectKind WrapperKind()
{
    return {[](ThreadCameraStreamData* stream, int) -> void* { return new Wrapper(stream->GetRenderer()); },
            [](void* made) { delete static_cast<Wrapper*>(made); }};
}

} // namespace Welkara
