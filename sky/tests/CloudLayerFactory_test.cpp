// The deck factory: each type's deck class from the start, nothing before
// the configuration is loaded or for a type without a deck class, the presets
// of the two types that share the congestus class, and the settings each
// kind needs of the configuration.
#include "clouds/cumulus/CumulusCongestus.h"
#include "clouds/cumulus/CumulusMediocris.h"
#include "clouds/cumulus/ToweringCumulus.h"
#include "clouds/storm/Cumulonimbus.h"
#include "clouds/stratiform/CirriformCloudLayer.h"
#include "clouds/stratiform/StratusCloudLayer.h"
#include "clouds/stratocumulus/StratocumulusCloudLayer.h"
#include "clouds/stratocumulus/StratocumulusParticleCloudLayer.h"
#include "support/AtmosphereFolder.h"
#include "support/TestCloudLayer.h"

#include <Welkara/Atmosphere.h>
#include <Welkara/AtmosphericConditions.h>
#include <Welkara/CloudLayerFactory.h>
#include <Welkara/CloudType.h>
#include <Welkara/Extension/Configuration.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeindex>

namespace {

using Welkara::CloudLayer;
using Welkara::CloudLayerFactory;
namespace CloudType = Welkara::CloudType;

// The tests ask the factory for decks by type number and check the class, the presets and the
// missing setting each one reports. Makers sit in a static table, one per type, and Create gives
// null until the atmosphere has loaded a configuration. Some tests put this maker in place of all
// the others, so that whatever differs between two decks comes from the factory and not from a
// deck class. The fixture puts the replaced makers back afterwards, because the table outlives
// each test.
CloudLayer* MakeTestDeck(const Welkara::FrameContext* context)
{
    return new WelkaraTest::TestCloudLayer(context);
}

class CloudLayerFactoryTest : public ::testing::Test {
protected:
    CloudLayerFactoryTest() { Welkara::Configuration::Clear(); }
    ~CloudLayerFactoryTest() override
    {
        // Without a replacement the saved makers are all null, and writing them back would empty
        // the table.
        if (!replaced_) return;
        for (int type = 0; type < CloudType::kCount; ++type) CloudLayerFactory::SetMaker(type, saved_[type]);
    }

    // Stands in for the congestus class, and for every other type.
    void UseTestDecks()
    {
        // SetMaker returns the maker it replaces. Call this once per test: a second call would
        // save the test maker over the real ones.
        for (int type = 0; type < CloudType::kCount; ++type)
            saved_[type] = CloudLayerFactory::SetMaker(type, &MakeTestDeck);
        replaced_ = true;
    }
    // The deck made is handed to the atmosphere's conditions, and the tests do not delete it. A
    // test that calls the factory directly deletes its deck itself.
    CloudLayer* Create(int type)
    {
        CloudLayer* deck = CloudLayerFactory::Create(type, &atmosphere_);
        if (deck) atmosphere_.GetConditions()->AddCloudLayer(deck);
        return deck;
    }

    // A configuration with nothing but a comment loads successfully and sets nothing.
    WelkaraTest::AtmosphereFolder folder_{"# empty\n", false};
    Welkara::Atmosphere atmosphere_;
    CloudLayerFactory::Maker saved_[CloudType::kCount] = {};
    bool replaced_ = false;
};

// A host may ask for a maker, to wrap or replace it, before it makes a façade.
TEST(CloudLayerFactoryMakers, EachTypeIsMadeOfItsDeckClassFromTheStart)
{
    // Checked before this test creates an atmosphere or loads a configuration.
    for (int type = 0; type < CloudType::kCount; ++type)
        ASSERT_NE(CloudLayerFactory::GetMaker(type), nullptr) << type;

    Welkara::Configuration::Clear();
    WelkaraTest::AtmosphereFolder folder("# empty\n", false);
    Welkara::Atmosphere atmosphere;
    ASSERT_EQ(atmosphere.LoadConfig(folder.Path(), true), Welkara::Atmosphere::kOk);
    // Indexed by type number. Types 4, 5 and 10 share the congestus class, so the class alone does
    // not tell them apart.
    const std::type_index classes[CloudType::kCount] = {
        typeid(Welkara::CirroCumulusCloudLayer),     typeid(Welkara::CirrusCloudLayer),
        typeid(Welkara::StratusCloudLayer),          typeid(Welkara::CumulusMediocrisCloudLayer),
        typeid(Welkara::CumulusCongestusCloudLayer), typeid(Welkara::CumulusCongestusCloudLayer),
        typeid(Welkara::CumulonimbusCloudLayer),     typeid(Welkara::StratocumulusCloudLayer),
        typeid(Welkara::StratocumulusParticleCloudLayer), typeid(Welkara::ToweringCumulusCloudLayer),
        typeid(Welkara::CumulusCongestusCloudLayer)};
    for (int type = 0; type < CloudType::kCount; ++type) {
        // The maker is called directly, and the unique_ptr frees the deck since no atmosphere
        // receives it.
        std::unique_ptr<CloudLayer> deck(CloudLayerFactory::GetMaker(type)(atmosphere.GetFrameContext()));
        ASSERT_NE(deck, nullptr) << type;
        // typeid of the dereferenced pointer gives the class of the object itself, not the base
        // class. Comparing names makes a failure readable.
        EXPECT_EQ(std::string(typeid(*deck).name()), classes[type].name()) << type;
    }
}

TEST_F(CloudLayerFactoryTest, NothingIsMadeBeforeTheConfigurationIsLoaded)
{
    // With a working maker for every type, the null below can only come from the configuration not
    // being loaded.
    UseTestDecks();
    EXPECT_EQ(Create(CloudType::Cirrus), nullptr);
    ASSERT_EQ(atmosphere_.LoadConfig(folder_.Path(), true), Welkara::Atmosphere::kOk);
    EXPECT_NE(Create(CloudType::Cirrus), nullptr);
}

TEST_F(CloudLayerFactoryTest, TypesOutsideTheRangeOrWithoutADeckClassGiveNothing)
{
    ASSERT_EQ(atmosphere_.LoadConfig(folder_.Path(), true), Welkara::Atmosphere::kOk);
    for (int type = 0; type < CloudType::kCount; ++type) {
        // Only a type with no maker is tried here.
        if (!CloudLayerFactory::GetMaker(type)) {
            EXPECT_EQ(Create(type), nullptr) << type;
        }
    }
    // Every type in the range now has a maker, so the nulls that follow come from the range check.
    UseTestDecks();
    EXPECT_EQ(Create(CloudType::kCount), nullptr);
    EXPECT_EQ(Create(-1), nullptr);
    // 11 is the first number past the table, whose types run from 0 to 10.
    EXPECT_EQ(CloudLayerFactory::SetMaker(11, &MakeTestDeck), nullptr);
    EXPECT_EQ(CloudLayerFactory::GetMaker(11), nullptr);

    CloudLayer* plain = Create(CloudType::CumulusCongestus);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetType(), CloudType::CumulusCongestus);
    // The plain type is the baseline for the presets: neither flag may be set on it.
    EXPECT_FALSE(plain->IsHighResolution());
    EXPECT_FALSE(plain->IsSandstorm());
}

TEST_F(CloudLayerFactoryTest, TheHighResolutionAndSandstormTypesGetTheirPresets)
{
    ASSERT_EQ(atmosphere_.LoadConfig(folder_.Path(), true), Welkara::Atmosphere::kOk);
    // The test class is the same for both types, so the flags and values checked below are the
    // factory's work.
    UseTestDecks();
    CloudLayer* hiRes = Create(CloudType::CumulusCongestusHiRes);
    ASSERT_NE(hiRes, nullptr);
    EXPECT_EQ(hiRes->GetType(), 5);
    EXPECT_TRUE(hiRes->IsHighResolution());

    CloudLayer* sand = Create(CloudType::Sandstorm);
    ASSERT_NE(sand, nullptr);
    EXPECT_EQ(sand->GetType(), 10);
    EXPECT_TRUE(sand->IsSandstorm());
    // 2.0 is also the highest density that the setter is shown to accept in the base tests.
    EXPECT_EQ(sand->GetDensity(), 2.0);
    EXPECT_EQ(sand->GetThickness(), 0.0);
    EXPECT_FALSE(sand->fadeEdges);
    EXPECT_EQ(sand->GetBaseAltitude(nullptr), 0.0);
    Welkara::Vector3 dust;
    // Starts as false, so that the true checked below must have been written by the deck.
    bool multiply = false;
    ASSERT_TRUE(sand->GetOverrideColor(&dust, &multiply));
    EXPECT_EQ(dust, Welkara::Vector3(0.91, 0.72, 0.74));
    EXPECT_TRUE(multiply);
}

TEST_F(CloudLayerFactoryTest, ADeckNamesTheFirstSettingItNeedsThatTheConfigurationLacks)
{
    // A configuration cut short: the decks that have built-in values for
    // everything need nothing of it.
    ASSERT_EQ(atmosphere_.LoadConfig(folder_.Path(), true), Welkara::Atmosphere::kOk);
    auto missing = [this](int type) {
        CloudLayer* deck = CloudLayerFactory::Create(type, &atmosphere_);
        // The key is copied into a string before the deck is deleted, so the result does not
        // depend on the deck's memory.
        const std::string key = deck && deck->GetMissingSetting() ? deck->GetMissingSetting() : "";
        delete deck;
        return key;
    };
    // The real makers are in use here, since the settings needed depend on the deck class. A
    // sandstorm names a congestus key because it is made of that class.
    const struct {
        int type;
        const char* key;
    } cases[] = {{CloudType::CumulusCongestus, "cumulus-congestus-voxel-dimension"},
                 {CloudType::Sandstorm, "cumulus-congestus-voxel-dimension"},
                 {CloudType::Cumulonimbus, "cumulonimbus-voxel-dimension"},
                 {CloudType::Stratocumulus, "stratocumulus-voxel-dimension"},
                 {CloudType::Cirrus, ""},
                 {CloudType::CirroCumulus, ""},
                 {CloudType::Stratus, ""},
                 {CloudType::StratocumulusParticle, ""}};
    for (const auto& c : cases) EXPECT_EQ(missing(c.type), c.key) << c.type;

    // A generated deck also needs its generator's and distributor's models;
    // the storm, grown as one cloud, does not.
    for (const char* suffix : {"-voxel-dimension", "-extinction-probability", "-transition-probability",
                               "-vapor-probability", "-initial-vapor-probability", "-initial-evolve",
                               "-time-step-interval", "-droplet-size", "-water-content", "-albedo",
                               "-droplets-per-cubic-cm"}) {
        // Each suffix is joined to both names, as in cumulus-congestus-droplet-size, which gives
        // 22 settings. The value only has to be present.
        for (const std::string deck : {"cumulus-congestus", "cumulonimbus"})
            Welkara::Configuration::Set((deck + suffix).c_str(), "1");
    }
    EXPECT_EQ(missing(CloudType::Cumulonimbus), "");
    // Both models are still missing and the generation model is named first. Setting them one at a
    // time shows the order.
    EXPECT_EQ(missing(CloudType::CumulusCongestus), "cumulus-congestus-generation-model");
    // Each call makes a new deck, so the setting added here already counts for the next check.
    Welkara::Configuration::Set("cumulus-congestus-generation-model", "random");
    EXPECT_EQ(missing(CloudType::CumulusCongestus), "cumulus-congestus-distribution-model");
    Welkara::Configuration::Set("cumulus-congestus-distribution-model", "random");
    EXPECT_EQ(missing(CloudType::CumulusCongestus), "");
}

} // namespace
