// The stratus deck and its slab over the recording back-end: the nine tiles
// of the grid and their coverage textures, the colour tables, the fog at a
// point, when the slab is queued, the overcast it makes, its fog around the
// camera and its precipitation below.
#include "DeckFixture.h"
#include "clouds/stratiform/StratusCloud.h"
#include "clouds/stratiform/StratusCloudLayer.h"

#include <Welkara/CloudType.h>
#include <Welkara/Extension/BillboardRenderingParameters.h>
#include <Welkara/Extension/Configuration.h>
#include <Welkara/Extension/Renderer.h>
#include <Welkara/PrecipitationType.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Welkara::CloudLayer;
using Welkara::StratusCloud;
using Welkara::Vector3;

// A sky that keeps the overcast settings it is given.
class OvercastSky : public WelkaraTest::FakeSky {
public:
    // Keeps the last call's three values. The separate flag records that a call came at all, which
    // is what the tests for a sky left alone look at.
    void SetOvercastParameters(double amount, double ambient, double direct) override
    {
        parameters = {amount, ambient, direct};
        overcastSet = true;
    }
    std::vector<double> parameters;
    bool overcastSet = false;
};

// An 8 x 8 grey image whose value rises along each row.
std::string GreyImage()
{
    // An 18-byte TGA header and then 64 pixels. The value depends on the column alone, running 0,
    // 36 and so on to 252, so it makes no difference whether the rows are read from the top or the
    // bottom.
    std::string bytes(18, '\0');
    bytes[2] = 3;
    bytes[12] = 8;
    bytes[14] = 8;
    bytes[16] = 8;
    for (int i = 0; i < 64; ++i) bytes.push_back(static_cast<char>((i % 8) * 36));
    return bytes;
}

// Builds stratus decks whose base is at 1800 and top at 2200, with the fixture's scud thickness of
// 100. Most tests take the slab from GetStratusCloud and read its tiles or ask it about points;
// the others call the deck itself with a sky or a position.
class StratusDeckTest : public WelkaraTest::DeckFixture {
protected:
    void SetUp() override
    {
        // Written before the base class initialises the atmosphere on this folder, so that the
        // image is in place before anything can ask for it.
        folder_.Write("stratus.tga", GreyImage());
        DeckFixture::SetUp();
    }

    // Makes a square deck, seeds it and updates it once with the stream's camera. A test that
    // needs the camera elsewhere therefore calls LookFrom first. When the deck wraps, the slab's
    // size comes from the stratus-deck settings and not from the length given here.
    Welkara::StratusCloudLayer* MakeDeck(double length, bool wrap, double density = 1.0)
    {
        auto* deck = dynamic_cast<Welkara::StratusCloudLayer*>(Make(Welkara::CloudType::Stratus));
        if (!deck) return nullptr;
        deck->SetBaseAltitude(1800.0, true, nullptr);
        deck->SetThickness(400.0);
        deck->SetBaseLength(length);
        deck->SetBaseWidth(length);
        deck->SetDensity(density);
        deck->SetWrapAroundCamera(wrap);
        EXPECT_TRUE(deck->SeedClouds(atmosphere_.GetFrameContext(), nullptr));
        deck->Update(false, atmosphere_.GetFrameContext(), 0, Stream()->GetCamera(), Stream());
        return deck;
    }
};

TEST_F(StratusDeckTest, TheSlabIsNineTilesWithTheTextureRepeatingAcrossTheMiddleAndFadingAtTheBorder)
{
    // Textures uploaded before the deck is made are left out of the count, and the tiles' uploads
    // are found from this index on.
    const std::size_t uploadsBefore = Control()->textureUploads.size();
    Welkara::StratusCloudLayer* deck = MakeDeck(100000.0, false);
    StratusCloud* slab = deck->GetStratusCloud(nullptr);
    ASSERT_NE(slab, nullptr);
    // 25 points make 24 steps of 100000 / 24 = 4166.7 m, and cells of 20000 repeat the texture 5
    // times across the deck. An edge band has 5 columns, which is 4 steps, and the middle has 17,
    // which is 16 steps: 4 + 16 + 4 = 24. Neighbouring tiles share their border points.
    EXPECT_EQ(slab->gridDimension, 25);
    EXPECT_DOUBLE_EQ(slab->cellX, 20000.0);
    EXPECT_EQ(slab->edgeCellsX, 5);
    EXPECT_EQ(slab->edgeCellsZ, 5);

    // Columns x rows of each tile, both surfaces.
    const int shape[9][2] = {{17, 17}, {5, 17}, {5, 17}, {17, 5}, {17, 5}, {5, 5}, {5, 5}, {5, 5}, {5, 5}};
    for (int k = 0; k < StratusCloud::kTileCount; ++k) {
        SCOPED_TRACE(k);
        ASSERT_NE(slab->tileVertexBuffers[k], nullptr);
        // Both surfaces share one vertex buffer, hence the 2. Each strip uses 2 indices per column
        // and 2 more to join for each row pair: the middle tile has 16 x (17 + 1) x 2 = 576.
        EXPECT_EQ(slab->tileVertexBuffers[k]->GetCount(), 2 * shape[k][0] * shape[k][1]);
        EXPECT_EQ(slab->topIndexBuffers[k]->GetCount(), (shape[k][1] - 1) * (shape[k][0] + 1) * 2);
        EXPECT_NE(slab->tileTextures[k], nullptr);
    }
    // The middle tile starts one edge band in, where the texture has
    // repeated 5/24 of a cell per grid step; its top lies a thickness up.
    const std::vector<Welkara::Vertex> middle = Vertices(slab->tileVertexBuffers[0]);
    // Four steps in from the border is 16666.7 - 50000 = -33333.3 in x. The z axis runs the other
    // way, starting at +33333.3. The texture coordinate there is 4 x 5 / 24 = 0.833.
    EXPECT_NEAR(middle[0].x, 4 * 100000.0 / 24 - 50000.0, 0.01);
    EXPECT_NEAR(middle[0].z, 50000.0 - 4 * 100000.0 / 24, 0.01);
    EXPECT_NEAR(middle[0].u, 4 * 5.0 / 24, 1e-6);
    EXPECT_FLOAT_EQ(middle[0].y, 0.0f);
    EXPECT_FLOAT_EQ(middle[17 * 17].y, 400.0f);
    // The bottom strip turns one way, the top the other.
    const std::vector<unsigned> bottom = Indices(slab->bottomIndexBuffers[0]);
    // The top surface's vertices follow the bottom's 17 x 17 = 289 in the shared buffer, so its
    // indices start from 289. Swapping the two rows within each pair is what reverses the winding.
    const std::vector<unsigned> top = Indices(slab->topIndexBuffers[0]);
    EXPECT_EQ(std::vector<unsigned>(bottom.begin(), bottom.begin() + 2), (std::vector<unsigned>{0, 17}));
    EXPECT_EQ(std::vector<unsigned>(top.begin(), top.begin() + 2), (std::vector<unsigned>{289 + 17, 289}));

    // Nine coverage textures of the 8 x 8 image. The middle one is solid
    // cloud whose base the scud (100 of 400) carves: (300 + 100 g) / 400,
    // raised to 0.6. The low-x edge fades to nothing at the deck's border.
    ASSERT_EQ(Control()->textureUploads.size(), uploadsBefore + 9);
    const std::vector<unsigned char>& centre = Control()->textureUploads[uploadsBefore];
    ASSERT_EQ(centre.size(), 8u * 8u * 2u);
    // With grey 0 this is 0.75 to the power 0.6, about 0.841, which times 255 is 214.6 and is cut
    // to 214. The cast truncates, so rounding in the code under test would give another byte. Each
    // texel takes two bytes, and the first of them is checked.
    EXPECT_EQ(centre[0], static_cast<unsigned char>(255.0 * std::pow(0.75, 0.6)));
    // Column 7 holds grey 252, so the base is carved hardly at all: 398.8 / 400 to the power 0.6
    // gives byte 254.
    EXPECT_EQ(centre[2 * 7], static_cast<unsigned char>(255.0 * std::pow((300.0 + 100.0 * 252 / 255) / 400.0, 0.6)));
    const std::vector<unsigned char>& lowX = Control()->textureUploads[uploadsBefore + 1];
    // The second upload belongs to tile 1, the band along the low-x side. Its first column lies on
    // the deck's border and must be exactly 0 so that the deck has no hard edge.
    EXPECT_EQ(lowX[0], 0);
    EXPECT_LT(lowX[2 * 2], lowX[2 * 4]);
    EXPECT_EQ(lowX[2 * 7], centre[2 * 7]) << "past the band's part of the texture nothing fades";
    // One value per texel of the 8 x 8 image is kept besides the uploaded texture.
    EXPECT_EQ(slab->coverageCopies[0].size(), 64u);
}

TEST_F(StratusDeckTest, AWrappingDeckHasOneUnfadedTileAndAShortDeckNone)
{
    Welkara::StratusCloudLayer* deck = MakeDeck(100000.0, true);
    StratusCloud* slab = deck->GetStratusCloud(nullptr);
    ASSERT_NE(slab, nullptr);
    // "stratus-deck-width" 50000: 12 grid points, plus one each side.
    EXPECT_EQ(slab->gridDimension, 12);
    EXPECT_EQ(slab->tileVertexBuffers[0]->GetCount(), 2 * 14 * 14);
    // Code that loops over the tiles has to expect null buffers, as a wrapping deck fills only
    // tile 0.
    for (int k = 1; k < StratusCloud::kTileCount; ++k) {
        EXPECT_EQ(slab->tileVertexBuffers[k], nullptr);
        EXPECT_EQ(slab->tileTextures[k], nullptr);
    }
    // The corners of the slab bend toward the horizon.
    const std::vector<Welkara::Vertex> vertices = Vertices(slab->tileVertexBuffers[0]);
    // Vertex 0 is a corner of the outer ring, while row 7, column 7 of the 14 x 14 points is the
    // centre and stays level.
    EXPECT_LT(vertices[0].y, -100.0f);
    EXPECT_FLOAT_EQ(vertices[7 * 14 + 7].y, 0.0f);

    // 7 km is too short for two grid points, and so for a single step. Seeding still succeeds and
    // leaves a slab, but one without tiles, so a non-null slab does not mean there is something to
    // draw.
    Welkara::StratusCloudLayer* shortDeck = MakeDeck(7000.0, false);
    StratusCloud* none = shortDeck->GetStratusCloud(nullptr);
    ASSERT_NE(none, nullptr);
    EXPECT_LE(none->gridDimension, 1);
    for (int k = 0; k < StratusCloud::kTileCount; ++k) EXPECT_EQ(none->tileVertexBuffers[k], nullptr);
}

TEST_F(StratusDeckTest, ASideWithoutAreaMakesNoDeckAndAnyNarrowerOneFiniteTiles)
{
    // A side of 0 or 4.9e-324 was taken and its edge band counted 1/0 into
    // an int (UBSan); so was a side whose share of a texture repeat rounds
    // to none in float (1e-42).
    struct Case {
        const char* what;
        double length, width;
        const char* configuredHeight; // for a deck wrapping around the camera
        bool seeds;
    };
    // In float, 4.9e-324 rounds to 0, while 1e-42 is still a nonzero value below the normal range.
    // That separates the sides that must be refused from the slivers that must still give finite
    // tiles.
    const Case cases[] = {
        {"no width", 100000.0, 0.0, nullptr, false},
        {"no length", 0.0, 100000.0, nullptr, false},
        {"the smallest double wide", 100000.0, 4.9e-324, nullptr, false},
        {"the smallest double long", 4.9e-324, 100000.0, nullptr, false},
        {"a wrapping deck of no configured height", 100000.0, 100000.0, "0", false},
        {"a wrapping deck of a negative configured height", 100000.0, 100000.0, "-5", false},
        {"a sliver of a width", 100000.0, 1e-42, nullptr, true},
        {"a wrapping deck a sliver high", 100000.0, 100000.0, "1e-42", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A deck seeded as it should be, then set to the case and seeded again.
        Welkara::StratusCloudLayer* deck = MakeDeck(100000.0, c.configuredHeight != nullptr);
        ASSERT_NE(deck->GetStratusCloud(nullptr), nullptr);
        // Set only after MakeDeck, which expects its own seeding to succeed with the usual height.
        if (c.configuredHeight) Welkara::Configuration::Set("stratus-deck-height", c.configuredHeight);
        // The setters take even a side of 0, so it falls to SeedClouds to refuse a deck without
        // area.
        ASSERT_TRUE(deck->SetBaseLength(c.length) && deck->SetBaseWidth(c.width));
        EXPECT_EQ(deck->SeedClouds(atmosphere_.GetFrameContext(), nullptr), c.seeds);
        // Put back at once, because the next wrapping case has to start from a deck that seeds
        // well.
        Welkara::Configuration::Set("stratus-deck-height", "50000");
        StratusCloud* slab = deck->GetStratusCloud(nullptr);
        if (!c.seeds) {
            // A refused seeding also drops the slab from the earlier good one, so no tiles of the
            // old size linger.
            EXPECT_EQ(slab, nullptr) << "the deck keeps no slab";
            continue;
        }
        ASSERT_NE(slab, nullptr);
        // The cases that seed are narrow in the width or the configured height, so it is the z
        // side that is checked. An edge band wider than the grid would leave the middle tile a
        // negative size.
        EXPECT_GE(slab->edgeCellsZ, 0);
        EXPECT_LE(slab->edgeCellsZ, slab->gridDimension);
        EXPECT_TRUE(std::isfinite(slab->cellZ) && slab->cellZ > 0.0) << slab->cellZ;
        for (int k = 0; k < StratusCloud::kTileCount; ++k) {
            if (!slab->tileVertexBuffers[k]) continue;
            for (const Welkara::Vertex& v : Vertices(slab->tileVertexBuffers[k]))
                ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.u) &&
                            std::isfinite(v.v))
                    << "tile " << k;
        }
    }
}

TEST_F(StratusDeckTest, AVeryLongConfiguredDeckGetsACoarserGridNotAHugeOne)
{
    // A deck that wraps around the camera takes its size from the
    // configuration, which no setter bounds.
    constexpr int kMost = StratusCloud::kMaxGridDimension;
    for (const char* length : {"1e7", "1e9"}) {
        SCOPED_TRACE(length);
        Welkara::Configuration::Set("stratus-deck-width", length);
        Welkara::Configuration::Set("stratus-deck-height", length);
        StratusCloud* slab = MakeDeck(100000.0, true)->GetStratusCloud(nullptr);
        ASSERT_NE(slab, nullptr);
        // At one point per 4000 m, 1e7 would ask for 2500 points a side, about 12.5 million
        // vertices. 1e9 would ask for 250000 a side, whose square no longer fits in a 32-bit int.
        EXPECT_EQ(slab->gridDimension, kMost);
        // The grid still spans the deck, its vertices a whole tile each.
        EXPECT_FLOAT_EQ(slab->stepX, static_cast<float>(std::atof(length) / (kMost - 1)));
        int vertices = 0;
        for (int k = 0; k < StratusCloud::kTileCount; ++k) {
            if (!slab->tileVertexBuffers[k]) continue;
            EXPECT_GT(slab->tileVertexBuffers[k]->GetCount(), 0);
            vertices += slab->tileVertexBuffers[k]->GetCount();
        }
        // The bounds leave room for the ring that a wrapping deck adds on each side, and for a few
        // points less, without fixing how the grid is divided into tiles.
        EXPECT_GT(vertices, 2 * (kMost - 4) * (kMost - 4));
        EXPECT_LE(vertices, 2 * (kMost + 2) * (kMost + 2));
    }
}

TEST(StratusColorTable, ThePhaseTablesFallSteeplyAndTheClassesAreTheGivenValues)
{
    // Filled with -1 beforehand so that the zeros checked at the end prove that those texels were
    // written and not merely left untouched.
    std::vector<float> texels(StratusCloud::kColorTextureWidth * StratusCloud::kColorTextureHeight * 3, -1.0f);
    Welkara::FillStratusColorTable(texels.data());
    // Each row is 2048 texels of three floats. The last one read, row 1, texel 2047, channel 2, is
    // float 12287, the final one of two rows.
    auto at = [&](int row, int texel, int channel) { return texels[(row * 2048 + texel) * 3 + channel]; };
    EXPECT_FLOAT_EQ(at(0, 0, 0), 35657.96f);
    EXPECT_FLOAT_EQ(at(1, 0, 2), 230407.50f);
    // Texels step by a tenth of a degree, so 900 is 90 degrees and 1800 is straight back at 180.
    EXPECT_NEAR(at(0, 900, 1), 0.03, 1e-6);
    EXPECT_NEAR(at(1, 900, 1), 8.0, 1e-4);
    EXPECT_NEAR(at(0, 1800, 0), 0.754545, 1e-6);
    EXPECT_NEAR(at(1, 1800, 2), 0.543784, 1e-6);
    // Equal neighbours are allowed. ASSERT stops at the first rise, where EXPECT could report
    // hundreds of them.
    for (int texel = 1; texel <= 900; ++texel) ASSERT_LE(at(0, texel, 0), at(0, texel - 1, 0)) << texel;
    EXPECT_LT(at(0, 100, 0), at(0, 0, 0) / 100.0) << "steeply within ten degrees";
    EXPECT_FLOAT_EQ(at(0, 2000, 0), 1.1796f);
    EXPECT_FLOAT_EQ(at(1, 2009, 1), 0.95f);
    EXPECT_FLOAT_EQ(at(0, 1900, 0), 0.0f);
    EXPECT_FLOAT_EQ(at(1, 2047, 2), 0.0f);
}

TEST_F(StratusDeckTest, TheFogFallsAcrossTheScudAboveAndBelowTheSlab)
{
    StratusCloud* slab = MakeDeck(100000.0, false)->GetStratusCloud(nullptr);
    struct Case {
        double height, fog;
    };
    // Inside the slab, from 1800 to 2200, the factor is 1. It falls to 0 over the 100 m scud on
    // either side: at 2250 it is (2300 - 2250) / 100 = 0.5, and at 1750 it is (1750 - 1700) / 100
    // = 0.5.
    for (const Case& c : {Case{2000.0, 1.0}, Case{1800.0, 1.0}, Case{2250.0, 0.5}, Case{2300.0, 0.0},
                          Case{1750.0, 0.5}, Case{1600.0, 0.0}}) {
        EXPECT_NEAR(slab->GetFogFactorAt(Vector3(0, c.height, 0), nullptr), c.fog, 1e-6) << c.height;
    }
    // The height is well inside the slab, so the 0 comes from x lying beyond the deck's half
    // length of 50000.
    EXPECT_EQ(slab->GetFogFactorAt(Vector3(70000, 2000, 0), nullptr), 0.0f) << "beside the deck";
}

TEST_F(StratusDeckTest, TheSlabIsNotQueuedWhileTheFogIsThick)
{
    StratusCloud* slab = MakeDeck(100000.0, false)->GetStratusCloud(nullptr);
    Welkara::Renderer* renderer = Stream()->GetRenderer();
    const Vector3 light(0, 1, 0);
    const Welkara::Color white(1, 1, 1, 1);
    const float grey[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    renderer->EnableFog(true);
    for (double density : {0.01, 0.004}) {
        // Emptied each round, so the size read below counts this pass alone.
        renderer->ClearRenderables();
        renderer->ConfigureFog(density, 1.0, 100000.0, grey);
        // The camera, light and slab are the same in both rounds; the fog's density is the one
        // thing that decides whether the slab is queued.
        slab->UpdateForPass(1, &light, &light, &white, false, nullptr, true, Stream()->GetCamera(), Stream());
        EXPECT_EQ(renderer->GetRenderables().size(), density > 0.005 ? 0u : 1u) << density;
    }
    renderer->ClearRenderables();
}

TEST_F(StratusDeckTest, ADenseWrappingDeckOverTheCameraMakesTheSkyOvercast)
{
    struct Case {
        double density;
        bool wrap;
        double cameraHeight;
        bool overcast;
    };
    // The first case meets every condition and each of the others breaks one: a density of exactly
    // 0.5 is not enough, the deck does not wrap, or the camera is above the top at 2200.
    for (const Case& c : {Case{0.6, true, 1700.0, true}, Case{0.5, true, 1700.0, false},
                          Case{0.6, false, 1700.0, false}, Case{0.6, true, 2300.0, false}}) {
        SCOPED_TRACE(c.density);
        // The camera looks straight up, so the up vector has to point along z; one parallel to the
        // view would leave the camera without an orientation.
        LookFrom(Vector3(0, c.cameraHeight, 0), Vector3(0, c.cameraHeight + 1, 0), Vector3(0, 0, -1));
        Welkara::StratusCloudLayer* deck = MakeDeck(100000.0, c.wrap, c.density);
        // A new sky each round, so an overcast set in an earlier case cannot pass for this one's.
        OvercastSky sky;
        deck->ComputeLightTransmission(&sky, Stream()->GetCamera(), Stream());
        EXPECT_EQ(sky.overcastSet, c.overcast);
        if (sky.overcastSet) {
            ASSERT_EQ(sky.parameters.size(), 3u);
            EXPECT_NEAR(sky.parameters[0], 0.57, 1e-9);
            EXPECT_NEAR(sky.parameters[1], 0.12, 1e-9);
            EXPECT_EQ(sky.parameters[2], 0.0);
        }
        // The conditions own the deck, so it is removed there, and the next round starts with no
        // other deck. The pointer must not be used after this.
        atmosphere_.GetConditions()->RemoveAllCloudLayers(nullptr, true, true);
    }
}

TEST_F(StratusDeckTest, InsideTheSlabTheFogTurnsFromLitGreyAtTheTopToTheHorizonAtTheBase)
{
    Welkara::BillboardRenderingParameters* billboards = Stream()->GetBillboardRenderingParameters();
    const Welkara::Color horizon(0.2f, 0.4f, 0.9f, 1.0f);
    WelkaraTest::FakeSky sky;
    // White light has a luminance of 1, so the configured fog colour 0.7, 0.6, 0.5 shows unscaled
    // at the top.
    sky.color = Welkara::Color(1.0f, 1.0f, 1.0f, 1.0f);
    struct Case {
        double height;
        Welkara::Color colour;
    };
    // Both heights are 1 m inside the slab, 1 / 400 of its thickness. The other colour's share
    // there is about 0.0025, which stays within the 0.01 allowed.
    for (const Case& c : {Case{2199.0, Welkara::Color(0.7f, 0.6f, 0.5f, 1.0f)}, Case{1801.0, horizon}}) {
        SCOPED_TRACE(c.height);
        LookFrom(Vector3(0, c.height, 0), Vector3(0, c.height, -1), Vector3(0, 1, 0));
        Welkara::StratusCloudLayer* deck = MakeDeck(100000.0, true);
        // Set again each round, because ApplyInCloudFog writes its mixed colour back into the same
        // parameters and the next case would otherwise take that as its horizon.
        billboards->SetFogColor(horizon);
        // Thinner than the deck's configured 0.005, so the deck's own density takes over. The
        // denser 0.02 further down is kept, so the thicker of the two fogs wins.
        billboards->SetFogDensity(1e-9);
        deck->ApplyInCloudFog(&sky, atmosphere_.GetFrameContext(), Stream()->GetCamera(), Stream());
        EXPECT_NEAR(billboards->GetFogDensity(), 0.005, 1e-9);
        EXPECT_NEAR(billboards->GetFogColor().r, c.colour.r, 0.01);
        EXPECT_NEAR(billboards->GetFogColor().g, c.colour.g, 0.01);
        EXPECT_NEAR(billboards->GetFogColor().b, c.colour.b, 0.01);
        EXPECT_TRUE(Stream()->GetRenderer()->IsFogEnabled());

        // Denser fog set by something else stays.
        billboards->SetFogDensity(0.02);
        deck->ApplyInCloudFog(&sky, atmosphere_.GetFrameContext(), Stream()->GetCamera(), Stream());
        EXPECT_DOUBLE_EQ(billboards->GetFogDensity(), 0.02);
        atmosphere_.GetConditions()->RemoveAllCloudLayers(nullptr, true, true);
    }
}

TEST_F(StratusDeckTest, PrecipitationFallsBelowTheBaseAndTheCloudLiesBetweenBaseAndTop)
{
    Welkara::StratusCloudLayer* wrapping = MakeDeck(100000.0, true);
    EXPECT_FALSE(wrapping->HasPrecipitationAt(0, 100, 0, nullptr)) << "no precipitation set";
    wrapping->SetPrecipitation(Welkara::PrecipitationType::Rain, 2.0, -1.0, -1.0, false);
    EXPECT_TRUE(wrapping->HasPrecipitationAt(0, 100, 0, nullptr));
    EXPECT_TRUE(wrapping->HasPrecipitationAt(900000, 100, -900000, nullptr)) << "a wrapping deck is everywhere";
    // At 1900 the point is inside the cloud, above the base at 1800, and precipitation starts
    // below the base.
    EXPECT_FALSE(wrapping->HasPrecipitationAt(0, 1900, 0, nullptr));
    EXPECT_TRUE(wrapping->IsInsideCloud(900000, 1900, 0, nullptr));
    EXPECT_FALSE(wrapping->IsInsideCloud(0, 2300, 0, nullptr));
    wrapping->SetEnabled(false, 0, nullptr, true);
    EXPECT_FALSE(wrapping->HasPrecipitationAt(0, 100, 0, nullptr));
    // IsInsideCloud goes by position alone. A caller that cares whether the deck is switched on
    // has to ask for that separately.
    EXPECT_TRUE(wrapping->IsInsideCloud(0, 1900, 0, nullptr)) << "enabled or not";

    Welkara::StratusCloudLayer* placed = MakeDeck(100000.0, false);
    placed->SetPrecipitation(Welkara::PrecipitationType::DrySnow, 1.0, -1.0, -1.0, false);
    // The deck reaches 100000 / 2 = 50000 from its centre, and a point exactly on that border
    // counts as under it; one metre further does not.
    EXPECT_TRUE(placed->HasPrecipitationAt(50000, 100, 0, nullptr)) << "bounds included";
    EXPECT_FALSE(placed->HasPrecipitationAt(50001, 100, 0, nullptr));
    // The height is within the slab, so the answer depends on x alone: unlike a wrapping deck, a
    // placed one ends at its sides.
    EXPECT_FALSE(placed->IsInsideCloud(60000, 1900, 0, nullptr));
}

} // namespace
