#pragma once
// Per-stream settings of the cumulus decks, read once from the configuration,
// with the counters that pace their per-frame work.
#include <Welkara/MemObject.h>

#include <cstdint>
#include <memory>

namespace Welkara {

class CardAtlas;
class Renderer;
struct SkyObjectFactories;

class CumulusCloudRenderingParameters : public MemObject {
public:
    // Lengths read in metres are multiplied by unitScale.
    explicit CumulusCloudRenderingParameters(double unitScale);
    virtual ~CumulusCloudRenderingParameters();

    // Cosine of the view-angle change that makes a cloud re-sort its puffs.
    double GetSortingThreshold() const { return sortingThreshold_; }

    int GetRecompilesThisFrame() const { return recompilesThisFrame_; }
    void CountRecompile() { ++recompilesThisFrame_; }
    // Starts a frame's pass over the clouds: no re-sorts and no clouds drawn
    // into their cards yet.
    void ResetRecompileCount()
    {
        recompilesThisFrame_ = 0;
        impostorCapturesThisFrame_ = 0;
        ++passes_;
    }
    // The passes started so far: the clock an unused card ages by. A card not
    // drawn for more than kCardIdlePasses lets its texture go.
    std::uint32_t GetPassCount() const { return passes_; }
    static constexpr std::uint32_t kCardIdlePasses = 120;
    int GetRecompileBudget() const { return recompileBudget_; }
    int GetImpostorCapturesThisFrame() const { return impostorCapturesThisFrame_; }
    void CountImpostorCapture() { ++impostorCapturesThisFrame_; }
    // Whether distant clouds may be drawn through cards ("cumulus-cloud-cards",
    // on by default); off, every cloud draws its puffs, as exact as they are.
    bool GetCloudCards() const { return cloudCards_; }
    void SetCloudCards(bool on) { cloudCards_ = on; }
    // The clouds holding a card's texture.
    int GetCardTextures() const { return cardTextures_; }
    void CountCardTextures(int change) { cardTextures_ += change; }
    // The texture the clouds' cards share on a rasterizer on the host, made
    // when first asked for; null when its side is 0.
    CardAtlas* GetCardAtlas(Renderer* renderer);
    // Its side in texels, 0 for a texture of each card's own: it takes
    // effect once no card holds a region of the texture made before.
    void SetCardAtlasSide(int side) { cardAtlasSide_ = side; }
    static constexpr int kCardAtlasSide = 2048;

    double GetColorRandomness() const { return colorRandomness_; }
    double GetColorRandomnessHiRes() const { return colorRandomnessHiRes_; }
    float GetVoxelSizeVariation() const { return voxelSizeVariation_; }
    double GetLightingAttenuation() const { return lightingAttenuation_; }
    double GetLightingAttenuationHiRes() const { return lightingAttenuationHiRes_; }
    bool GetDisableCloudGrowth() const { return disableCloudGrowth_; }
    bool GetCullInteriorVoxels() const { return cullInteriorVoxels_; }
    double GetCullFadeThreshold() const { return cullFadeThreshold_; }
    bool GetDarkenWithDensity() const { return darkenWithDensity_; }
    double GetDensityDarkening() const { return densityDarkening_; }
    bool GetSpreadOutFog() const { return spreadOutFog_; }
    bool GetCloudAtlasNormalBlend() const { return cloudAtlasNormalBlend_; }
    std::uint32_t GetFogRefreshFrequency() const { return fogRefreshFrequency_; }

    // 0, 1, ..., frequency - 1, then 0 again: spreads the fog refresh of the
    // clouds over that many frames.
    std::uint32_t NextFogRefreshCounter();

private:
    double sortingThreshold_;
    std::int32_t recompilesThisFrame_ = 0;
    std::int32_t recompileBudget_ = 1;
    double colorRandomness_ = 0.2;
    double colorRandomnessHiRes_ = 0.4;
    float voxelSizeVariation_ = 0.2f;
    double lightingAttenuation_;
    double lightingAttenuationHiRes_;
    bool disableCloudGrowth_ = true;
    bool cullInteriorVoxels_ = false;
    double cullFadeThreshold_ = 0.1;
    bool darkenWithDensity_ = true;
    double densityDarkening_ = 0.1;
    bool spreadOutFog_ = true;
    bool cloudAtlasNormalBlend_ = false;
    bool cloudCards_ = true;
    std::uint32_t fogRefreshFrequency_ = 10;
    std::uint32_t fogRefreshCounter_ = 0;
    std::int32_t impostorCapturesThisFrame_ = 0;
    std::uint32_t passes_ = 0;
    std::int32_t cardTextures_ = 0;
    int cardAtlasSide_ = kCardAtlasSide;
    std::unique_ptr<CardAtlas> cardAtlas_;
};

// Has every stream make its cumulus settings as it is made.
void RegisterCumulusCloudRenderingParameters(SkyObjectFactories& factories);

} // namespace Welkara
