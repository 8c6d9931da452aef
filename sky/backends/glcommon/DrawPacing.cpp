#include "DrawPacing.h"

namespace WelkaraGL {

namespace {
// Waited for in slices of a second, as long as the rasterizer takes: giving
// up would let the queue grow again.
constexpr GLuint64 kWaitNanoseconds = 1000000000;
}  // namespace

void DrawPacing::Queued(long long indices, bool paced)
{
    if (!paced) return;
    sinceFence_ += indices;
    if (sinceFence_ < kIndices) return;
    sinceFence_ = 0;
    GLsync& oldest = fences_[slot_];
    if (oldest) {
        while (glClientWaitSync(oldest, GL_SYNC_FLUSH_COMMANDS_BIT, kWaitNanoseconds) == GL_TIMEOUT_EXPIRED) {
        }
        glDeleteSync(oldest);
    }
    oldest = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    glFlush();
    slot_ = (slot_ + 1) % kInFlight;
}

void DrawPacing::Release()
{
    for (GLsync& fence : fences_) {
        if (fence) glDeleteSync(fence);
        fence = nullptr;
    }
    sinceFence_ = 0;
}

}  // namespace WelkaraGL
