// The atmosphere seen from space over the recording back-end: the segments'
// rows and strips, the ring placed on the horizon circle for any camera above
// the surface (and none below it), the fade with altitude, and the colours and
// ring positions written without the shell program, night side included.
#include "model/effects/AtmosphereShell.h"
#include "support/RecordingBackend.h"

#include <Welkara/Camera.h>
#include <Welkara/Extension/Configuration.h>
#include <Welkara/Extension/IndexBuffer.h>
#include <Welkara/Extension/MathFunctions.h>
#include <Welkara/Extension/VertexBuffer.h>
#include <Welkara/ThreadCameraStreamData.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

using Welkara::AtmosphereSegment;
using Welkara::AtmosphereShell;
using Welkara::Configuration;
using Welkara::Vector3;

constexpr double kRadius = 6371000.0;
constexpr double kScaleHeight = 8435.0;

// Holds a stream whose renderer is the recording module, so that what the shell draws can be read
// back as a list of calls. The shell itself is left to MakeShell, which lets a test set
// configuration keys or failing shaders before it exists.
class AtmosphereShellTest : public ::testing::Test {
protected:
    AtmosphereShellTest() : folder_("AtmosphereShell")
    {
        folder_.Install(WELKARA_RECORDING_MODULE, WelkaraTest::kOpenGLModule);
        Configuration::Clear();
        stream_.reset(new Welkara::ThreadCameraStreamData(true, 1.0, false));
        EXPECT_EQ(stream_->InitRenderer(0, true, nullptr, false), 0);
    }
    ~AtmosphereShellTest() override
    {
        // The shell was given the stream's bare pointer, so it goes first; the folder, declared
        // before both, is destroyed after them.
        shell_.reset();
        stream_.reset();
        Configuration::Clear();
    }

    WelkaraRecording::Control* Control() { return folder_.Control(WelkaraTest::kOpenGLModule); }

    AtmosphereShell& MakeShell()
    {
        shell_.reset(new AtmosphereShell(nullptr, stream_.get()));
        shell_->CreateSegments();
        return *shell_;
    }

    static std::vector<Welkara::Vertex> Vertices(const AtmosphereSegment* segment)
    {
        Welkara::VertexBuffer* buffer = segment->GetVertexBuffer();
        std::vector<Welkara::Vertex> vertices(buffer->GetCount());
        EXPECT_TRUE(buffer->Read(0, vertices.data(), buffer->GetCount()));
        return vertices;
    }

    static std::vector<unsigned> Indices(const AtmosphereSegment* segment)
    {
        Welkara::IndexBuffer* buffer = segment->GetIndexBuffer();
        EXPECT_TRUE(buffer->Lock());
        std::vector<unsigned> indices(buffer->GetIndices(), buffer->GetIndices() + buffer->GetCount());
        buffer->Unlock();
        return indices;
    }

    // A camera at the position looking at the Earth's centre.
    static Welkara::Camera CameraAt(const Vector3& position)
    {
        Welkara::Camera camera(true);
        camera.SetPerspective(1000.0, 1e8, 0.5, 0.5, 0.0f, 1.0f, false);
        // LookAt needs an up vector that is not parallel to the view. Over the pole the view runs
        // along y, so x is taken; for (3e6, -2e6, 5.5e6) y is less than half the length and serves
        // as up.
        const Vector3 up = std::fabs(position.y) > 0.5 * position.Length() ? Vector3(1, 0, 0) : Vector3(0, 1, 0);
        camera.LookAt(position, Vector3(), up);
        return camera;
    }

    WelkaraTest::RecordingBackendFolder folder_;
    std::unique_ptr<Welkara::ThreadCameraStreamData> stream_;
    std::unique_ptr<AtmosphereShell> shell_;
};

TEST_F(AtmosphereShellTest, SegmentsRingTheCircleWithRowsCrowdedNearTheSurface)
{
    AtmosphereShell& shell = MakeShell();
    ASSERT_EQ(shell.GetSegments().size(), 20u);
    // Rows at 0, H ln(9/8), H ln(9/7), ..., H ln 9 and the top of the shell.
    std::vector<double> rows;
    // Row j lies where the density exp(-height / H) has dropped to (9 - j) / 9, so the density
    // falls in equal steps: row 1 is about 1 km up, row 8 about 18.5 km. For j = 9 the logarithm
    // would be infinite, hence the fixed top.
    for (int j = 0; j < 9; ++j) rows.push_back(kScaleHeight * std::log(9.0 / (9 - j)));
    rows.push_back(1000000.0);
    const double arc = Welkara::TwoPi() / 20;
    for (int s : {0, 7, 19}) {
        const std::vector<Welkara::Vertex> vertices = Vertices(shell.GetSegments()[s]);
        ASSERT_EQ(vertices.size(), 100u);
        for (int j = 0; j < 10; ++j)
            for (int k = 0; k < 10; ++k) {
                const Welkara::Vertex& v = vertices[j * 10 + k];
                // Dividing by 9, not 10, puts a segment's last column on the first column of the
                // next, so the ring has no gaps; segment 19 ends at a full turn.
                const double theta = s * arc + arc * k / 9.0;
                EXPECT_NEAR(v.u, theta, 1e-6);
                EXPECT_NEAR(v.v, rows[j], rows[j] * 1e-6 + 1e-3);
                // The angle field carries the glow's strength: 3 at the surface, 1/3 in row 8 and
                // practically 0 at the top.
                EXPECT_NEAR(v.angle, 3.0 * std::exp(-rows[j] / kScaleHeight), 1e-5) << "density x brightness";
                EXPECT_NEAR(v.x, std::cos(theta), 1e-6);
                EXPECT_NEAR(v.y, std::sin(theta), 1e-6);
                EXPECT_EQ(v.w, 1.0f);
            }
    }
    // One strip: row pairs joined by (last of the upper row, first of the upper row).
    const std::vector<unsigned> indices = Indices(shell.GetSegments()[0]);
    ASSERT_EQ(indices.size(), 2u * 9u * 11u - 2u);
    const std::vector<unsigned> start = {0, 10, 1, 11, 2, 12};
    EXPECT_EQ(std::vector<unsigned>(indices.begin(), indices.begin() + 6), start);
    // The repeats 19, 19, 10, 10 make four triangles without area, which carry the strip to the
    // next row pair unseen. A pair and its join take 22 indices, an even number, so the winding
    // stays the same.
    EXPECT_EQ(indices[19], 19u);
    EXPECT_EQ(indices[20], 19u);
    EXPECT_EQ(indices[21], 10u);
    EXPECT_EQ(indices[22], 10u);
    EXPECT_EQ(indices[23], 20u);
    EXPECT_EQ(indices.back(), 99u);
}

TEST_F(AtmosphereShellTest, ResolutionsBelowTwoGiveTheSmallestWholeSegment)
{
    // Both resolutions are expected to be raised to 2. Spacing columns or rows by k / (count - 1)
    // would divide by zero for a count of 1, which the finite check below would catch.
    Configuration::Set("atmosphere-segment-lateral-resolution", "1");
    Configuration::Set("atmosphere-segment-vertical-resolution", "0");
    Configuration::Set("num-atmosphere-segments", "3");
    AtmosphereShell& shell = MakeShell();
    ASSERT_EQ(shell.GetSegments().size(), 3u);
    const std::vector<Welkara::Vertex> vertices = Vertices(shell.GetSegments()[1]);
    ASSERT_EQ(vertices.size(), 4u);
    for (const Welkara::Vertex& v : vertices) {
        EXPECT_TRUE(std::isfinite(v.u) && std::isfinite(v.v) && std::isfinite(v.angle));
    }
    EXPECT_EQ(vertices[3].v, 1000000.0f);
    const std::vector<unsigned> strip = {0, 2, 1, 3};
    EXPECT_EQ(Indices(shell.GetSegments()[1]), strip);
}

TEST_F(AtmosphereShellTest, FadesInBetweenOneAndTwoScaleHeights)
{
    AtmosphereShell& shell = MakeShell();
    // The fade is altitude / scale height - 1, held between 0 and 1: 1.5 scale heights give 0.5
    // and 400 km gives full strength.
    const double cases[][2] = {{0.0, 0.0}, {kScaleHeight, 0.0}, {1.5 * kScaleHeight, 0.5},
                               {2.0 * kScaleHeight, 1.0}, {400000.0, 1.0}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(shell.FadeAt(c[0]), c[1]) << c[0];

    Welkara::Camera camera = CameraAt(Vector3(0.0, kRadius + 400000.0, 0.0));
    const Vector3 sun(1.0, 0.0, 0.0);
    Control()->calls.clear();
    // Draw takes the altitude for the fade as an argument of its own; the camera stays 400 km up
    // in both draws, so the missing strips come from the argument alone.
    shell.Draw(sun, Vector3(), kScaleHeight, nullptr, &camera, stream_.get());
    EXPECT_EQ(Control()->Count("DrawStrip"), 0) << "at exactly one scale height nothing shows";
    shell.Draw(sun, Vector3(), 1.5 * kScaleHeight, nullptr, &camera, stream_.get());
    EXPECT_EQ(Control()->Count("DrawStrip"), 20);
    EXPECT_EQ(Control()->Count("PushAllState"), Control()->Count("PopAllState"));
    const std::vector<std::string>& calls = Control()->calls;
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "EnableBlending(1,1,ptr)"), 1) << "added to the frame";
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "EnableDepthWrites(false,ptr)"), 1);
    for (const char* constant : {"wk_outputScale", "wk_sunPosition", "wk_billboard", "wk_modelViewProj",
                                 "wk_fadeDistVec"}) {
        // A constant is matched by its full name between commas. One hit for 20 segments means it
        // is set for the ring as a whole.
        int set = 0;
        for (const std::string& call : calls)
            if (call.compare(0, 11, "SetConstant") == 0 && call.find(std::string(",") + constant + ",") != std::string::npos)
                ++set;
        EXPECT_EQ(set, 1) << constant;
    }
}

TEST_F(AtmosphereShellTest, TheRingLiesOnTheHorizonCircleOfAnyCameraAboveTheSurface)
{
    AtmosphereShell& shell = MakeShell();
    const double h = kRadius + 400000.0;
    // Straight over the pole the view's z axis gives no direction across it.
    const Vector3 cameras[] = {Vector3(0.0, h, 0.0), Vector3(0.0, 0.0, h), Vector3(0.0, 0.0, -h),
                               Vector3(3e6, -2e6, 5.5e6)};
    for (const Vector3& position : cameras) {
        AtmosphereShell::Placement placement;
        ASSERT_TRUE(shell.Place(position, &placement));
        for (double theta = 0.0; theta < 6.3; theta += 0.7) {
            // The ring's inner edge touches the sphere where the view grazes it.
            const Vector3 ring(std::cos(theta) * placement.horizonRadius, std::sin(theta) * placement.horizonRadius,
                               0.0);
            const Vector3 point = placement.billboard.MultiplyVector3(ring);
            // On the horizon circle the point is on the sphere and the line from the camera meets
            // the surface normal at a right angle, so their dot product is 0. From 400 km up that
            // circle is about 2,157 km in radius, in a plane 5,995 km from the centre.
            EXPECT_NEAR(point.Length(), kRadius, 1.0);
            EXPECT_NEAR((point - position).Dot(point) / (kRadius * kRadius), 0.0, 1e-6);
        }
    }
    // No horizon circle from inside the planet or on its surface.
    AtmosphereShell::Placement placement;
    for (const Vector3& inside : {Vector3(), Vector3(0.0, kRadius, 0.0), Vector3(1e6, 2e6, 3e6)})
        EXPECT_FALSE(shell.Place(inside, &placement));

    Welkara::Camera camera = CameraAt(Vector3(0.0, 2e6, 0.0));
    Control()->calls.clear();
    // The altitude passed would give full fade, so it is the camera's place inside the sphere that
    // stops the drawing.
    shell.Draw(Vector3(1, 0, 0), Vector3(), 400000.0, nullptr, &camera, stream_.get());
    EXPECT_EQ(Control()->Count("DrawStrip"), 0);
}

TEST_F(AtmosphereShellTest, WithoutTheProgramTheCpuColoursTheRingAndDarkensTheNightSide)
{
    // Listed before the shell is made, so that its first attempt to load the program already
    // fails.
    Control()->failingShaders.push_back("Shaders/Atmosphere.cg");
    AtmosphereShell& shell = MakeShell();
    const double h = kRadius + 400000.0;
    Welkara::Camera camera = CameraAt(Vector3(0.0, h, 0.0));
    AtmosphereShell::Placement placement;
    ASSERT_TRUE(shell.Place(camera.GetPosition(), &placement));
    // The sun along the ring's angle 0: a vertex at angle u faces it by cos u.
    const Vector3 sun = placement.rotation.MultiplyVector3(Vector3(1.0, 0.0, 0.0));
    const double fade = 0.5;
    // The glow falls to nothing over this range of facing past the terminator, about 0.157. At
    // facing -0.0785 half of the fade is left, 0.25.
    const double nightWidth = 1000000.0 / kRadius;
    shell.Draw(sun, Vector3(), 1.5 * kScaleHeight, nullptr, &camera, stream_.get());

    int day = 0, dusk = 0, night = 0;
    for (const AtmosphereSegment* segment : shell.GetSegments()) {
        for (const Welkara::Vertex& v : Vertices(segment)) {
            const double facing = std::cos(v.u);
            const double factor = facing > 0.0 ? fade : fade * (1.0 + facing / nightWidth);
            // On the day side the bottom row has f = 0.5 * 3 = 1.5, so blue is cut to 1 while red
            // and green, at half of f, are 0.75. Deep in the night f is negative and gives black.
            const double f = factor * v.angle;
            EXPECT_NEAR(v.b, Welkara::Clamp(f, 0.0, 1.0), 1e-5) << "u " << v.u;
            EXPECT_NEAR(v.r, Welkara::Clamp(f / 2.0, 0.0, 1.0), 1e-5) << "u " << v.u;
            EXPECT_EQ(v.r, v.g);
            EXPECT_EQ(v.a, 1.0f);
            // Without the program the vertex itself holds the ring's position: the horizon radius
            // plus the row's height, out from the ring's centre.
            EXPECT_NEAR(v.x, std::cos(v.u) * (v.v + placement.horizonRadius), 1.0);
            EXPECT_NEAR(v.y, std::sin(v.u) * (v.v + placement.horizonRadius), 1.0);
            if (facing > 0.0) ++day;
            else if (facing > -nightWidth) ++dusk;
            else ++night;
            // Past the terminator the glow never outshines the faded day side.
            if (facing <= 0.0) {
                EXPECT_LE(v.b, fade * v.angle + 1e-6);
            }
        }
    }
    // Makes sure that the vertices reach all three cases. Columns are 2 degrees apart and the dusk
    // spans about 9, so several columns fall in it.
    EXPECT_GT(day, 0);
    EXPECT_GT(dusk, 0);
    EXPECT_GT(night, 0);
}

} // namespace
