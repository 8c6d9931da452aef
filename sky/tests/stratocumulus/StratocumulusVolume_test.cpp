// The volumetric stratocumulus deck over the recording back-end: its light
// worked out on the CPU and uploaded slice by slice, the box it draws and
// from which side, the wind, and its geometric questions.
#include "support/DeckPass.h"
#include "support/StratocumulusFixture.h"

#include "clouds/stratocumulus/StratocumulusCloud.h"

#include <Welkara/Extension/BillboardMatrixSource.h>
#include <Welkara/Extension/MathFunctions.h>
#include <Welkara/Extension/Renderer.h>
#include <Welkara/Extension/VertexBuffer.h>
#include <Welkara/Extension/ViewPositionSource.h>
#include <Welkara/PrecipitationType.h>

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

namespace StratocumulusTest {
namespace {

using Welkara::StratocumulusCloudLayer;
using Welkara::StratocumulusCloudLayerTcsUserData;
using Welkara::Vector3;

// Droplets of 10 micrometres, 100 per cubic centimetre, across a 100 m
// voxel, and the forward-scattered share 0.5 x albedo 0.9.
float InCloudFactor(float inscattering = 0.5f)
{
    // Cross-section times droplet count: pi x (1e-5)^2 x 1e8 per cubic metre gives 0.0314 per
    // metre, the 1e6 turning cubic centimetres into cubic metres. Over 100 m that leaves
    // exp(-3.14) = 0.043, and with the default 0.45 scattered forward the factor is about 0.493.
    const double sigma = Welkara::Pi() * 1e-5 * 1e-5 * 100.0 * 1e6;
    return std::exp(static_cast<float>(-100.0 * sigma)) + inscattering * 0.9f;
}

// A test makes its deck with MakeVolume, then either calls Relight to run the CPU lighting alone
// and reads the bytes back with Light, or calls DrawFrame and reads the recorded back-end calls.
// Both routes work on the same per-stream record, so lighting done by one is seen by the next.
class StratocumulusVolume : public StratocumulusFixture {
protected:
    // A deck whose volume is gx x gz x gy voxels with cloud in the given
    // layers of every column, each voxel's light unvaried.
    StratocumulusCloudLayer* MakeVolume(int gx, int gz, int gy, std::initializer_list<int> cloudLayers)
    {
        // One voxel is 100 m in the settings, so the deck's size in metres matches the grid
        // allocated below.
        StratocumulusCloudLayer* deck = MakeVolumetric(gx * 100.0, gz * 100.0, gy * 100.0);
        if (!deck || !deck->AllocateGrid(gx, gz, gy, gy - 1)) return nullptr;
        for (int x = 0; x < gx; ++x)
            for (int z = 0; z < gz; ++z)
                for (int y : cloudLayers) deck->GetAutomaton().Set(x, z, y, Welkara::StratocumulusAutomaton::kCloud, 0.0);
        // The cells must be set before this, since the volume is built from them.
        deck->BuildVolumeTexture(Stream());
        // Same length, zeros throughout. Done after the build, so that the expected light follows
        // from the cloud layers alone.
        Record(deck)->lightModulation.assign(Record(deck)->lightModulation.size(), 0);
        return deck;
    }
    StratocumulusCloudLayerTcsUserData* Record(StratocumulusCloudLayer* deck)
    {
        return deck->GetStreamRecord(Stream());
    }
    std::vector<int> Light(StratocumulusCloudLayer* deck, int x, int z)
    {
        int gx = 0, gz = 0, gy = 0;
        deck->GetGridSize(&gx, &gz, &gy);
        std::vector<int> light;
        // Two bytes a voxel, x fastest, then z, then y; the odd byte is the light. In a 2 x 2 grid
        // the voxel x 1, z 0, y 3 has its light at 2 * (1 + 2 * (0 + 2 * 3)) + 1 = 27.
        for (int y = 0; y < gy; ++y) light.push_back(Record(deck)->volume[2 * (x + gx * (z + gz * y)) + 1]);
        return light;
    }
    // The relit slices [first, end) for the light toward a direction.
    std::pair<int, int> Relight(StratocumulusCloudLayer* deck, const Vector3& toLight)
    {
        // Written straight into the record, so the lighting can be run without a draw.
        Record(deck)->objectLightDirection = toLight;
        // An empty range, first equal to end, means that no slice was relit.
        int first = 0, end = 0;
        deck->ComputeLighting(Record(deck), &first, &end);
        return {first, end};
    }
    // The draw pass, then whatever it queued drawn as the renderer would.
    void DrawFrame(StratocumulusCloudLayer* deck, const Vector3& toLight, Welkara::Camera* second = nullptr)
    {
        const Welkara::Color white(1.0f, 1.0f, 1.0f, 1.0f);
        Welkara::ViewPositionSource view(Camera());
        Welkara::Camera* camera2 = second ? second : Camera();
        Welkara::CloudPass pass =
            WelkaraTest::DeckPass(1, toLight, white, Stream(), atmosphere_.GetFrameContext(), Camera(), &view);
        // DeckPass makes the cull camera the same as the drawing camera; a test with a second
        // camera needs them apart.
        pass.cullCamera = camera2;
        pass.nowMs = timer_.now;
        deck->Draw(pass);
        Welkara::BillboardMatrixSource matrices(Camera());
        Welkara::Renderer* renderer = Stream()->GetRenderer();
        // Draw only queues the deck; the strips are recorded when the queued renderables are drawn
        // here.
        for (Welkara::Renderable* queued : renderer->GetRenderables())
            queued->Draw(atmosphere_.GetFrameContext(), Camera(), camera2, &matrices, &view, true, Stream());
        // Empties the queue, so that a second DrawFrame does not draw this frame's entries again.
        renderer->ClearRenderables();
    }
    std::vector<int> StripStarts()
    {
        std::vector<int> starts;
        // The prefix is 14 characters long and stoi stops at the next comma, so
        // "DrawStrip(ptr,4,4,8," yields 4. The starts keep the order of the calls.
        for (const std::string& call : Control()->calls)
            if (call.compare(0, 14, "DrawStrip(ptr,") == 0) starts.push_back(std::stoi(call.substr(14)));
        return starts;
    }
    // The vertex has no third texture coordinate of its own name; it travels in the angle field.
    Vector3 TexCoords(const Welkara::Vertex& v) { return Vector3(v.u, v.v, v.angle); }
};

TEST_F(StratocumulusVolume, SunlightLosesAShareInEachCloudVoxelItCrosses)
{
    StratocumulusCloudLayer* deck = MakeVolume(1, 1, 6, {2, 3});
    ASSERT_NE(deck, nullptr);
    const float k = InCloudFactor();
    // Each step is cut to a whole byte before the next: 0.493 x 255 gives 125 in layer 3, and
    // 0.493 x 125 gives 61 in layer 2. Multiplying 255 by the factor squared in one go could round
    // differently.
    const int third = static_cast<int>(k * 255.0f), second = static_cast<int>(k * third);

    EXPECT_EQ(Relight(deck, Vector3(0, 1, 0)), std::make_pair(0, 6));
    // A voxel's byte holds the light after its own loss, so layer 3 already reads 125. The clear
    // layers below pass 61 on unchanged.
    EXPECT_EQ(Light(deck, 0, 0), (std::vector<int>{second, second, second, third, 255, 255}))
        << "the sun overhead: full light above the cloud, its shadow below";

    // Asks for a whole relight outright, so the expected range does not rest on how far the light
    // has turned.
    Record(deck)->forceRelight = true;
    EXPECT_EQ(Relight(deck, Vector3(0, -1, 0)), std::make_pair(0, 6));
    EXPECT_EQ(Light(deck, 0, 0), (std::vector<int>{255, 255, third, second, second, second})) << "lit from below";
}

// With a term of 2 the factor is 0.043 + 1.8 = 1.843, and 255 x 1.843 = 470 no longer fits a byte.
// The result has to stop at 255 in the cloud and below it.
TEST_F(StratocumulusVolume, LightAboveFullIsHeldAtFull)
{
    // Forward scattering that passes on more than it takes.
    atmosphere_.SetConfigOption("stratocumulus-inscattering-term", "2");
    StratocumulusCloudLayer* deck = MakeVolume(1, 1, 4, {1, 2});
    ASSERT_NE(deck, nullptr);
    Relight(deck, Vector3(0, 1, 0));
    EXPECT_EQ(Light(deck, 0, 0), (std::vector<int>{255, 255, 255, 255}));
}

TEST_F(StratocumulusVolume, ASmallTurnOfTheLightRelightsOneSliceAFrameFromTheLitSide)
{
    StratocumulusCloudLayer* deck = MakeVolume(2, 2, 5, {1});
    ASSERT_NE(deck, nullptr);
    // Already of unit length, 53.13 degrees above the horizon, which is where turned() starts
    // counting.
    const Vector3 sun(0.0, 0.8, 0.6);
    EXPECT_EQ(Relight(deck, sun), std::make_pair(0, 5)) << "seeding asks for a whole relight";
    // The same direction again leaves nothing to do.
    EXPECT_EQ(Relight(deck, sun), std::make_pair(0, 0));

    auto turned = [&](double degrees) {
        // Turns the sun within the vertical plane through y and z, so the angle between two
        // results is just the difference of their arguments.
        const double a = std::atan2(0.8, 0.6) + Welkara::DegreesToRadians(degrees);
        return Vector3(0.0, std::sin(a), std::cos(a));
    };
    // Half a degree: the slices in the order the light reaches them, the top first.
    for (int slice : {4, 3, 2, 1, 0}) EXPECT_EQ(Relight(deck, turned(0.5)), std::make_pair(slice, slice + 1));
    // Five calls have covered the five slices, so the gradual relight has ended.
    EXPECT_EQ(Relight(deck, turned(0.5)), std::make_pair(0, 0));
    // A twentieth of a degree is too little; two degrees relight everything.
    EXPECT_EQ(Relight(deck, turned(0.55)), std::make_pair(0, 0));
    // The turn is measured from the direction last relit for, 0.5 degrees: 0.55 is 0.05 away and
    // is ignored, 2.5 is 2 away and relights the whole volume at once.
    EXPECT_EQ(Relight(deck, turned(2.5)), std::make_pair(0, 5));
    EXPECT_EQ(Record(deck)->relightCounter, 0);
}

TEST_F(StratocumulusVolume, TheFirstDrawUploadsEveryRelitSliceAndLaterDrawsOnlyWhatChanged)
{
    StratocumulusCloudLayer* deck = MakeVolume(2, 3, 4, {1});
    ASSERT_NE(deck, nullptr);
    DrawFrame(deck, Vector3(0, 1, 0));
    // Size 2 x 3 x 4 from offset 0, 0, 0, then the bytes in a row (2 voxels x 2) and in a slice (3
    // rows x 4 = 12). One call carries the four slices.
    EXPECT_EQ(CountCalls("SubLoad3DTextureLA(ptr,2,3,4,0,0,0,4,12,"), 1);
    // The record of calls grows from frame to frame, so it is emptied to count the next frame
    // alone.
    Control()->calls.clear();
    DrawFrame(deck, Vector3(0, 1, 0));
    EXPECT_EQ(CountCalls("SubLoad3DTextureLA("), 0);
    const double a = Welkara::DegreesToRadians(0.5);
    DrawFrame(deck, Vector3(std::sin(a), std::cos(a), 0));
    // Half a degree starts the gradual relight, so one slice goes up, at offset 3. The row and
    // slice sizes stay 4 and 12.
    EXPECT_EQ(CountCalls("SubLoad3DTextureLA(ptr,2,3,1,0,0,3,4,12,"), 1) << "the top slice, lit first";
}

TEST_F(StratocumulusVolume, AVolumeSampleWrapsAlongTheGroundAndHoldsItsHeight)
{
    // Four columns along x: the first cloud, the last clear.
    const Welkara::WkVector<std::uint8_t> volume = {255, 0, 0, 0, 0, 0, 0, 0};
    // Half-way between column 0 (255) and column -1, which wraps round to the clear column 3: (255
    // + 0) / 2 = 127.5.
    EXPECT_DOUBLE_EQ(StratocumulusCloudLayer::SampleVolume(volume, 0, Vector3(-0.5, 0, 0), 4, 1, 1, -1), 127.5);
    // Three layers below the volume the sample still reads the lowest layer, and the -1 given as
    // the outside value is not mixed in.
    EXPECT_DOUBLE_EQ(StratocumulusCloudLayer::SampleVolume(volume, 0, Vector3(0.0, -3.0, 0), 4, 1, 1, -1), 255.0);
    // Half of 255 plus half of the outside value 100.
    EXPECT_DOUBLE_EQ(StratocumulusCloudLayer::SampleVolume(volume, 0, Vector3(0.0, 0.5, 0), 4, 1, 1, 100), 177.5)
        << "half-way to the value beyond the top";
}

// The index buffer is checked through the strip starts: four indices a face, six faces from 0 for
// the view from outside and six from 24 for the view from inside.
TEST_F(StratocumulusVolume, TheBoxIsDrawnFromOutsideFromInsideOrAsBaseAndTop)
{
    StratocumulusCloudLayer* deck = MakeVolume(20, 20, 5, {1, 2});
    ASSERT_NE(deck, nullptr);
    DrawFrame(deck, Vector3(0, 1, 0));
    EXPECT_EQ(StripStarts(), (std::vector<int>{0, 4, 8, 12, 16, 20})) << "from the ground below";
    // A face takes four indices out of the box's eight corners.
    EXPECT_EQ(CountCalls("DrawStrip(ptr,0,4,8,"), 1);
    EXPECT_EQ(CountCalls("Enable3DTexture(ptr,1,"), 1) << "the noise volume on unit 1";

    // The corners' texture coordinates run along length, height and width;
    // the colour is the deck's fade times its alpha.
    StratocumulusCloudLayerTcsUserData* record = Record(deck);
    std::vector<Welkara::Vertex> box(8);
    ASSERT_TRUE(record->boxVertices->Read(0, box.data(), 8));
    // Corner 0 is at the start of the length, at the base and at the far end of the width; corner
    // 6 is diagonally opposite, at the top.
    EXPECT_EQ(TexCoords(box[0]), Vector3(0, 0, 1));
    EXPECT_EQ(TexCoords(box[6]), Vector3(1, 1, 0));
    EXPECT_FLOAT_EQ(box[3].a, 0.8f);
    // In eye space: corner 0 lies west, low and south, behind the eye looking north.
    EXPECT_NEAR(box[0].x, -1000.0, 1e-3);
    // The eye is at the origin facing -z, so eye space equals world space here: 1500 is the base
    // altitude and 1000 is half of the deck's 2000 m.
    EXPECT_NEAR(box[0].y, 1500.0, 1e-3);
    EXPECT_NEAR(box[0].z, 1000.0, 1e-3);

    Control()->calls.clear();
    // Between the base at 1500 and the top at 2000, and within 1000 m of the middle.
    LookFrom(Vector3(0, 1600, 0), Vector3(0, 1600, -1), Vector3(0, 1, 0));
    DrawFrame(deck, Vector3(0, 1, 0));
    EXPECT_EQ(StripStarts(), (std::vector<int>{24, 28, 32, 36, 40, 44})) << "from inside the volume";

    Control()->calls.clear();
    Welkara::Camera orthographic(*Camera());
    // The last row is 0, 0, 0, 1, so there is no perspective divide; that is what marks the
    // projection as orthographic.
    orthographic.SetProjection(Welkara::Matrix4(0.001, 0, 0, 0, 0, 0.001, 0, 0, 0, 0, -0.001, 0, 0, 0, 0, 1));
    // Only the second camera is orthographic; the stream's own stays in perspective. The eye is
    // still inside, so the strips come from the set that starts at 24, but just the first two.
    DrawFrame(deck, Vector3(0, 1, 0), &orthographic);
    EXPECT_EQ(StripStarts(), (std::vector<int>{24, 28})) << "an orthographic view draws the base and the top";
}

TEST_F(StratocumulusVolume, ADeckSwitchedOffOrWithoutItsProgramDrawsNothing)
{
    StratocumulusCloudLayer* deck = MakeVolume(4, 4, 3, {1});
    ASSERT_NE(deck, nullptr);
    deck->SetEnabled(false, 0, nullptr, false);
    DrawFrame(deck, Vector3(0, 1, 0));
    EXPECT_EQ(CountCalls("DrawStrip("), 0);

    // Switched on again first, so that the missing program is the one thing left to stop the draw.
    deck->SetEnabled(true, 0, nullptr, false);
    // Drops any program already made, so that the next draw has to load it again and meets the
    // failure set below.
    Stream()->DeleteStratocumulusShaders();
    Control()->failingShaders = {"Shaders/Stratocumulus.cg"};
    DrawFrame(deck, Vector3(0, 1, 0));
    EXPECT_EQ(CountCalls("DrawStrip("), 0);
}

TEST_F(StratocumulusVolume, DeletingTheCloudsTakesTheDeckOutOfTheRenderersQueue)
{
    StratocumulusCloudLayer* deck = MakeVolume(4, 4, 3, {1});
    ASSERT_NE(deck, nullptr);
    const Welkara::Color white(1.0f, 1.0f, 1.0f, 1.0f);
    const Vector3 sun(0, 1, 0);
    // Draws directly instead of through DrawFrame, which would empty the queue this test needs
    // filled.
    deck->Draw(WelkaraTest::DeckPass(1, sun, white, Stream(), atmosphere_.GetFrameContext(), Camera()));
    Welkara::Renderer* renderer = Stream()->GetRenderer();
    // Makes sure there is an entry to take out, or the empty queue below would prove nothing.
    ASSERT_EQ(renderer->GetRenderables().size(), 1u);
    deck->DeleteClouds(Stream());
    EXPECT_TRUE(renderer->GetRenderables().empty());
    // The deck must also forget the renderer's listener, not just leave its queue.
    EXPECT_FALSE(deck->HasListener(renderer->GetRenderableListener()));
}

TEST_F(StratocumulusVolume, ADeckAroundTheCameraKeepsItsBoxOnTheViewerAndItsVolumeInTheWorld)
{
    StratocumulusCloudLayer* deck = MakeVolume(20, 10, 5, {1});
    ASSERT_NE(deck, nullptr);
    deck->SetWrapAroundCamera(true);
    DrawFrame(deck, Vector3(0, 1, 0));
    std::vector<Welkara::Vertex> before(8), after(8);
    ASSERT_TRUE(Record(deck)->boxVertices->Read(0, before.data(), 8));
    // The world origin lies in the middle of the box along the ground, and 1500 m below a base
    // whose deck is 500 m thick: -3 in height.
    EXPECT_EQ(deck->ComputeTexCoords(Vector3(), Record(deck)), Vector3(0.5, -1500.0 / 500.0, 0.5));

    LookFrom(Vector3(500, 0, -250), Vector3(500, 0, -251), Vector3(0, 1, 0));
    DrawFrame(deck, Vector3(0, 1, 0));
    ASSERT_TRUE(Record(deck)->boxVertices->Read(0, after.data(), 8));
    // The eye moved but did not turn, so equal eye-space corners mean that the box moved along
    // with it.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(Vector3(after[i].x, after[i].y, after[i].z), Vector3(before[i].x, before[i].y, before[i].z));
    // The eye's move is taken up by the texture coordinates instead, as a share of the deck's 2000
    // m length and 1000 m width: 0.25 and -0.25.
    EXPECT_EQ(Record(deck)->originTexCoords, Vector3(500.0 / 2000.0, 0.0, -250.0 / 1000.0));

    // The wind carries the volume within the box.
    deck->ApplyWindDisplacement(100.0, 0.0, 0.0, Stream());
    DrawFrame(deck, Vector3(0, 1, 0));
    // Wind of 100 m to the east carries the cloud past the viewer, so the eye's place in the
    // volume falls from 500 to 400 m, a coordinate of 0.2.
    EXPECT_EQ(Record(deck)->originTexCoords, Vector3(400.0 / 2000.0, 0.0, -250.0 / 1000.0));
    EXPECT_EQ(deck->GetNoiseOffset(), Vector3(100.0, 0.0, 0.0));
}

// Without wrapping, the displacement goes into the layer's own position and altitude, 1500 + 5,
// and the origin shift stays zero. The noise offset takes it in both cases.
TEST_F(StratocumulusVolume, TheWindMovesADeckAsAWholeAndAlwaysItsNoise)
{
    StratocumulusCloudLayer* deck = MakeVolumetric();
    deck->ApplyWindDisplacement(30.0, 5.0, -20.0, Stream());
    double east = 0.0, south = 0.0;
    deck->GetLayerPosition(&east, &south, Stream());
    EXPECT_DOUBLE_EQ(east, 30.0);
    EXPECT_DOUBLE_EQ(south, -20.0);
    EXPECT_DOUBLE_EQ(deck->GetBaseAltitude(Stream()), 1505.0);
    EXPECT_EQ(deck->GetOriginShift(), Vector3());
    EXPECT_EQ(deck->GetNoiseOffset(), Vector3(30.0, 5.0, -20.0));
}

TEST_F(StratocumulusVolume, PrecipitationFallsUnderTheDeckAndCloudFillsItsBoxTopIncluded)
{
    StratocumulusCloudLayer* deck = MakeVolumetric(2000.0, 2000.0, 500.0);
    EXPECT_FALSE(deck->HasPrecipitationAtCamera(Camera(), Stream())) << "no precipitation set";
    deck->SetPrecipitation(Welkara::PrecipitationType::Rain, 2.0, -1.0, -1.0, false);
    EXPECT_TRUE(deck->HasPrecipitationAtCamera(Camera(), Stream()));
    // The deck reaches 1000 m either side of its middle, so 1500 is clear of it.
    LookFrom(Vector3(1500, 0, 0), Vector3(1500, 0, -1), Vector3(0, 1, 0));
    EXPECT_FALSE(deck->HasPrecipitationAtCamera(Camera(), Stream())) << "beside the deck";
    LookFrom(Vector3(0, 1600, 0), Vector3(0, 1600, -1), Vector3(0, 1, 0));
    EXPECT_FALSE(deck->HasPrecipitationAtCamera(Camera(), Stream())) << "above the base";

    auto* cloud = new Welkara::StratocumulusCloud(deck, 0.5);
    // Tall enough to reach past the deck's top at 2000, so that the answers at 2000 and 2000.01
    // are decided by the deck and not by the cloud.
    cloud->SetSize(400.0, 400.0, 1000.0);
    cloud->SetWorldPosition(Vector3(0.0, 1600.0, 0.0));
    ASSERT_TRUE(deck->AddCloud(cloud, Stream()));
    EXPECT_TRUE(deck->IsInsideCloud(0.0, 2000.0, 0.0, Stream())) << "the top belongs to the deck";
    EXPECT_FALSE(deck->IsInsideCloud(0.0, 2000.01, 0.0, Stream()));
    // Within the deck's box but 500 m from the middle of a cloud 400 m across.
    EXPECT_FALSE(deck->IsInsideCloud(500.0, 1700.0, 0.0, Stream())) << "outside the cloud";
    deck->SetWrapAroundCamera(true);
    // The very point refused above counts as inside once the deck is wrapped around the camera.
    EXPECT_TRUE(deck->IsInsideCloud(500.0, 1700.0, 0.0, Stream()));
}

} // namespace
} // namespace StratocumulusTest
