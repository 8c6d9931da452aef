#include "MetaballFalloffTexture.h"

#include <Welkara/Allocator.h>

#include <cmath>
#include <cstddef>

namespace Welkara {

MetaballFalloffTexture::~MetaballFalloffTexture()
{
    GetDefaultAllocator()->Free(texels_);
}

bool MetaballFalloffTexture::Build(int dimension)
{
    GetDefaultAllocator()->Free(texels_);
    texels_ = nullptr;
    dimension_ = 0;
    // Beyond this the byte count would not fit the back-end's int sizes.
    if (dimension < 1 || dimension > 16384) return false;

    auto* texels = static_cast<unsigned char*>(
        GetDefaultAllocator()->Allocate(std::size_t(dimension) * dimension * 2));
    if (!texels) return false;

    const double h = dimension / 2;
    for (int i = 0; i < dimension; ++i) {
        for (int j = 0; j < dimension; ++j) {
            // A one-texel texture has h = 0: its single texel is the centre.
            const double r = h > 0.0 ? std::sqrt((h - j) * (h - j) + (h - i) * (h - i)) / h : 0.0;
            unsigned char value = 0;
            if (r <= 1.0) {
                const double q = r * r;
                const double falloff = 1.0 - 22.0 / 9.0 * q + 17.0 / 9.0 * q * q - 4.0 / 9.0 * q * q * q;
                // Rounding leaves the rim a hair below zero.
                value = static_cast<unsigned char>((falloff > 0.0 ? falloff : 0.0) * 255.0);
            }
            unsigned char* texel = texels + (std::size_t(i) * dimension + j) * 2;
            texel[0] = value;
            texel[1] = value;
        }
    }

    texels_ = texels;
    dimension_ = dimension;
    return true;
}

} // namespace Welkara
