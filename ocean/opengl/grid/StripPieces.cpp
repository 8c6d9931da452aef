#include "StripPieces.h"

#include "opengl/base/GLEntryPoints.h"
#include "opengl/base/OpenGLHeaders.h"

#include <Marova/Stream.h>

#include <algorithm>
#include <cstdint>

namespace Marova {

namespace {

constexpr int kPiecesInFlight = 2;
// A piece that has not finished after a second is left to finish on its own.
constexpr GLuint64 kWaitNanoseconds = 1000000000;

void DrawRun(Stream* stream, int first, int count)
{
    const auto offset = static_cast<std::uintptr_t>(first) * sizeof(std::uint32_t);
    stream->DrawElements(GL_TRIANGLE_STRIP, count, GL_UNSIGNED_INT, reinterpret_cast<const void*>(offset));
}

} // namespace

void DrawStripInPieces(Stream* stream, int first, int count, bool paced, int pieceIndices)
{
    if (count <= 0) return;
    const GLEntryPoints& gl = GLFunctions();
    if (!paced || pieceIndices < 2 || pieceIndices % 2 != 0 || count <= pieceIndices + 2 || !gl.glFenceSync ||
        !gl.glClientWaitSync || !gl.glDeleteSync) {
        DrawRun(stream, first, count);
        return;
    }
    GLsync queued[kPiecesInFlight] = {};
    int slot = 0;
    // Each piece repeats the two indices before it, which start its first triangle.
    for (int start = 0; start + 2 < count; start += pieceIndices) {
        DrawRun(stream, first + start, std::min(pieceIndices + 2, count - start));
        if (queued[slot]) {
            gl.glClientWaitSync(queued[slot], GL_SYNC_FLUSH_COMMANDS_BIT, kWaitNanoseconds);
            gl.glDeleteSync(queued[slot]);
        }
        // Hands the piece to the rasterizer now.
        queued[slot] = gl.glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        glFlush();
        slot = (slot + 1) % kPiecesInFlight;
    }
    for (GLsync fence : queued)
        if (fence) gl.glDeleteSync(fence);
}

} // namespace Marova
