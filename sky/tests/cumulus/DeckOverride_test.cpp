// A deck's override colour is its own light's: a deck drawn with one before
// a cumulus deck in the same frame leaves the cumulus deck's puffs lit as
// they are without it.
#include "support/CumulusFixture.h"

#include <Welkara/Extension/CloudDeck.h>
#include <Welkara/Color.h>
#include <Welkara/Extension/Billboard.h>
#include <Welkara/Extension/CloudPass.h>

#include <string>
#include <vector>

namespace {

using Welkara::Color;
using Welkara::Vector3;

// An 8 x 8 grey image, the stratus slab's coverage.
std::string GreyImage()
{
    std::string bytes(18, '\0');
    bytes[2] = 3;
    bytes[12] = 8;
    bytes[14] = 8;
    bytes[16] = 8;
    for (int i = 0; i < 64; ++i) bytes.push_back(static_cast<char>((i % 8) * 36));
    return bytes;
}

class DeckOverrideTest : public CumulusTest::CumulusFixture {
protected:
    DeckOverrideTest()
        : CumulusFixture("stratus-deck-width = 50000\nstratus-deck-height = 50000\nstratus-scud-thickness = 100\n"
                         "stratus-max-optical-thickness = 500\ncumulus-congestus-ambient-scattering = 0.5\n")
    {
    }
    void SetUp() override
    {
        folder_.Write("stratus.tga", GreyImage());
        CumulusFixture::SetUp();
        // Toward the cumulus cloud.
        Stream()->GetCamera()->LookAt(Vector3(0, 0, 0), Vector3(0, 2250, -1500), Vector3(0, 1, 0));
    }

    // A deck of the type 5 km up, wrapping around the camera so that the
    // façade draws it before the cumulus deck beneath it.
    Welkara::CloudLayer* MakeHigh(int type)
    {
        Welkara::CloudLayer* deck = Welkara::CloudLayerFactory::Create(type, &atmosphere_);
        if (!deck) return nullptr;
        deck->SetBaseLength(20000.0);
        deck->SetBaseWidth(20000.0);
        deck->SetThickness(300.0);
        deck->SetDensity(0.4);
        deck->SetBaseAltitude(5000.0, true, nullptr);
        deck->SetWrapAroundCamera(true);
        EXPECT_TRUE(deck->SeedClouds(atmosphere_.GetFrameContext(), nullptr)) << type;
        atmosphere_.GetConditions()->AddCloudLayer(deck);
        return deck;
    }

    // The colours of the cumulus puffs after one frame with the high deck
    // (with its override, when it has one) above them.
    std::vector<Color> CumulusPuffsUnder(int highType, const Vector3* override, bool multiply)
    {
        atmosphere_.GetRandomNumberGenerator()->Seed(7);
        Welkara::CloudLayer* high = MakeHigh(highType);
        if (!high) return {};
        if (override) high->SetOverrideColor(*override, multiply);
        Welkara::CumulusCloudLayer* deck = MakeDeck();
        EXPECT_TRUE(deck->AddCloudAt(*atmosphere_.GetFrameContext(), Vector3(0, 0, -1500), Vector3(500, 500, 500),
                                     nullptr));
        Welkara::CumulusCloud* cloud = CloudAt(deck, 0);
        for (int step = 0; step < 6; ++step)
            cloud->GrowthStep(0, atmosphere_.GetRandomNumberGenerator(), Stream()->GetBillboardBufferProvider(),
                              Stream());

        EXPECT_TRUE(atmosphere_.DrawSky(true, false, 0, true, true, true, nullptr, 0, 0, nullptr));
        EXPECT_TRUE(atmosphere_.DrawObjects(true, false, true, 0.0f, false, nullptr, true, false, false, false));
        std::vector<Color> colours;
        for (const Welkara::Voxel* voxel : cloud->GetVisibleVoxels()) {
            Color c;
            voxel->GetColor(&c);
            colours.push_back(c);
        }
        atmosphere_.GetConditions()->RemoveAllCloudLayers(Stream(), true, true);
        return colours;
    }
};

TEST_F(DeckOverrideTest, ADeckDrawnWithItsOwnColourLeavesTheNextDecksLightAsItIs)
{
    using namespace Welkara::CloudType;
    const Vector3 dust(0.9, 0.3, 0.1);
    for (int type : {Stratus, Cirrus, CumulusCongestus}) {
        const std::vector<Color> plain = CumulusPuffsUnder(type, nullptr, false);
        ASSERT_FALSE(plain.empty()) << type;
        for (bool multiply : {true, false}) {
            const std::vector<Color> under = CumulusPuffsUnder(type, &dust, multiply);
            ASSERT_EQ(under.size(), plain.size()) << type;
            int differing = 0;
            for (std::size_t i = 0; i < plain.size(); ++i) differing += under[i] == plain[i] ? 0 : 1;
            EXPECT_EQ(differing, 0) << "deck type " << type << (multiply ? ", multiplying" : ", replacing") << ": "
                                    << differing << " of " << plain.size() << " puffs lit otherwise";
        }
    }
}

TEST_F(DeckOverrideTest, EachDeckTakesItsColourIntoTheLightsItTints)
{
    using namespace Welkara::CloudType;
    const Welkara::CloudLight sky{Color(1.0f, 0.8f, 0.6f, 1.0f), Color(0.5f, 0.25f, 2.0f, 1.0f)};
    const Vector3 dust(0.5, 0.5, 0.25);
    const Color tinted(0.5f, 0.4f, 0.15f, 1.0f), replaced(0.5f, 0.5f, 0.25f, 1.0f);
    // The ambient light: the sky's, tinted by the deck's colour, or (the
    // stratus slab) the tinted direct light tinted again.
    struct Case {
        int type;
        bool multiply;
        Color ambient;
    };
    for (const Case& c : {Case{Cirrus, true, sky.ambient}, Case{Stratocumulus, true, sky.ambient},
                          Case{CumulusCongestus, true, Color(0.25f, 0.125f, 0.5f, 1.0f)},
                          Case{StratocumulusParticle, false, replaced},
                          Case{Stratus, true, Color(0.25f, 0.2f, 0.0375f, 1.0f)}, Case{Stratus, false, replaced}}) {
        Welkara::CloudDeck* deck = Welkara::CloudDeck::Of(Welkara::CloudLayerFactory::Create(c.type, &atmosphere_));
        ASSERT_NE(deck, nullptr) << c.type;
        EXPECT_EQ(deck->DeckLight(sky).direct, sky.direct) << "no colour of its own, type " << c.type;
        deck->SetOverrideColor(dust, c.multiply);
        const Welkara::CloudLight own = deck->DeckLight(sky);
        EXPECT_EQ(own.direct, c.multiply ? tinted : replaced) << c.type;
        EXPECT_EQ(own.ambient, c.ambient) << c.type;
        delete deck;
    }
}

} // namespace
