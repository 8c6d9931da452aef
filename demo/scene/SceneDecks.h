#pragma once
// The scene's cloud decks, each handed to the sky's conditions, which own it
// from then on. The tour's six are made and set up at once and grown later
// (DeckGrowth), in the order the tour first needs them; the tour shows, hides
// and moves them by the bits below. The interactive cumulus, stratus and
// cirrus decks are rebuilt from the settings the dialogs give. A kind the sky
// cannot make, or one the run did not choose (DeckChoice), is no deck.
#include "DeckChoice.h"
#include "DeckGrowth.h"

#include <memory>

namespace Welkara {
class CloudLayer;
} // namespace Welkara

struct SceneParts;

// The tour's decks, as bits of a set.
enum TourDeck : unsigned {
    kCumulusDeck = 1,
    kCumulonimbusDeck = 2,
    kStratusDeck = 4,
    kStratocumulusDeck = 8, // volumetric
    kOvercastDeck = 16,
    kUpperOvercastDeck = 32,
};

struct CumulusSettings {
    int type = 4; // a Welkara::CloudType: congestus
    double baseAltitude = 1500.0;
    double size = 80000.0; // along both horizontal axes
    double coverage = 0.2;
    bool optionFlag = false;
    bool enabled = true;
    int precipitationType = 0;
    double precipitationRate = 0.0;
};

struct StratusSettings {
    double altitude = 1800.0; // also the base of the tour's overcast decks
    double thickness = 200.0;
    double coverage = 1.0;
    bool enabled = false;
    int precipitationType = 1; // rain
    double precipitationRate = 10.0;
};

struct CirrusSettings {
    double altitude = 8000.0;
    bool enabled = true;
};

class SceneDecks {
public:
    explicit SceneDecks(const SceneParts& parts);
    SceneDecks(const SceneDecks&) = delete;
    SceneDecks& operator=(const SceneDecks&) = delete;
    ~SceneDecks();

    void SetChoice(const DeckChoice& choice) { m_choice = choice; }

    // Every deck goes; then the cirrus, and the tour's six waiting to grow.
    void BuildTourDecks();
    // Every deck goes; then the cirrus and the cumulus. The stratus deck
    // waits for its settings to be changed.
    void BuildInteractiveDecks();

    // One of the tour's decks; null when it was not made.
    Welkara::CloudLayer* Tour(TourDeck deck) const;
    // Whether every deck of the set is in the sky. Each is asked: without a
    // worker, asking grows a deck that waits.
    bool TourDecksReady(unsigned decks);
    void ShowTourDecks(unsigned decks, bool shown);
    void SetTourDeckBase(unsigned decks, double altitude);
    // The decks in the sky lie as they were grown, shown or not: the wind's
    // drift so far is taken back, and they drift on from here. Those still
    // growing have not drifted.
    void ReturnDecksFromDrift();

    // Each setter stores the settings and rebuilds its deck: the old deck
    // goes, and a new one comes when the deck is enabled.
    void SetCumulus(const CumulusSettings& settings);
    void SetStratus(const StratusSettings& settings);
    void SetCirrus(const CirrusSettings& settings);
    const CumulusSettings& Cumulus() const { return m_cumulus; }
    const StratusSettings& Stratus() const { return m_stratus; }
    const CirrusSettings& Cirrus() const { return m_cirrus; }
    void RebuildCirrusLayer();
    void RebuildCumulusLayer();
    void RebuildStratusLayer();
    // Handles of the interactive decks in the sky's conditions; 0 for none.
    int CumulusHandle() const { return m_cumulusHandle; }
    int StratusHandle() const { return m_stratusHandle; }
    int CirrusHandle() const { return m_cirrusHandle; }
    // The lowest base of the interactive decks in the sky; infinity without
    // one.
    double LowestInteractiveBase() const;

    // The decks made and not yet grown.
    DeckGrowth& Growth() { return *m_growth; }
    // Waits for the deck the worker is growing and discards those not grown;
    // the scene stops the growth before its sky goes.
    void StopGrowth() { m_growth.reset(); }

private:
    // A new deck of the kind for the sky's default stream.
    Welkara::CloudLayer* CreateDeck(int type, bool chosen);
    // Hands the deck to the sky's conditions; its handle.
    int AddDeck(Welkara::CloudLayer* deck);
    void RemoveDeck(int& handle);
    // The grown decks and those still growing.
    void RemoveAllDecks();
    void MakeTourDecks();

    const SceneParts& m_parts;
    DeckChoice m_choice;
    // Indexed by the bit's place; owned by the growth until grown, then by
    // the sky's conditions.
    Welkara::CloudLayer* m_tour[6] = {};
    CumulusSettings m_cumulus;
    StratusSettings m_stratus;
    CirrusSettings m_cirrus;
    int m_cumulusHandle = 0;
    int m_stratusHandle = 0;
    int m_cirrusHandle = 0;
    std::unique_ptr<DeckGrowth> m_growth;
};

// The fixed centre of the scene's cloud decks (x, z).
extern const double g_layerCenter[2];
