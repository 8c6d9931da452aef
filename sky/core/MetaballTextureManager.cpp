/*
 * Loads or computes the cloud textures, passes them to the renderer and keeps the handles until
 * they are released. The steps of LoadTextures share dimension_: each accepted image sets it to
 * its width, and the computed falloff texture uses the last value unless the configuration gives
 * one. GetAtlasTexture loads further atlases on demand and caches them by file name. Locking
 * methods call one another, so the mutex must be recursive.
 */
#include <Welkara/Extension/MetaballTextureManager.h>

#include "ConfigValue.h"
#include "MetaballFalloffTexture.h"
#include "MutexHandle.h"
#include "NoiseVolume.h"
#include "TGALoader.h"

#include <Welkara/Allocator.h>
#include <Welkara/Extension/Configuration.h>
#include <Welkara/Extension/Renderer.h>

#include <cstddef>

namespace Welkara {

namespace {

// Puff images are used as square textures of their width, so a non-square
// image would be read past its end.
bool IsSquare(const TGALoader& image)
{
    return image.GetWidth() > 0 && image.GetWidth() == image.GetHeight();
}

// A luminance-alpha scratch image of width x width texels.
class LuminanceAlphaImage {
public:
    // The allocation can come back null; users test Texels() before writing.
    explicit LuminanceAlphaImage(int width)
        : texels_(static_cast<unsigned char*>(GetDefaultAllocator()->Allocate(std::size_t(width) * width * 2)))
    {
    }
    // The texels go with the user's scope, so the renderer may not keep the pointer it gets in
    // LoadTexture.
    ~LuminanceAlphaImage() { GetDefaultAllocator()->Free(texels_); }
    LuminanceAlphaImage(const LuminanceAlphaImage&) = delete;
    LuminanceAlphaImage& operator=(const LuminanceAlphaImage&) = delete;

    unsigned char* Texels() const { return texels_; }

private:
    unsigned char* texels_;
};

// Luminance and alpha both from the first channel of each pixel.
void CopyFirstChannel(const TGALoader& image, unsigned char* out)
{
    const std::size_t step = static_cast<std::size_t>(image.GetBitsPerPixel() / 8);
    // Width squared is the pixel count only because callers have checked IsSquare.
    const std::size_t count = std::size_t(image.GetWidth()) * image.GetWidth();
    const unsigned char* pixel = image.GetPixels();
    for (std::size_t i = 0; i < count; ++i, pixel += step) {
        out[2 * i] = pixel[0];
        out[2 * i + 1] = pixel[0];
    }
}

} // namespace

MetaballTextureManager::MetaballTextureManager(Renderer* renderer)
    : renderer_(renderer), mutex_(CreateMutexHandle())
{
}

MetaballTextureManager::~MetaballTextureManager()
{
    // Only the mutex goes here; textures are given back by ReleaseTextures, which has to be called
    // earlier, while the renderer still exists.
    DestroyMutexHandle(mutex_);
}

bool MetaballTextureManager::LoadTextures(RandomNumberGenerator* generator)
{
    Platform::ScopedLock lock(mutex_);

    // A second load replaces the textures; the old ones would otherwise leak.
    for (void** texture : {&wispTexture_, &atlasTexture_, &metaballTexture_, &noiseVolumeTexture_, &stratusTexture_}) {
        // Atlases cached by GetAtlasTexture are not touched and keep their handles across a
        // reload.
        if (*texture && renderer_) renderer_->ReleaseTexture(*texture);
        *texture = nullptr;
    }

    // The size that remains when no image is accepted and the configuration names none.
    dimension_ = 64;
    const bool named = ConfigBool("enable-renderer-object-names", false);

    const bool wispFileLoaded = LoadWispTexture(named);
    // When the wispy puff was read but the back-end refused it, the stratus
    // puff would fail the same way.
    if (!wispFileLoaded || wispTexture_) LoadStratusTexture(named);

    const char* atlasName = "CloudAtlas.tga";
    Configuration::GetString("cloud-atlas-texture-name", atlasName);
    atlasTexture_ = LoadAtlasTexture(atlasName);

    // Read after the images, so a configured size wins. Without the key, a 128-wide atlas also
    // makes the falloff texture 128 wide.
    Configuration::GetInt("metaball-texture-dimension", dimension_);
    CreateMetaballTexture(named);
    CreateNoiseVolume(generator, named);
    // Success depends on the noise volume alone; the other handles may be null, and users have to
    // check them.
    return noiseVolumeTexture_ != nullptr;
}

bool MetaballTextureManager::LoadWispTexture(bool named)
{
    const char* fileName = "wispy-metaball.tga";
    Configuration::GetString("cumulus-texture-name", fileName);
    TGALoader image;
    // False means no usable image, and dimension_ is still as it was.
    if (!image.Load(fileName) || !IsSquare(image)) return false;

    dimension_ = image.GetWidth();
    LuminanceAlphaImage texels(dimension_);
    // The file was read, so this is true with wispTexture_ still null, and LoadTextures then skips
    // the stratus puff.
    if (!texels.Texels()) return true;
    CopyFirstChannel(image, texels.Texels());
    if (renderer_ && !renderer_->LoadTexture(texels.Texels(), dimension_, dimension_, &wispTexture_, false, false,
                                             named ? "Welkara::Metaball Wisp Texture" : nullptr))
        wispTexture_ = nullptr;
    return true;
}

void MetaballTextureManager::LoadStratusTexture(bool named)
{
    const char* fileName = "puff-alpha.tga";
    Configuration::GetString("stratocumulus-particles-texture-name", fileName);
    TGALoader image;
    // Green and alpha are read from four-byte pixels.
    if (!image.Load(fileName) || !IsSquare(image) || image.GetBitsPerPixel() != 32) return;

    dimension_ = image.GetWidth();
    LuminanceAlphaImage texels(dimension_);
    if (!texels.Texels()) return;
    const std::size_t count = std::size_t(dimension_) * dimension_;
    const unsigned char* pixel = image.GetPixels();
    unsigned char* out = texels.Texels();
    // A pixel with green 40 becomes (40, 10) at alpha 10, but (255, 0) at alpha 0.
    for (std::size_t i = 0; i < count; ++i, pixel += 4) {
        // Fully transparent texels are white so that filtering at the puff's
        // edge does not bleed a dark rim.
        out[2 * i] = pixel[3] == 0 ? 255 : pixel[1];
        out[2 * i + 1] = pixel[3];
    }
    if (renderer_ && !renderer_->LoadTexture(out, dimension_, dimension_, &stratusTexture_, false, false,
                                             named ? "Welkara::Metaball Stratus Texture" : nullptr))
        stratusTexture_ = nullptr;
}

void MetaballTextureManager::CreateMetaballTexture(bool named)
{
    MetaballFalloffTexture falloff;
    // Build refuses sizes outside 1..16384, which a configured dimension can be; metaballTexture_
    // then stays null.
    if (!renderer_ || !falloff.Build(dimension_)) return;
    if (!renderer_->LoadTexture(falloff.GetTexels(), dimension_, dimension_, &metaballTexture_, false, false,
                                named ? "Welkara::Metaball Texture" : nullptr))
        metaballTexture_ = nullptr;
}

void MetaballTextureManager::CreateNoiseVolume(RandomNumberGenerator* generator, bool named)
{
    NoiseVolume volume;
    // Leaving early keeps the handle null, which LoadTextures reports as failure.
    if (!renderer_ || !volume.Build(generator)) return;
    if (!renderer_->Load3DTextureRGB(volume.GetBytes(), NoiseVolume::kSize, NoiseVolume::kSize, NoiseVolume::kSize,
                                     &noiseVolumeTexture_, true, true, true,
                                     named ? "Welkara::Stratocumulus Cloud Layer Noise Volume Texture" : nullptr))
        noiseVolumeTexture_ = nullptr;
}

// Returns the handle instead of storing it, so LoadTextures and GetAtlasTexture can share the
// code; the caller becomes responsible for its release. An accepted image also changes dimension_.
void* MetaballTextureManager::LoadAtlasTexture(const char* fileName)
{
    Platform::ScopedLock lock(mutex_);
    TGALoader image;
    if (!fileName || !image.Load(fileName) || !IsSquare(image)) return nullptr;

    bool normalBlend = false;
    Configuration::GetBool("cloud-atlas-normal-blend", normalBlend);
    // Normal blending reads green and alpha from four-byte pixels.
    if (normalBlend && image.GetBitsPerPixel() != 32) return nullptr;

    dimension_ = image.GetWidth();
    LuminanceAlphaImage texels(dimension_);
    if (!texels.Texels()) return nullptr;
    // Normal blending takes luminance from green and keeps the image's own alpha; otherwise the
    // first channel serves as both.
    if (normalBlend) {
        const std::size_t count = std::size_t(dimension_) * dimension_;
        const unsigned char* pixel = image.GetPixels();
        for (std::size_t i = 0; i < count; ++i, pixel += 4) {
            texels.Texels()[2 * i] = pixel[1];
            texels.Texels()[2 * i + 1] = pixel[3];
        }
    } else {
        CopyFirstChannel(image, texels.Texels());
    }

    void* texture = nullptr;
    if (!renderer_ || !renderer_->LoadTexture(texels.Texels(), dimension_, dimension_, &texture, false, false,
                                              RendererObjectName("Welkara::Metaball Atlas Texture")))
        return nullptr;
    return texture;
}

void* MetaballTextureManager::GetAtlasTexture(const std::string& fileName)
{
    if (fileName.empty()) return nullptr;
    Platform::ScopedLock lock(mutex_);
    auto found = atlasCache_.find(fileName);
    // The cached handle may be null, from an earlier failed load.
    if (found != atlasCache_.end()) return found->second;

    void* texture = LoadAtlasTexture(fileName.c_str());
    // Failures are cached too, so a missing file is not tried again until ReleaseAtlasTextures
    // empties the cache.
    atlasCache_[fileName] = texture;
    // The list repeats the cache's handles in loading order; releasing through both would free
    // each texture twice.
    atlasList_.push_back(texture);
    return texture;
}

void MetaballTextureManager::ReleaseTextures()
{
    Platform::ScopedLock lock(mutex_);
    for (void** texture : {&wispTexture_, &atlasTexture_, &metaballTexture_, &noiseVolumeTexture_, &stratusTexture_}) {
        // Each handle is nulled after its release, so a second call finds nothing to release.
        if (*texture && renderer_) renderer_->ReleaseTexture(*texture);
        *texture = nullptr;
    }
    ReleaseAtlasTextures();
}

void MetaballTextureManager::ReleaseAtlasTextures()
{
    Platform::ScopedLock lock(mutex_);
    // Entries of failed loads are null and are skipped. Handles that GetAtlasTexture returned
    // earlier are invalid from here on.
    for (const auto& entry : atlasCache_)
        if (entry.second && renderer_) renderer_->ReleaseTexture(entry.second);
    atlasCache_.clear();
    atlasList_.clear();
}

} // namespace Welkara
