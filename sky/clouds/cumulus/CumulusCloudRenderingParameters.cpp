/*
 * Creates one settings object for each stream, lets the stream find it again and fills it from the
 * configuration. The kind object ties these together: registration puts its address in the
 * factories' list, and the getter looks the settings up by that same object. The constructor
 * starts from built-in values, which present keys replace. The card atlas and the fog counter are
 * working state that changes as frames are drawn.
 */
#include "CumulusCloudRenderingParameters.h"

#include "CardAtlas.h"
#include "core/SkyObjectFactories.h"

#include <Welkara/Extension/Configuration.h>
#include <Welkara/Extension/MathFunctions.h>
#include <Welkara/Extension/StreamObjectKind.h>

#include <cmath>

namespace Welkara {

namespace {

// Made with each stream, from its unit scale, and deleted with it.
constexpr StreamObjectKind kCumulusSettingsKind = {
    [](ThreadCameraStreamData* stream, int) -> void* {
        return new CumulusCloudRenderingParameters(stream->GetUnitScale());
    },
    [](void* made) { delete static_cast<CumulusCloudRenderingParameters*>(made); }};

} // namespace

void RegisterCumulusCloudRenderingParameters(SkyObjectFactories& factories)
{
    // The list keeps a pointer, which stays valid because the kind has static storage.
    factories.streamSettings.push_back(&kCumulusSettingsKind);
}

CumulusCloudRenderingParameters* ThreadCameraStreamData::GetCumulusCloudRenderingParameters() const
{
    return static_cast<CumulusCloudRenderingParameters*>(FindStreamObject(kCumulusSettingsKind));
}

CumulusCloudRenderingParameters::CumulusCloudRenderingParameters(double unitScale)
    : sortingThreshold_(std::cos(DegreesToRadians(10.0))), lightingAttenuation_(2000.0),
      lightingAttenuationHiRes_(3000.0)
{
    // Read through a signed int because the field is unsigned, and stored only when the key is
    // present.
    int fogRefreshFrequency = static_cast<int>(fogRefreshFrequency_);
    if (Configuration::GetInt("cumulus-fog-refresh-frequency", fogRefreshFrequency))
        fogRefreshFrequency_ = static_cast<std::uint32_t>(fogRefreshFrequency);

    // The key is in degrees but the field holds a cosine, so a larger angle gives a smaller
    // threshold: 60 degrees gives 0.5, against about 0.985 for the default 10.
    double sortingAngle = 0.0;
    if (Configuration::GetDouble("cumulus-sorting-threshold-angle", sortingAngle))
        sortingThreshold_ = std::cos(DegreesToRadians(sortingAngle));

    Configuration::GetInt("cumulus-recompile-budget", recompileBudget_);
    Configuration::GetDouble("cumulus-lighting-attenuation", lightingAttenuation_);
    Configuration::GetDouble("cumulus-lighting-attenuation-hi-res", lightingAttenuationHiRes_);
    // Scaled after the keys are read, so the defaults of 2000 and 3000 are converted just like
    // configured lengths.
    lightingAttenuation_ *= unitScale;
    lightingAttenuationHiRes_ *= unitScale;

    Configuration::GetBool("disable-cloud-growth", disableCloudGrowth_);
    Configuration::GetBool("cull-interior-voxels", cullInteriorVoxels_);
    Configuration::GetDouble("cumulus-cull-fade-threshold", cullFadeThreshold_);
    Configuration::GetDouble("metaball-color-randomness", colorRandomness_);
    Configuration::GetDouble("metaball-color-randomness-hi-res", colorRandomnessHiRes_);
    Configuration::GetFloat("cumulus-voxel-size-variation", voxelSizeVariation_);
    Configuration::GetBool("cumulus-darken-with-density", darkenWithDensity_);
    Configuration::GetDouble("cumulus-density-darkening", densityDarkening_);
    Configuration::GetBool("cumulus-spread-out-fog", spreadOutFog_);
    Configuration::GetBool("cloud-atlas-normal-blend", cloudAtlasNormalBlend_);
    Configuration::GetBool("cumulus-cloud-cards", cloudCards_);
}

// Defined here, where CardAtlas is a complete type, because the unique_ptr member has to delete
// it.
CumulusCloudRenderingParameters::~CumulusCloudRenderingParameters() = default;

CardAtlas* CumulusCloudRenderingParameters::GetCardAtlas(Renderer* renderer)
{
    // An atlas of the wrong side is dropped only once no region of it is in use; until then the
    // old one is still returned. After a drop, the next test makes the new one in the same call,
    // or returns null if the side is 0 or there is no renderer.
    if (cardAtlas_ && cardAtlas_->GetSide() != cardAtlasSide_ && cardAtlas_->GetRegionCount() == 0) cardAtlas_.reset();
    if (!cardAtlas_ && cardAtlasSide_ > 0 && renderer)
        cardAtlas_ = std::make_unique<CardAtlas>(renderer, cardAtlasSide_);
    return cardAtlas_.get();
}

std::uint32_t CumulusCloudRenderingParameters::NextFogRefreshCounter()
{
    // Wrapping before the increment keeps the result below the frequency. A frequency of 0 or 1
    // returns 0 on every call.
    if (fogRefreshCounter_ >= fogRefreshFrequency_) fogRefreshCounter_ = 0;
    return fogRefreshCounter_++;
}

} // namespace Welkara
