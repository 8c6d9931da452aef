// The demo scene's interactive cloud decks: a cirrus sheet and a stratus
// layer over the scene, each made anew through the sky's deck factory when
// its settings change.
#include "Environment.h"

#include <Welkara/Atmosphere.h>
#include <Welkara/AtmosphericConditions.h>
#include <Welkara/CloudLayer.h>
#include <Welkara/CloudLayerFactory.h>
#include <Welkara/CloudType.h>

namespace {

// Removes the deck the handle names and clears the handle.
void RemoveDeck(Welkara::Atmosphere* atmosphere, int& handle)
{
    // Handle 0 means no deck, which is how a rebuild with the deck disabled leaves it.
    if (handle != 0)
        atmosphere->GetConditions()->RemoveCloudLayer(handle, nullptr, true, true);
    // Both rebuilds can return before adding a new deck; the cleared handle keeps the next one
    // from removing the old deck twice.
    handle = 0;
}

} // namespace

void Environment::RebuildCirrusLayer()
{
    if (!m_atmosphere)
        return;
    // Comes before the enabled test, so that switching the deck off is a rebuild that stops after
    // the removal.
    RemoveDeck(m_atmosphere, m_cirrusHandle);
    if (!m_cirrusEnabled)
        return;
    Welkara::CloudLayer* deck = Welkara::CloudLayerFactory::Create(Welkara::CloudType::Cirrus, m_atmosphere);
    if (!deck)
        return;
    deck->SetBaseAltitude(m_cirrusAltitude, true, nullptr);
    deck->SetThickness(500.0);
    deck->SetBaseWidth(100000.0);
    deck->SetBaseLength(100000.0);
    deck->SetLayerPosition(g_layerCenter[0], g_layerCenter[1], nullptr);
    deck->SeedClouds(m_atmosphere, nullptr);
    deck->SetWrapAroundCamera(true);
    // The handle is all that is kept of the deck here; the next rebuild needs it for the removal.
    m_cirrusHandle = m_atmosphere->GetConditions()->AddCloudLayer(deck);
}

// Follows the cirrus rebuild's order, but thickness, density and precipitation come from the
// settings too, and no width or length is set.
void Environment::RebuildStratusLayer()
{
    if (!m_atmosphere)
        return;
    RemoveDeck(m_atmosphere, m_stratusHandle);
    if (!m_stratusEnabled)
        return;
    Welkara::CloudLayer* deck = Welkara::CloudLayerFactory::Create(Welkara::CloudType::Stratus, m_atmosphere);
    if (!deck)
        return;
    deck->SetWrapAroundCamera(true);
    deck->SetBaseAltitude(m_stratusAltitude, true, nullptr);
    deck->SetThickness(m_stratusThickness);
    // The coverage setting goes in unscaled as the deck's density.
    deck->SetDensity(m_stratusCoverage);
    deck->SetLayerPosition(g_layerCenter[0], g_layerCenter[1], nullptr);
    deck->SetPrecipitation(m_stratusPrecipitationType, m_stratusPrecipitationRate, -1.0, -1.0, false);
    deck->SeedClouds(m_atmosphere, nullptr);
    m_stratusHandle = m_atmosphere->GetConditions()->AddCloudLayer(deck);
}

void Environment::SetCirrusSettings(double altitude, bool enabled)
{
    m_cirrusAltitude = altitude;
    m_cirrusEnabled = enabled;
    // Reads the fields just stored, so it has to come after them.
    RebuildCirrusLayer();
}

void Environment::GetCirrusSettings(double& altitude, bool& enabled) const
{
    altitude = m_cirrusAltitude;
    enabled = m_cirrusEnabled;
}

// Does not compare old and new values: with the deck enabled, a change of the precipitation rate
// alone still removes it and seeds another.
void Environment::SetStratusSettings(double altitude, double thickness, double coverage, bool enabled,
                                     int precipitationType, double precipitationRate)
{
    m_stratusAltitude = altitude;
    m_stratusThickness = thickness;
    m_stratusCoverage = coverage;
    m_stratusEnabled = enabled;
    m_stratusPrecipitationType = precipitationType;
    m_stratusPrecipitationRate = precipitationRate;
    RebuildStratusLayer();
}

// Answers from the stored settings, not from the deck, so values set with enabled false still come
// back.
void Environment::GetStratusSettings(double& altitude, double& thickness, double& coverage, bool& enabled,
                                     int& precipitationType, double& precipitationRate) const
{
    altitude = m_stratusAltitude;
    thickness = m_stratusThickness;
    coverage = m_stratusCoverage;
    enabled = m_stratusEnabled;
    precipitationType = m_stratusPrecipitationType;
    precipitationRate = m_stratusPrecipitationRate;
}
