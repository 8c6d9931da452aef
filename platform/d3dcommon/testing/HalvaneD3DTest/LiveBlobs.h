#pragma once
// Blobs (compiled code, compiler messages) belong to no device; their count
// shows whether callers release every blob they are given.
#include <cstddef>

namespace D3DTest {

std::size_t LiveBlobCount();

} // namespace D3DTest
