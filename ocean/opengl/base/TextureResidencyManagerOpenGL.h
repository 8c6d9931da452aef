#pragma once
// The resident bindless handle of a texture in each context, made resident on
// first use in that context.
#include "PerContextObjectsOpenGL.h"

#include <cstdint>

namespace Marova {

class TextureResidencyManagerGL {
public:
    TextureResidencyManagerGL() = default;
    virtual ~TextureResidencyManagerGL() = default;

    // The handle of the texture as recorded for the current context.
    std::uint64_t GetHandle(unsigned texture);
    // Forgets the texture in every context (nothing is made non-resident).
    void Release(unsigned texture);

private:
    PerContextObjects<std::uint64_t> objects_;
};

} // namespace Marova
