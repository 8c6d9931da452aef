// The two scenes the demo shows: the tour's decks and buttons, and the
// interactive scene with the decks the settings dialogs configure.
#include "Environment.h"

#include "LightningFlash.h"
#include "base/SceneFlags.h"
#include "models/Buoy.h"
#include "models/ContainerShip.h"
#include "models/CruiseShip.h"
#include "models/Helicopter.h"
#include "ui/WaitCursor.h"

#include <Welkara/Atmosphere.h>
#include <Welkara/AtmosphericConditions.h>
#include <Welkara/CloudLayer.h>
#include <Welkara/CloudLayerFactory.h>
#include <Welkara/CloudType.h>

namespace {

// Decks of the interactive scene and of the overcast tour steps are centred
// here (x, z).
constexpr double kCumulusCentre[2] = {73091.0, -31952.0};
constexpr double kOvercastCentre[2] = {50655.98, -75202.84};
constexpr double kTourCumulusCentre[2] = {60324.0, -17649.0};
constexpr double kThunderheadCentre[2] = {53000.0, -1000.0};

// The settings every tour deck starts from.
void ConfigureDeck(Welkara::CloudLayer* deck, double base, double thickness, double size, double density)
{
    deck->SetBaseAltitude(base, true, nullptr);
    deck->SetThickness(thickness);
    deck->SetBaseLength(size);
    deck->SetBaseWidth(size);
    deck->SetDensity(density);
}

void PlaceDeck(Welkara::CloudLayer* deck, const double centre[2], bool shown)
{
    deck->SetLayerPosition(centre[0], centre[1], nullptr);
    deck->SetEnabled(shown, 0, nullptr, true);
}

} // namespace

Welkara::CloudLayer* Environment::CreateDeck(int type, bool chosen)
{
    // A kind the sky cannot make gives no deck; the scene goes on without it.
    return chosen && m_parts.atmosphere ? Welkara::CloudLayerFactory::Create(type, m_parts.atmosphere) : nullptr;
}

int Environment::AddDeck(Welkara::CloudLayer* deck)
{
    if (!deck)
        return 0;
    return m_parts.atmosphere->GetConditions()->AddCloudLayer(deck);
}

void Environment::RemoveDeck(int& handle)
{
    if (m_parts.atmosphere && handle != 0)
        m_parts.atmosphere->GetConditions()->RemoveCloudLayer(handle, nullptr, true, true);
    handle = 0;
}

void Environment::RemoveAllDecks()
{
    m_deckGrowth->DiscardAll();
    if (m_parts.atmosphere)
        m_parts.atmosphere->GetConditions()->RemoveAllCloudLayers(nullptr, true, true);
    m_cumulusHandle = m_stratusHandle = m_cirrusHandle = 0;
}

void Environment::BuildTourScene()
{
    SetWind(180, 10);
    RemoveAllDecks();
    RebuildCirrusLayer();

    m_tourCumulus = CreateDeck(Welkara::CloudType::CumulusCongestus, m_deckChoice.cumulus);
    m_tourStratocumulus = CreateDeck(Welkara::CloudType::Stratocumulus, m_deckChoice.stratocumulus);
    if (m_tourCumulus) {
        ConfigureDeck(m_tourCumulus, 1200, 1000, 50000, 0.7);
        m_tourCumulus->SetGrowthAnimation(0.001, false, 0, 0);
        m_tourCumulus->alpha = 0.6;
        m_tourCumulus->fadeEdges = true;
        m_tourCumulus->SetWrapAroundCamera(true);
    }
    if (m_tourStratocumulus) {
        ConfigureDeck(m_tourStratocumulus, 2200, 5000, 50000, 0.7);
        m_tourStratocumulus->SetGrowthAnimation(0.001, false, 0, 0);
        m_tourStratocumulus->alpha = 1.0;
        m_tourStratocumulus->fadeEdges = false;
        m_tourStratocumulus->SetWrapAroundCamera(true);
    }
    for (Welkara::CloudLayer* deck : {m_tourCumulus, m_tourStratocumulus})
        if (deck)
            PlaceDeck(deck, kTourCumulusCentre, deck == m_tourCumulus);

    m_tourCumulonimbus = CreateDeck(Welkara::CloudType::Cumulonimbus, m_deckChoice.cumulonimbus);
    if (Welkara::CloudLayer* deck = m_tourCumulonimbus) {
        ConfigureDeck(deck, 1000, 10000, 10000, 1.0);
        deck->SetGrowthAnimation(0.2, false, 0, 0);
        deck->SetCloudWrapping(false);
        deck->SetWrapAroundCamera(false);
        deck->AddLightningListener(&g_lightningListener);
        if (deck->SupportsOptionFlag())
            deck->SetOptionFlag(m_cumulusOptionFlag);
        PlaceDeck(deck, kThunderheadCentre, false);
    }

    // The overcast pair rests on the stratus deck's altitude.
    m_tourOvercast = CreateDeck(Welkara::CloudType::StratocumulusParticle, m_deckChoice.overcast);
    m_tourUpperOvercast = CreateDeck(Welkara::CloudType::StratocumulusParticle, m_deckChoice.overcast);
    for (Welkara::CloudLayer* deck : {m_tourOvercast, m_tourUpperOvercast}) {
        if (!deck)
            continue;
        ConfigureDeck(deck, deck == m_tourOvercast ? m_stratusAltitude : m_stratusAltitude + 3000, 3000, 100000, 1.0);
        deck->SetWrapAroundCamera(true);
        deck->SetPrecipitation(0, 0, -1, -1, false);
        PlaceDeck(deck, kOvercastCentre, false);
    }

    m_tourStratus = CreateDeck(Welkara::CloudType::Stratus, m_deckChoice.stratus);
    if (Welkara::CloudLayer* deck = m_tourStratus) {
        ConfigureDeck(deck, 4000, 1000, 100000, 1.0);
        deck->SetWrapAroundCamera(true);
        deck->fadeEdges = true;
        PlaceDeck(deck, kOvercastCentre, false);
    }

    // Grown in the order the tour first needs them, from what the sky is
    // now, as if grown at once. A deck the sky cannot grow yet goes to it
    // as it is.
    for (Welkara::CloudLayer* deck : {m_tourCumulus, m_tourCumulonimbus, m_tourStratus, m_tourStratocumulus,
             m_tourOvercast, m_tourUpperOvercast}) {
        if (deck && deck->BeginGrowth(m_parts.atmosphere, nullptr))
            m_deckGrowth->Add(deck);
        else if (deck)
            AddDeck(deck);
    }

    m_buttons.BuildTourButtons();
    SetWind(180, 20);
    m_view.terrainDrawDistance = 40000;
    m_view.relightRequested = true;
}

void Environment::EnterInteractiveMode()
{
    SetWind(180, 5);
    m_view.caption[0] = '\0';
    // A splash or a fade the tour had running would otherwise stay over the
    // view for good: the tour that ends them no longer runs.
    g_splashMode = false;
    m_view.fadeAlpha = 0.0;
    m_fadeInDuration = 0;
    m_fadeOutDuration = 0;

    RemoveAllDecks();
    m_tourCumulus = m_tourCumulonimbus = m_tourOvercast = m_tourUpperOvercast = m_tourStratus =
        m_tourStratocumulus = nullptr;
    RebuildCirrusLayer();
    RebuildCumulusLayer();
    // The stratus deck waits for its settings to be changed.

    // The sky's own clock first: the time set on the tour's fast clock would
    // jump by whatever lies between the two clocks' readings.
    SetSkyTimer(false);
    m_world.EditTime([](Welkara::LocalTime& time) {
        time.SetHour(14);
        time.SetMinute(0);
    });
    PlaceCamera(68091, 1304, -36952, -233, 1);
    m_view.terrainDrawDistance = 100000;
    m_view.visibility = 100000;

    m_buttons.BuildInteractiveButtons();
    if (m_parts.atmosphere)
        m_parts.atmosphere->GetConditions()->SetTurbidity(3.0);

    g_cloudShadowsOn = true;
    m_view.relightRequested = true;
    g_oceanHeightMapOn = true;
    g_reflectionsOn = true;
    g_drawOcean = true;
    g_crepuscularRaysOn = false;
    DetachSceneCameras();
}

void Environment::DetachSceneCameras()
{
    for (Model3D* model : m_parts.Models())
        if (model)
            model->DetachCamera();
}

void Environment::RebuildCirrusLayer()
{
    WaitCursor wait;
    RemoveDeck(m_cirrusHandle);
    if (!m_cirrusEnabled)
        return;
    Welkara::CloudLayer* deck = CreateDeck(Welkara::CloudType::Cirrus, m_deckChoice.cirrus);
    if (!deck)
        return;
    deck->SetBaseAltitude(m_cirrusAltitude, true, nullptr);
    deck->SetThickness(500);
    deck->SetBaseWidth(100000);
    deck->SetBaseLength(100000);
    deck->SetLayerPosition(g_layerCenter[0], g_layerCenter[1], nullptr);
    // The sheet follows the camera but ends 50 km out, some 8 degrees up:
    // it fades out toward its border, which the seeding builds in only for
    // a deck that already wraps.
    deck->SetWrapAroundCamera(true);
    deck->fadeEdges = true;
    deck->SeedClouds(m_parts.atmosphere, nullptr);
    m_cirrusHandle = AddDeck(deck);
}

void Environment::RebuildCumulusLayer()
{
    WaitCursor wait;
    RemoveDeck(m_cumulusHandle);
    if (!m_cumulusEnabled)
        return;
    Welkara::CloudLayer* deck = CreateDeck(m_cumulusType, m_deckChoice.cumulus);
    if (!deck)
        return;
    const bool thick = m_cumulusType == Welkara::CloudType::Cumulonimbus ||
                       m_cumulusType == Welkara::CloudType::Stratocumulus;
    deck->SetBaseAltitude(m_cumulusBaseAltitude, true, nullptr);
    deck->SetThickness(thick ? 3000 : 100);
    deck->SetBaseWidth(m_cumulusSize);
    deck->SetBaseLength(m_cumulusSize);
    deck->SetDensity(m_cumulusCoverage);
    deck->SetLayerPosition(kCumulusCentre[0], kCumulusCentre[1], nullptr);
    deck->SetPrecipitation(m_cumulusPrecipitationType, m_cumulusPrecipitationRate, -1, -1, false);
    // A thunderhead stands where it was put.
    if (m_cumulusType != Welkara::CloudType::Cumulonimbus)
        deck->SetWrapAroundCamera(true);
    if (m_cumulusType == Welkara::CloudType::CumulusMediocris ||
        m_cumulusType == Welkara::CloudType::CumulusCongestus ||
        m_cumulusType == Welkara::CloudType::CumulusCongestusHiRes)
        deck->fadeEdges = true;
    deck->alpha = 0.6;
    deck->SeedClouds(m_parts.atmosphere, nullptr);
    deck->AddLightningListener(&g_lightningListener);
    if (deck->SupportsOptionFlag())
        deck->SetOptionFlag(m_cumulusOptionFlag);
    m_cumulusHandle = AddDeck(deck);
}

void Environment::RebuildStratusLayer()
{
    WaitCursor wait;
    RemoveDeck(m_stratusHandle);
    if (!m_stratusEnabled)
        return;
    Welkara::CloudLayer* deck = CreateDeck(Welkara::CloudType::Stratus, m_deckChoice.stratus);
    if (!deck)
        return;
    deck->SetWrapAroundCamera(true);
    deck->SetBaseAltitude(m_stratusAltitude, true, nullptr);
    deck->SetThickness(m_stratusThickness);
    deck->SetDensity(m_stratusCoverage);
    deck->SetLayerPosition(g_layerCenter[0], g_layerCenter[1], nullptr);
    deck->SetPrecipitation(m_stratusPrecipitationType, m_stratusPrecipitationRate, -1, -1, false);
    deck->SeedClouds(m_parts.atmosphere, nullptr);
    m_stratusHandle = AddDeck(deck);
}
