#pragma once
// The most memory one decoded image may take, the same for every loader of
// image files (both libraries' TGA readers, the Direct3D layers' texture
// loaders): its texels at the larger of 4 bytes (the RGBA texture made from
// it) and the file's own bytes per texel. A header alone cannot then make a
// loader ask for gigabytes, whatever its data holds.
#include <cstddef>
#include <cstdint>

namespace HalvaneCommon {

constexpr std::size_t kImageDecodeBudget = std::size_t(256) << 20;

// Whether an image of width x height texels of the given bytes each decodes
// within the budget; any sizes, none overflows.
inline bool WithinImageDecodeBudget(std::uint64_t width, std::uint64_t height, std::uint64_t bytesPerTexel)
{
    std::uint64_t texels = 0, bytes = 0;
    return !__builtin_mul_overflow(width, height, &texels)
           && !__builtin_mul_overflow(texels, bytesPerTexel < 4 ? 4 : bytesPerTexel, &bytes)
           && bytes <= kImageDecodeBudget;
}

} // namespace HalvaneCommon
