#pragma once
// The resident GPU address (NVIDIA shader buffer load) of a buffer in each
// context, made resident on first use in that context.
#include "PerContextObjectsOpenGL.h"

#include <cstdint>

namespace Marova {

class BufferAddressManagerGL {
public:
    BufferAddressManagerGL() = default;
    virtual ~BufferAddressManagerGL() = default;

    // The address of the buffer as recorded for the current context.
    std::uint64_t GetAddress(unsigned buffer);
    // Forgets the buffer in every context (nothing is made non-resident).
    void Release(unsigned buffer);

private:
    PerContextObjects<std::uint64_t> objects_;
};

} // namespace Marova
