#pragma once
// Extension API (decks, sky models, effects, renderer back-ends); hosts include <Welkara/Welkara.h>.
// Makes and owns the textures of cloud puffs for a camera stream: the wispy
// puff, the stratus puff, the cloud atlas, the generated metaball falloff, the
// stratocumulus noise volume, and a cache of named atlases that cumulus clouds
// ask for. One mutex guards loading, lookups and release, so decks of several
// streams may share one manager.
#include <Welkara/MemObject.h>
#include <Welkara/WelkaraAllocator.h>

#include <HalvanePlatform/Mutex.h>

#include <string>

namespace Welkara {

class RandomNumberGenerator;
class Renderer;

class MetaballTextureManager : public MemObject {
public:
    using AtlasList = WkVector<void*>;

    // The renderer of the owning camera stream; its textures are made there.
    explicit MetaballTextureManager(Renderer* renderer);
    MetaballTextureManager(const MetaballTextureManager&) = delete;
    MetaballTextureManager& operator=(const MetaballTextureManager&) = delete;
    // Textures must have been released before.
    virtual ~MetaballTextureManager();

    // Loads every texture; a file that does not load leaves its texture null.
    // True when the noise volume was made, which needs the generator.
    bool LoadTextures(RandomNumberGenerator* generator);

    // The cached atlas of that file, loading it on the first request. A file
    // that fails is cached as null too, so it is tried once. Null for "".
    void* GetAtlasTexture(const std::string& fileName);

    // Reads a TGA atlas into a luminance-alpha texture; null when the file or
    // the back-end fails.
    void* LoadAtlasTexture(const char* fileName);

    void ReleaseTextures();
    void ReleaseAtlasTextures();

    void* GetMetaballTexture() const { return metaballTexture_; }
    void* GetWispTexture() const { return wispTexture_; }
    void* GetCloudAtlasTexture() const { return atlasTexture_; }
    void* GetStratusTexture() const { return stratusTexture_; }
    void* GetNoiseVolumeTexture() const { return noiseVolumeTexture_; }
    // Named atlases in the order first asked for: the slots of the texture table.
    const AtlasList& GetAtlasTextures() const { return atlasList_; }
    int GetTextureDimension() const { return dimension_; }

private:
    // Each takes whether back-end objects get debug names. The wisp loader
    // tells whether its file was read.
    bool LoadWispTexture(bool named);
    void LoadStratusTexture(bool named);
    void CreateMetaballTexture(bool named);
    void CreateNoiseVolume(RandomNumberGenerator* generator, bool named);

    Renderer* renderer_;
    void* metaballTexture_ = nullptr;
    void* wispTexture_ = nullptr;
    void* atlasTexture_ = nullptr;
    void* stratusTexture_ = nullptr;
    WkMap<std::string, void*> atlasCache_;
    AtlasList atlasList_;
    void* noiseVolumeTexture_ = nullptr;
    int dimension_ = 64;
    Platform::Mutex* mutex_;
};

} // namespace Welkara
