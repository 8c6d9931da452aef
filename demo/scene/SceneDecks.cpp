/*
 * Builds the cloud decks of the tour and of the interactive scene and hands them to the sky's
 * conditions. An interactive deck is made, seeded and added in one call and is then known by its
 * handle. The tour's decks are made and configured together, then pass through m_growth, whose
 * finish step adds each to the sky, while m_tour keeps plain pointers for showing and moving them.
 * Both ways start at CreateDeck, which may give null. The growth must still exist when all decks
 * are removed, when the tour's are made and when they are asked whether they are ready.
 */
#include "SceneDecks.h"

#include "LightningFlash.h"
#include "SceneParts.h"
#include "SkyFileNotices.h"
#include "ui/WaitCursor.h"

#include <HalvanePlatform/DebugOutput.h>
#include <Welkara/Atmosphere.h>
#include <Welkara/AtmosphericConditions.h>
#include <Welkara/CloudLayer.h>
#include <Welkara/CloudLayerFactory.h>
#include <Welkara/CloudType.h>

#include <algorithm>
#include <limits>

// The interactive stratus and the cirrus are centred here (x, z). The header's extern declaration
// gives this const its external linkage.
const double g_layerCenter[2] = {60134.0, -17222.0};

namespace {

// Decks of the interactive scene and of the overcast tour steps are centred
// here (x, z).
constexpr double kCumulusCentre[2] = {73091.0, -31952.0};
constexpr double kOvercastCentre[2] = {50655.98, -75202.84};
constexpr double kTourCumulusCentre[2] = {60324.0, -17649.0};
constexpr double kThunderheadCentre[2] = {53000.0, -1000.0};

constexpr TourDeck kTourDecks[] = {
    kCumulusDeck, kCumulonimbusDeck, kStratusDeck, kStratocumulusDeck, kOvercastDeck, kUpperOvercastDeck};

// Counts the clear bits below the lowest set one: kStratocumulusDeck, 8, passes places 0, 1 and 2
// and gives 3, its index in m_tour. Zero must not be passed, as the loop ends only at a set bit.
int Place(TourDeck deck)
{
    int place = 0;
    while (!(deck & (1u << place)))
        ++place;
    return place;
}

// The settings every tour deck starts from.
void ConfigureDeck(Welkara::CloudLayer* deck, double base, double thickness, double size, double density)
{
    deck->SetBaseAltitude(base, true, nullptr);
    deck->SetThickness(thickness);
    deck->SetBaseLength(size);
    deck->SetBaseWidth(size);
    deck->SetDensity(density);
}

// A deck seeded short of its density (a cumulus deck whose clouds would
// pass what a seeding may grow), or not at all (a stratocumulus volume
// longer than the renderer's 3D textures), says why, with its figures.
void ReportShortfall(const Welkara::CloudLayer* deck)
{
    if (const char* why = deck->GetSeedingShortfall())
        Platform::ShowAlert("Halvane", why);
}

void PlaceDeck(Welkara::CloudLayer* deck, const double centre[2], bool shown)
{
    deck->SetLayerPosition(centre[0], centre[1], nullptr);
    deck->SetEnabled(shown, 0, nullptr, true);
}

} // namespace

SceneDecks::SceneDecks(const SceneParts& parts) : m_parts(parts)
{
    DeckGrowth::Steps steps;
    steps.grow = [](Welkara::CloudLayer* deck) { deck->Grow(); };
    steps.finish = [this](Welkara::CloudLayer* deck) {
        deck->FinishGrowth();
        ReportShortfall(deck);
        AddDeck(deck);
    };
    // Through the sky's own release of a deck it holds.
    steps.discard = [this](Welkara::CloudLayer* deck) {
        // RemoveDeck works by handle, so a deck that never reached the sky is added first to get
        // one.
        int handle = AddDeck(deck);
        RemoveDeck(handle);
    };
    m_growth = std::make_unique<DeckGrowth>(std::move(steps));
}

// m_growth is the last member and so is destroyed first, while the members its steps reach through
// their captured this are still there.
SceneDecks::~SceneDecks() = default;

Welkara::CloudLayer* SceneDecks::CreateDeck(int type, bool chosen)
{
    // A kind not chosen, or a sky that has not started, gives null. A deck that is returned
    // belongs to the caller until AddDeck or the growth takes it.
    Welkara::CloudLayer* deck =
        chosen && m_parts.atmosphere ? Welkara::CloudLayerFactory::Create(type, m_parts.atmosphere) : nullptr;
    // A kind whose settings the sky's configuration lacks would grow
    // nothing: it is no deck either, and is named once.
    if (deck && deck->GetMissingSetting()) {
        m_parts.skyNotices->ReportMissingSetting(type, deck->GetMissingSetting());
        delete deck;
        return nullptr;
    }
    return deck;
}

int SceneDecks::AddDeck(Welkara::CloudLayer* deck)
{
    if (!deck)
        return 0;
    return m_parts.atmosphere->GetConditions()->AddCloudLayer(deck);
}

// Takes the handle by reference and zeroes it, so a second call does nothing and the owner reads
// it as no deck.
void SceneDecks::RemoveDeck(int& handle)
{
    if (m_parts.atmosphere && handle != 0)
        m_parts.atmosphere->GetConditions()->RemoveCloudLayer(handle, nullptr, true, true);
    handle = 0;
}

void SceneDecks::RemoveAllDecks()
{
    // The decks still waiting go first: their discard step passes each through the conditions,
    // which the sweep below then empties.
    m_growth->DiscardAll();
    if (m_parts.atmosphere)
        m_parts.atmosphere->GetConditions()->RemoveAllCloudLayers(nullptr, true, true);
    // The decks these named are gone; a handle left standing would make the next rebuild try to
    // remove its deck again.
    m_cumulusHandle = m_stratusHandle = m_cirrusHandle = 0;
    for (Welkara::CloudLayer*& deck : m_tour)
        deck = nullptr;
}

void SceneDecks::BuildTourDecks()
{
    RemoveAllDecks();
    // The cirrus is seeded and in the sky when this returns; the tour's decks may still be waiting
    // in the growth.
    RebuildCirrusLayer();
    MakeTourDecks();
}

void SceneDecks::BuildInteractiveDecks()
{
    RemoveAllDecks();
    RebuildCirrusLayer();
    RebuildCumulusLayer();
}

void SceneDecks::MakeTourDecks()
{
    // These are references into m_tour, so assigning them fills the array, with null for a deck
    // that was not made.
    Welkara::CloudLayer*& cumulus = m_tour[Place(kCumulusDeck)];
    Welkara::CloudLayer*& stratocumulus = m_tour[Place(kStratocumulusDeck)];
    cumulus = CreateDeck(Welkara::CloudType::CumulusCongestus, m_choice.cumulus);
    stratocumulus = CreateDeck(Welkara::CloudType::Stratocumulus, m_choice.stratocumulus);
    if (cumulus) {
        ConfigureDeck(cumulus, 1200, 1000, 50000, 0.7);
        cumulus->SetGrowthAnimation(0.001, false, 0, 0);
        cumulus->alpha = 0.6;
        cumulus->fadeEdges = true;
        cumulus->SetWrapAroundCamera(true);
    }
    if (stratocumulus) {
        ConfigureDeck(stratocumulus, 2200, 5000, 50000, 0.7);
        stratocumulus->SetGrowthAnimation(0.001, false, 0, 0);
        stratocumulus->alpha = 1.0;
        stratocumulus->fadeEdges = false;
        stratocumulus->SetWrapAroundCamera(true);
    }
    // The two share a centre, and only the cumulus starts shown; the stratocumulus stays hidden
    // until ShowTourDecks enables it.
    for (Welkara::CloudLayer* deck : {cumulus, stratocumulus})
        if (deck)
            PlaceDeck(deck, kTourCumulusCentre, deck == cumulus);

    Welkara::CloudLayer*& thunderhead = m_tour[Place(kCumulonimbusDeck)];
    thunderhead = CreateDeck(Welkara::CloudType::Cumulonimbus, m_choice.cumulonimbus);
    if (Welkara::CloudLayer* deck = thunderhead) {
        ConfigureDeck(deck, 1000, 10000, 10000, 1.0);
        deck->SetGrowthAnimation(0.2, false, 0, 0);
        deck->SetCloudWrapping(false);
        deck->SetWrapAroundCamera(false);
        deck->AddLightningListener(&g_lightningListener);
        // The flag comes from the interactive cumulus settings as they stand now; a later
        // SetCumulus does not reach this deck.
        if (deck->SupportsOptionFlag())
            deck->SetOptionFlag(m_cumulus.optionFlag);
        PlaceDeck(deck, kThunderheadCentre, false);
    }

    // The overcast pair rests on the stratus deck's altitude.
    Welkara::CloudLayer*& overcast = m_tour[Place(kOvercastDeck)];
    Welkara::CloudLayer*& upperOvercast = m_tour[Place(kUpperOvercastDeck)];
    overcast = CreateDeck(Welkara::CloudType::StratocumulusParticle, m_choice.overcast);
    upperOvercast = CreateDeck(Welkara::CloudType::StratocumulusParticle, m_choice.overcast);
    for (Welkara::CloudLayer* deck : {overcast, upperOvercast}) {
        if (!deck)
            continue;
        // With the default stratus altitude of 1800 the lower deck's base is at 1800 and the upper
        // one's at 4800, so the upper begins where the lower's thickness of 3000 ends.
        ConfigureDeck(deck, deck == overcast ? m_stratus.altitude : m_stratus.altitude + 3000, 3000, 100000, 1.0);
        deck->SetWrapAroundCamera(true);
        deck->SetPrecipitation(0, 0, -1, -1, false);
        PlaceDeck(deck, kOvercastCentre, false);
    }

    Welkara::CloudLayer*& stratus = m_tour[Place(kStratusDeck)];
    stratus = CreateDeck(Welkara::CloudType::Stratus, m_choice.stratus);
    if (Welkara::CloudLayer* deck = stratus) {
        ConfigureDeck(deck, 4000, 1000, 100000, 1.0);
        deck->SetWrapAroundCamera(true);
        deck->fadeEdges = true;
        PlaceDeck(deck, kOvercastCentre, false);
    }

    // Grown in the order the tour first needs them (the bits' order), from
    // what the sky is now, as if grown at once. A deck the sky cannot grow
    // yet, or refuses to, goes to it as it is.
    for (Welkara::CloudLayer* deck : m_tour) {
        // From here the deck is the growth's, until the finish step does what the branch below
        // does at once: report a shortfall and add the deck to the sky. The pointer in m_tour
        // stays the same either way.
        if (deck && deck->BeginGrowth(m_parts.atmosphere, nullptr)) {
            m_growth->Add(deck);
        } else if (deck) {
            ReportShortfall(deck);
            AddDeck(deck);
        }
    }
}

Welkara::CloudLayer* SceneDecks::Tour(TourDeck deck) const
{
    return m_tour[Place(deck)];
}

// Ready stands left of the && so that it is called even after an earlier deck was not ready; the
// other way round, the first such deck would keep the later ones from being asked. An empty set
// counts as ready.
bool SceneDecks::TourDecksReady(unsigned decks)
{
    bool ready = true;
    for (TourDeck deck : kTourDecks)
        if (decks & deck)
            ready = m_growth->Ready(Tour(deck)) && ready;
    return ready;
}

// Goes through m_tour and not through handles, so a deck still waiting to grow takes the setting
// too. Decks that were not made are passed over.
void SceneDecks::ShowTourDecks(unsigned decks, bool shown)
{
    for (TourDeck deck : kTourDecks)
        if ((decks & deck) && Tour(deck))
            Tour(deck)->SetEnabled(shown, 0, nullptr, true);
}

// Gives each deck of the set the same base. The overcast pair keeps its 3000 of separation only
// when the two are moved by separate calls.
void SceneDecks::SetTourDeckBase(unsigned decks, double altitude)
{
    for (TourDeck deck : kTourDecks)
        if ((decks & deck) && Tour(deck))
            Tour(deck)->SetBaseAltitude(altitude, true, nullptr);
}

void SceneDecks::ReturnDecksFromDrift()
{
    if (!m_parts.atmosphere)
        return;
    // Walks what the conditions hold and not m_tour, so the cirrus is returned as well.
    for (const auto& entry : m_parts.atmosphere->GetConditions()->GetCloudLayers())
        entry.second->ReturnFromDrift(nullptr);
}

void SceneDecks::SetCumulus(const CumulusSettings& settings)
{
    // Stored first, because the rebuild takes its values from m_cumulus; the stratus and cirrus
    // setters follow the same order.
    m_cumulus = settings;
    RebuildCumulusLayer();
}

void SceneDecks::SetStratus(const StratusSettings& settings)
{
    m_stratus = settings;
    RebuildStratusLayer();
}

void SceneDecks::SetCirrus(const CirrusSettings& settings)
{
    m_cirrus = settings;
    RebuildCirrusLayer();
}

// Goes by the handles and not by the enabled flags, so an enabled deck that could not be made does
// not count. With cumulus at 1500, cirrus at 8000 and no stratus the result is 1500.
double SceneDecks::LowestInteractiveBase() const
{
    double lowest = std::numeric_limits<double>::infinity();
    if (m_cumulusHandle != 0)
        lowest = std::min(lowest, m_cumulus.baseAltitude);
    if (m_stratusHandle != 0)
        lowest = std::min(lowest, m_stratus.altitude);
    if (m_cirrusHandle != 0)
        lowest = std::min(lowest, m_cirrus.altitude);
    return lowest;
}

void SceneDecks::RebuildCirrusLayer()
{
    WaitCursor wait;
    // This leaves the handle at 0, so the early returns below end with no deck and not with a
    // stale handle.
    RemoveDeck(m_cirrusHandle);
    if (!m_cirrus.enabled)
        return;
    Welkara::CloudLayer* deck = CreateDeck(Welkara::CloudType::Cirrus, m_choice.cirrus);
    if (!deck)
        return;
    deck->SetBaseAltitude(m_cirrus.altitude, true, nullptr);
    deck->SetThickness(500);
    deck->SetBaseWidth(100000);
    deck->SetBaseLength(100000);
    deck->SetLayerPosition(g_layerCenter[0], g_layerCenter[1], nullptr);
    // The sheet follows the camera but ends 50 km out, some 8 degrees up:
    // it fades out toward its border, which the seeding builds in only for
    // a deck that already wraps.
    deck->SetWrapAroundCamera(true);
    deck->fadeEdges = true;
    // Seeds within the call, unlike the tour's decks, so the caller waits until the deck is done.
    deck->SeedClouds(m_parts.atmosphere, nullptr);
    m_cirrusHandle = AddDeck(deck);
}

void SceneDecks::RebuildCumulusLayer()
{
    WaitCursor wait;
    RemoveDeck(m_cumulusHandle);
    if (!m_cumulus.enabled)
        return;
    const int type = m_cumulus.type;
    // The cumulus choice governs this deck whatever its type, so a cumulonimbus asked for here
    // does not depend on m_choice.cumulonimbus.
    Welkara::CloudLayer* deck = CreateDeck(type, m_choice.cumulus);
    if (!deck)
        return;
    // Cumulonimbus and stratocumulus get a thickness of 3000, the other types 100; the settings
    // carry no thickness for this deck.
    const bool thick = type == Welkara::CloudType::Cumulonimbus || type == Welkara::CloudType::Stratocumulus;
    deck->SetBaseAltitude(m_cumulus.baseAltitude, true, nullptr);
    deck->SetThickness(thick ? 3000 : 100);
    deck->SetBaseWidth(m_cumulus.size);
    deck->SetBaseLength(m_cumulus.size);
    deck->SetDensity(m_cumulus.coverage);
    deck->SetLayerPosition(kCumulusCentre[0], kCumulusCentre[1], nullptr);
    deck->SetPrecipitation(m_cumulus.precipitationType, m_cumulus.precipitationRate, -1, -1, false);
    // A thunderhead stands where it was put.
    if (type != Welkara::CloudType::Cumulonimbus)
        deck->SetWrapAroundCamera(true);
    if (type == Welkara::CloudType::CumulusMediocris || type == Welkara::CloudType::CumulusCongestus ||
        type == Welkara::CloudType::CumulusCongestusHiRes)
        deck->fadeEdges = true;
    deck->alpha = 0.6;
    // Wrapping and edge fading must be set by now, since the seeding builds the fade in only for a
    // deck that already wraps.
    deck->SeedClouds(m_parts.atmosphere, nullptr);
    ReportShortfall(deck);
    deck->AddLightningListener(&g_lightningListener);
    if (deck->SupportsOptionFlag())
        deck->SetOptionFlag(m_cumulus.optionFlag);
    m_cumulusHandle = AddDeck(deck);
}

void SceneDecks::RebuildStratusLayer()
{
    WaitCursor wait;
    RemoveDeck(m_stratusHandle);
    if (!m_stratus.enabled)
        return;
    Welkara::CloudLayer* deck = CreateDeck(Welkara::CloudType::Stratus, m_choice.stratus);
    if (!deck)
        return;
    // Set ahead of SeedClouds, as in the other two rebuilds, so that the seeding sees a deck that
    // wraps.
    deck->SetWrapAroundCamera(true);
    deck->SetBaseAltitude(m_stratus.altitude, true, nullptr);
    deck->SetThickness(m_stratus.thickness);
    deck->SetDensity(m_stratus.coverage);
    deck->SetLayerPosition(g_layerCenter[0], g_layerCenter[1], nullptr);
    deck->SetPrecipitation(m_stratus.precipitationType, m_stratus.precipitationRate, -1, -1, false);
    deck->SeedClouds(m_parts.atmosphere, nullptr);
    m_stratusHandle = AddDeck(deck);
}
