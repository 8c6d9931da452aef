#pragma once
// The soft round puff drawn for each metaball: Wyvill's soft-object falloff
// over the disc inscribed in a square luminance-alpha texture.

namespace Welkara {

class MetaballFalloffTexture {
public:
    MetaballFalloffTexture() = default;
    MetaballFalloffTexture(const MetaballFalloffTexture&) = delete;
    MetaballFalloffTexture& operator=(const MetaballFalloffTexture&) = delete;
    ~MetaballFalloffTexture();

    // dimension x dimension texels of two equal bytes (luminance, alpha), row
    // after row. False (and no texels) for a dimension below 1 or without memory.
    bool Build(int dimension);

    const unsigned char* GetTexels() const { return texels_; }
    int GetDimension() const { return dimension_; }

private:
    unsigned char* texels_ = nullptr;
    int dimension_ = 0;
};

} // namespace Welkara
