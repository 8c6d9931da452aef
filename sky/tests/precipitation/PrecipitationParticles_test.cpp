// The particles of rain, snow and sleet: seeding in the shell around the
// camera, the effect range, the motion and respawning of a draw, the camera's
// motion added to the streaks, the streaks' view classes, the flakes'
// orientations, and what the two draw paths hand the renderer.
#include "support/InterceptedBackEnd.h"
#include "support/ScriptedGenerator.h"
#include "support/WeatherFixture.h"

#include "clouds/precipitation/OffsetTable.h"
#include "clouds/precipitation/Rain.h"
#include "clouds/precipitation/Sleet.h"
#include "clouds/precipitation/Snow.h"

#include <Welkara/Color.h>
#include <Welkara/DefaultRandomNumberGenerator.h>
#include <Welkara/Extension/Renderer.h>
#include <Welkara/RandomNumberGenerator.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <numeric>
#include <vector>

namespace {

using Welkara::Rain;
using Welkara::Sleet;
using Welkara::Snow;
using Welkara::Vector3;

// Drives the particle kinds through a fake device and compares their pools, and the vertices and
// records they hand over, with values worked out by hand. A test sets its configuration, places
// the camera with LookFrom, builds a kind, calls Draw with a time step and then reads back either
// the pool or what InterceptedBackEnd recorded. Configuration and the fake device's answers have
// to be in place before the object is built, and the back end before the calls it should record.
// The pool is the common reference: sizes lie in it one after another, so an index tells a
// particle's size and group. OffsetTable and StreakViewClass are tested directly, without the
// fixture.
const Welkara::Color kWhite(1.0f, 1.0f, 1.0f, 1.0f);

class PrecipitationParticlesTest : public WelkaraTest::WeatherFixture {
protected:
    // The pool sizes given here are what the tests count on, 900 drops and 600 flakes. A test that
    // needs a fuller view overrides them before building its own object.
    PrecipitationParticlesTest()
        : WeatherFixture("rain-max-particles = 900\nsnow-max-particles = 600\nsleet-max-particles = 600\n")
    {
    }

    // The batched path: a renderer without bindless instancing.
    void WithoutInstancing() { control_->results["HasBindlessTextures"] = 0; }

    // True when every particle lies between the radii around the centre.
    static bool AllInShell(const std::vector<Vector3>& points, const Vector3& centre, double inner, double outer)
    {
        // One stray particle fails the whole check. The slack of 1e-4 on both radii takes up
        // rounding.
        for (const Vector3& p : points) {
            const double d = (p - centre).Length();
            if (d < inner - 1e-4 || d > outer + 1e-4) return false;
        }
        // An empty pool counts as a failure, otherwise a kind that seeded nothing would pass.
        return !points.empty();
    }
    static std::vector<Vector3> Positions(const Welkara::WkVector<Vector3>& particles)
    {
        // A copy, so a snapshot taken before a draw stays as it was while the pool moves on.
        return std::vector<Vector3>(particles.begin(), particles.end());
    }
};

TEST_F(PrecipitationParticlesTest, SeedingFillsTheShellAroundTheCameraAndANewRangeSeedsAgain)
{
    const Vector3 eye(100, 50, -20);
    LookFrom(eye, eye + Vector3(0, 0, -1));
    Rain rain(atmosphere_.GetFrameContext(), eye, Stream());
    ASSERT_EQ(rain.GetParticles().size(), 900u);
    EXPECT_TRUE(AllInShell(Positions(rain.GetParticles()), eye, 0.5, 8.0));

    const std::vector<Vector3> seeded = Positions(rain.GetParticles());
    // The first five ranges are refused: no thickness, inverted, a near radius of zero or less, a
    // far radius of zero. The last is the range already in force, which must not seed again
    // either.
    for (const auto& ignored : {std::pair<double, double>{4, 4}, {5, 2}, {0, 4}, {-1, 4}, {1, 0}, {0.5, 8}}) {
        rain.SetEffectRange(ignored.first, ignored.second, false, Camera());
        EXPECT_EQ(rain.GetNearClip(), 0.5) << ignored.first << " to " << ignored.second;
        // Compared exactly, since particles that were seeded again would lie elsewhere even if the
        // range had come out the same.
        EXPECT_EQ(Positions(rain.GetParticles()), seeded) << ignored.first << " to " << ignored.second;
    }
    // A valid new range takes effect at once: the pool is seeded anew between 1 and 4 m, without a
    // draw in between, and the depth buffer flag is taken over with it.
    rain.SetEffectRange(1.0, 4.0, true, Camera());
    EXPECT_TRUE(rain.GetUseDepthBuffer());
    EXPECT_TRUE(AllInShell(Positions(rain.GetParticles()), eye, 1.0, 4.0));
}

TEST(OffsetTable, AShellWithNoRoomLeavesTheTableAtTheCentre)
{
    Welkara::DefaultRandomNumberGenerator random;
    Welkara::OffsetTable table;
    table.Refill(&random, 0.5, 8.0);
    // A stride of 997 samples the whole table without testing each entry.
    for (int i = 0; i < Welkara::OffsetTable::kEntries; i += 997) {
        const double d = table.At(i).Length();
        EXPECT_GE(d, 0.5 - 1e-6);
        EXPECT_LE(d, 8.0 + 1e-6);
    }
    // These would draw for ever.
    for (const auto& range : {std::pair<double, double>{8, 8}, {9, 8}, {-9, 8}, {0, 0}}) {
        // The table still holds offsets from the refill before, so a zero entry shows that a
        // refused range clears the table instead of leaving it as it was.
        table.Refill(&random, range.first, range.second);
        EXPECT_EQ(table.At(123), Vector3(0, 0, 0)) << range.first << " to " << range.second;
    }
}

TEST(OffsetTable, EveryRefillEndsWithinItsDrawsInTheShellOrAtTheCentre)
{
    // A shell a centimetre thick 1 km out: the cube's draws hit it once in
    // 60,000 (a refill took over a minute).
    Welkara::DefaultRandomNumberGenerator random;
    Welkara::OffsetTable table;
    // The stride and the tolerance are wider here than for a thick shell: at 1000 m a float's
    // steps are about 6e-5 m, so 1e-3 leaves room for rounding in three coordinates.
    table.Refill(&random, 999.99, 1000.0);
    for (int i = 0; i < Welkara::OffsetTable::kEntries; i += 97) {
        EXPECT_GE(table.At(i).Length(), 999.99 - 1e-3) << i;
        EXPECT_LE(table.At(i).Length(), 1000.0 + 1e-3) << i;
    }
    // Draws that never hit the shell (all at its centre) end too.
    WelkaraTest::ScriptedGenerator centre(0.5);
    // A constant draw of 0.5 lands in the middle of the cube, at distance 0, and so misses a shell
    // that starts at 0.5 each time. This forces the way out taken after kMaxDraws misses.
    table.Refill(&centre, 0.5, 8.0);
    // Three numbers make one try. An entry may use kMaxDraws tries and one more set of three for
    // the fallback, hence the + 1.
    EXPECT_LE(centre.draws, Welkara::OffsetTable::kEntries * 3 * (Welkara::OffsetTable::kMaxDraws + 1));
    // The fallback picks its radius evenly by volume: a draw of 0.5 gives the radius that halves
    // the shell's volume, cbrt((0.125 + 512) / 2), about 6.35 m, not the 4.25 m halfway between
    // the radii.
    EXPECT_NEAR(table.At(99).Length(), std::cbrt((0.5 * 0.5 * 0.5 + 8.0 * 8.0 * 8.0) / 2.0), 1e-4);
    // Radii that are no number in single precision drew NaN for ever.
    const double inf = HUGE_VAL, nan = std::nan("");
    // The cases fail in different ways: 3.5e38 is just past the largest float, while 1e20 fits a
    // float but its square, 1e40, does not.
    for (const auto& range :
         {std::pair<double, double>{1, inf}, {1, 1e300}, {10, 3.5e38}, {1, 1e20}, {nan, 8}, {1, nan}}) {
        WelkaraTest::ScriptedGenerator counted(0.25);
        table.Refill(&counted, range.first, range.second);
        EXPECT_EQ(table.At(123), Vector3(0, 0, 0)) << range.first << " to " << range.second;
        // Such radii have to be turned down before the first draw, not after a number of failed
        // tries.
        EXPECT_EQ(counted.draws, 0);
    }
}

TEST_F(PrecipitationParticlesTest, ADrawMovesDropsByTheirFallAndBringsBackThoseThatLeftTheShell)
{
    WithoutInstancing();
    Rain rain(atmosphere_.GetFrameContext(), Vector3(), Stream());
    rain.SetIntensity(30.0);
    const int count = rain.GetBinCount(0);
    // Guards the loops below: with a handful of drops in the first size they would prove little.
    ASSERT_GT(count, 10);
    const std::vector<Vector3> before = Positions(rain.GetParticles());
    const double t = 0.02;
    rain.Draw(t, kWhite, Camera());
    const std::vector<Vector3> after = Positions(rain.GetParticles());
    // GetFallSpeed is in metres a second, so this is the distance a drop of the first size falls
    // in one step.
    const double fall = rain.GetFallSpeed(0) * t;
    int moved = 0, respawned = 0;
    for (int j = 0; j < count; ++j) {
        const double d = before[j].Length();
        if (d >= 0.5 && d <= 8.0) {
            // The tolerance of 1e-12 holds only if the pool is moved in double precision; a float
            // position would already be off by far more.
            EXPECT_NEAR((after[j] - before[j] - Vector3(0, -fall, 0)).Length(), 0.0, 1e-12) << j;
            ++moved;
        }
    }
    EXPECT_EQ(moved, count) << "freshly seeded drops are all inside";

    // The camera jumps away: every drop is left behind and comes back around
    // it, shifted back by the step it is about to fall.
    const Vector3 eye(0, 0, -500);
    // 500 m is far beyond the outer radius of 8 m, so no drop can still be in the shell by chance.
    LookFrom(eye, eye + Vector3(0, 0, -1));
    rain.Draw(t, kWhite, Camera());
    const std::vector<Vector3> jumped = Positions(rain.GetParticles());
    for (int j = 0; j < count; ++j) {
        // The step is (0, -fall, 0), so subtracting it puts the centre of the respawned drops
        // above the eye by one fall. The next step then carries them into the shell around the
        // eye.
        const double d = (jumped[j] - (eye - Vector3(0, -fall, 0))).Length();
        respawned += d >= 0.5 - 1e-4 && d <= 8.0 + 1e-4;
    }
    EXPECT_EQ(respawned, count);
}

TEST_F(PrecipitationParticlesTest, TheCameraMotionJoinsTheStreaksFromTheTenthStepOn)
{
    WithoutInstancing();
    Rain rain(atmosphere_.GetFrameContext(), Vector3(), Stream());
    rain.SetIntensity(10.0);
    // One metre east every 20 ms.
    for (int step = 1; step <= 12; ++step) {
        // The eye moves by the same metre each step, so the mean does not depend on how the
        // samples are weighted.
        const Vector3 eye(step, 0, 0);
        LookFrom(eye, eye + Vector3(0, 0, -1));
        rain.Draw(0.02, kWhite, Camera());
        const Vector3 motion = rain.GetCameraMotion();
        // The first nine draws report exactly zero, not a partial mean, so a streak does not jump
        // about while samples are still few.
        if (step < 10) {
            EXPECT_EQ(motion, Vector3(0, 0, 0)) << step;
        } else {
            // The mean of (previous - now) / dt, over the step: -1 m.
            EXPECT_NEAR(motion.x, -1.0, 1e-9) << step;
            // A length of 1 together with x = -1 leaves nothing for y and z.
            EXPECT_NEAR(motion.Length(), 1.0, 1e-9) << step;
        }
    }
}

TEST(RainStreaks, TheViewClassGrowsAsTheFallIsSeenEndOn)
{
    const Vector3 down(0, -1, 0);
    struct Case {
        double degrees; // between the fall and the view
        int viewClass;
    };
    // The limits lie at 10, 30, 50 and 70 degrees and are tested on both sides. The sign of the
    // cosine does not count: 180 degrees gives class 4 like 0, and 149.5 is 30.5 from the axis,
    // hence class 2.
    for (const Case c : {Case{0, 4}, {9.9, 4}, {10.1, 3}, {29.9, 3}, {30.1, 2}, {49.9, 2}, {50.1, 1}, {69.9, 1},
                         {70.1, 0}, {90, 0}, {180, 4}, {149.5, 2}}) {
        // Turns the view away from straight down by the angle, so its dot product with the fall is
        // cos a.
        const double a = c.degrees * 3.14159265358979 / 180.0;
        EXPECT_EQ(Welkara::StreakViewClass(down, Vector3(std::sin(a), -std::cos(a), 0)), c.viewClass) << c.degrees;
    }
    // Exactly cos 30 degrees is not above it.
    EXPECT_EQ(Welkara::StreakViewClass(Vector3(0, 1, 0), Vector3(0, 0.8660254037844386, 0.5000000000000001)), 2);
}

TEST_F(PrecipitationParticlesTest, EveryFlakeKeepsAnOrthonormalRightHandedOrientation)
{
    Snow snow(atmosphere_.GetFrameContext(), Vector3(), Stream());
    ASSERT_EQ(snow.GetParticles().size(), 600u);
    // ASSERT is used inside the loop so that a broken orientation stops at the first flake instead
    // of reporting hundreds.
    for (const Welkara::Matrix4& m : snow.GetParticles()) {
        Vector3 c[3];
        // The axes are the columns of the matrix: the first index is the row, the second the
        // column.
        for (int k = 0; k < 3; ++k) c[k] = Vector3(m.elem[0][k], m.elem[1][k], m.elem[2][k]);
        for (int k = 0; k < 3; ++k) ASSERT_NEAR(c[k].Length(), 1.0, 1e-9);
        ASSERT_NEAR(c[0].Dot(c[1]), 0.0, 1e-9);
        ASSERT_NEAR(c[1].Dot(c[2]), 0.0, 1e-9);
        // The triple product is +1 for a right-handed set and -1 for a mirrored one, which the
        // length and angle checks above would let through.
        ASSERT_NEAR(c[0].Cross(c[1]).Dot(c[2]), 1.0, 1e-9);
        // The fourth column holds the position. The snow was built around the origin, so its
        // length is the distance from the centre of the shell, 0.1 to 10 m for snow.
        const double d = Vector3(m.elem[0][3], m.elem[1][3], m.elem[2][3]).Length();
        ASSERT_GE(d, 0.1 - 1e-4);
        ASSERT_LE(d, 10.0 + 1e-4);
    }
}

// What a strip of quads drew, told from its vertices: each quad's particle
// (the quad's centre is its position less the camera's) as its index in the
// pool, or -1 when no particle lies there.
std::vector<int> DrawnParticles(const WelkaraTest::InterceptedBackEnd::Strip& strip,
                                const std::vector<Vector3>& particles, const Vector3& camera, double radius)
{
    std::vector<int> drawn;
    // Six indices a quad: its four corners, the first and last twice.
    EXPECT_EQ(strip.vertices.size() % 6, 0u);
    // The bound q + 6 keeps an incomplete last quad from being read past the end, as the check
    // above does not stop the function.
    for (std::size_t q = 0; q + 6 <= strip.vertices.size(); q += 6) {
        Vector3 centre;
        // Vertices 0 and 5 repeat corners 1 and 4 to join the quads of a strip, so the mean of 1
        // to 4 is the centre.
        for (std::size_t k = 1; k <= 4; ++k) {
            const Welkara::Vertex& v = strip.vertices[q + k];
            centre += Vector3(v.x, v.y, v.z) * 0.25;
        }
        // Within a step of the shell.
        EXPECT_LT(centre.Length(), radius + 0.5) << "a position relative to the camera";
        // Stays -1 when nothing matches, which callers have to reject before using it as an index.
        int found = -1;
        for (std::size_t i = 0; i < particles.size() && found < 0; ++i)
            if ((particles[i] - camera - centre).Length() < 1e-4) found = static_cast<int>(i);
        drawn.push_back(found);
    }
    return drawn;
}

TEST_F(PrecipitationParticlesTest, WithoutInstancingARunDrawsItsParticlesInViewWithACallPerImageGroup)
{
    WithoutInstancing();
    struct Case {
        const char* cap;     // rain-max-rendered-particles
        int quadsPerSize;    // 0: every drop in view
    };
    // The high cap leaves the view as the only limit; the low one must be reached in each size.
    for (const Case c : {Case{"3000", 0}, Case{"25", 25}}) {
        Welkara::Configuration::Set("rain-max-particles", "9000");
        Welkara::Configuration::Set("rain-max-rendered-particles", c.cap);
        // Far from the origin, where floats would round positions to centimetres.
        const Vector3 eye(250000, 30, -70000);
        // At 250,000 a float's steps are 1/64 m, about 1.6 cm. Vertices in world coordinates would
        // miss the 1e-4 match in DrawnParticles, so this place shows that the camera is subtracted
        // before the positions are narrowed.
        LookFrom(eye, eye + Vector3(0, 0, -1));
        Rain rain(atmosphere_.GetFrameContext(), eye, Stream());
        rain.SetIntensity(30.0);
        WelkaraTest::InterceptedBackEnd backEnd;
        control_->calls.clear();
        rain.Draw(0.02, kWhite, Camera());
        // Read after the draw, because the vertices show the drops where this step has moved them.
        const std::vector<Vector3> particles = Positions(rain.GetParticles());
        auto& seen = WelkaraTest::InterceptedBackEnd::Seen();

        // Each drop's size and oscillation group, from its place in the pool.
        std::vector<int> sizeOf, groupOf;
        for (int i = 0; i < rain.GetSizeCount(); ++i) {
            // Repeats the grouping expected of the draw: with 1000 drops a group takes 1000 / 10 +
            // 1 = 101, so groups 0 to 8 are full and group 9 gets the last 91.
            const int count = rain.GetBinCount(i), groupSize = count / 10;
            for (int j = 0; j < count; ++j) {
                sizeOf.push_back(i);
                groupOf.push_back(std::min(9, j / (groupSize + 1)));
            }
        }
        std::vector<int> quads(static_cast<std::size_t>(rain.GetSizeCount()), 0);
        int previous = -1, previousGroup = -1, previousSize = -1;
        for (const auto& strip : seen.strips) {
            const std::vector<int> drawn = DrawnParticles(strip, particles, eye, rain.GetVolumeRadius());
            ASSERT_FALSE(drawn.empty());
            ASSERT_GE(drawn.front(), 0) << "a quad where no drop is";
            const int size = sizeOf[static_cast<std::size_t>(drawn.front())];
            const int group = groupOf[static_cast<std::size_t>(drawn.front())];
            // Calls come sorted by size and, within a size, by group. A group may be missing when
            // no drop of it is in view, so the numbers need to rise but not by one.
            if (size == previousSize) {
                EXPECT_GT(group, previousGroup) << "one call per group of a size";
            } else {
                EXPECT_GT(size, previousSize);
                previousGroup = -1;
            }
            for (int p : drawn) {
                ASSERT_GE(p, 0) << "a quad where no drop is";
                EXPECT_EQ(sizeOf[static_cast<std::size_t>(p)], size);
                EXPECT_EQ(groupOf[static_cast<std::size_t>(p)], group) << "one image and colour a call";
                // The last index is carried over from call to call, so a drop drawn twice fails
                // even when the two quads are in different calls.
                EXPECT_GT(p, previous) << "in the pool's order, each once";
                previous = p;
            }
            quads[static_cast<std::size_t>(size)] += static_cast<int>(drawn.size());
            previousSize = size;
            previousGroup = group;
        }
        if (c.quadsPerSize > 0) {
            // One entry for each size, so a size that drew nothing shows as 0 and fails too.
            EXPECT_EQ(quads, std::vector<int>(quads.size(), c.quadsPerSize)) << "the first drops in view fill the cap";
        } else {
            // Looking north through a 1.5 radian view, the drops behind and
            // beside the camera are left out; every group keeps some in view.
            const int total = std::accumulate(quads.begin(), quads.end(), 0);
            // Seeding is random, so the share in view is only bracketed, between a tenth and a
            // half of the 9000 drops.
            EXPECT_GT(total, 9000 / 10);
            EXPECT_LT(total, 9000 / 2);
            EXPECT_EQ(seen.strips.size(), 9u * 10u);
        }
        EXPECT_EQ(control_->Count("PushAllState"), 0) << "the manager brackets the draws";
    }
}

TEST_F(PrecipitationParticlesTest, WithoutInstancingEachSnowflakeSizeIsOneCall)
{
    WithoutInstancing();
    Welkara::Configuration::Set("snow-max-particles", "6000");
    Welkara::Configuration::Set("snow-max-rendered-particles", "40");
    const Vector3 eye(-90000, 10, 300000);
    LookFrom(eye, eye + Vector3(0, 0, -1));
    Snow snow(atmosphere_.GetFrameContext(), eye, Stream());
    snow.SetIntensity(3.0);
    WelkaraTest::InterceptedBackEnd backEnd;
    snow.Draw(0.02, kWhite, Camera());
    std::vector<Vector3> flakes;
    for (const Welkara::Matrix4& m : snow.GetParticles()) flakes.emplace_back(m.elem[0][3], m.elem[1][3], m.elem[2][3]);
    const auto& strips = WelkaraTest::InterceptedBackEnd::Seen().strips;
    // Unlike rain, a size is not split into groups here, so the number of calls equals the number
    // of sizes.
    ASSERT_EQ(strips.size(), static_cast<std::size_t>(Snow::kSizes));
    int previous = -1;
    for (const auto& strip : strips) {
        const std::vector<int> drawn = DrawnParticles(strip, flakes, eye, snow.GetVolumeRadius());
        EXPECT_EQ(drawn.size(), 40u) << "the first flakes in view, up to the cap";
        for (int p : drawn) {
            // Since previous starts at -1, this also rejects a quad that matched no flake. It is
            // not reset between calls, so the sizes must follow one another in the pool.
            ASSERT_GT(p, previous) << "in the pool's order, each once";
            previous = p;
        }
    }
}

TEST_F(PrecipitationParticlesTest, SleetShowsSquarePelletsUntilTheCameraMotionStretchesThem)
{
    WithoutInstancing();
    // A square view through the camera's square projection: square pixels.
    Stream()->GetRenderer()->SetViewport(0, 0, 480, 480);
    WelkaraTest::InterceptedBackEnd backEnd;
    auto& seen = WelkaraTest::InterceptedBackEnd::Seen();
    auto scaleOfLastSize = [&]() {
        // A later upload replaces an earlier one of the same name, so this is the matrix of the
        // last size drawn; at() throws if none was uploaded.
        const std::array<float, 16>& m = seen.matricesByName.at("wk_scale");
        return std::make_pair(m[0], m[5]); // the diagonal: width, length
    };
    {
        Sleet still(atmosphere_.GetFrameContext(), Vector3(), Stream());
        still.SetIntensity(10.0);
        still.Draw(0.02, kWhite, Camera());
        const auto [width, length] = scaleOfLastSize();
        EXPECT_GT(width, 0.0f);
        EXPECT_FLOAT_EQ(width, length) << "the minimum size in both directions";
    }
    Welkara::Configuration::Set("sleet-streak-camera-coords", "yes");
    Sleet moving(atmosphere_.GetFrameContext(), Vector3(), Stream());
    moving.SetIntensity(10.0);
    // Ten draws are needed, because the camera's motion stays zero until the tenth.
    for (int step = 1; step <= 10; ++step) {
        const Vector3 eye(0, 5.0 * step, 0);
        LookFrom(eye, eye + Vector3(0, 0, -1));
        moving.Draw(0.02, kWhite, Camera());
    }
    const auto [width, length] = scaleOfLastSize();
    // The camera climbs 5 m a step: -5 / 0.02 = -250 m/s, and over 0.02 s that is 5 m again.
    EXPECT_NEAR(length, 5.0, 1e-5) << "the camera's own step";
    EXPECT_LT(width, length);
}

TEST_F(PrecipitationParticlesTest, InstancedRainWritesOneRecordPerDropWithItsImageAndColour)
{
    // Installed before the rain is built, unlike in the batched tests, because the buffers are
    // looked up before any draw.
    WelkaraTest::InterceptedBackEnd backEnd;
    control_->texturesFromFiles = true;
    Rain rain(atmosphere_.GetFrameContext(), Vector3(), Stream());
    ASSERT_TRUE(rain.IsInstanced());
    auto& seen = WelkaraTest::InterceptedBackEnd::Seen();
    // Indexing the map by a name it lacks yields a null pointer, which the two assertions below
    // catch.
    auto* textures = seen.buffers["textures_buffer"];
    auto* records = seen.buffers["particles_buffer"];
    ASSERT_NE(textures, nullptr);
    ASSERT_NE(records, nullptr);
    EXPECT_EQ(textures->kind, 1);
    // One handle of 8 bytes for each of 50 images: five view classes of ten.
    EXPECT_EQ(textures->bytes.size(), 50u * 8u);
    std::uint64_t handle = 0;
    std::memcpy(&handle, textures->bytes.data() + 7 * 8, 8);
    EXPECT_EQ(handle, reinterpret_cast<std::uintptr_t>(rain.GetStreakTexture(7)));
    // The buffer has room for 3000 records of 32 bytes although the pool holds 900 drops.
    EXPECT_EQ(records->bytes.size(), 3000u * 32u);

    rain.SetIntensity(30.0);
    rain.Draw(0.02, kWhite, Camera());
    ASSERT_EQ(seen.instancedDraws.size(), 9u);
    EXPECT_EQ(seen.instancedDraws.back(), rain.GetBinCount(8));
    // The last size's records: offsets from the camera, images of one view
    // class in up to ten groups, the size's alpha throughout.
    const int count = rain.GetBinCount(8);
    // The last size follows the other eight in the pool, so its first drop is at the sum of their
    // counts.
    std::size_t start = 0;
    for (int i = 0; i < 8; ++i) start += static_cast<std::size_t>(rain.GetBinCount(i));
    int previousImage = -1, groups = 0;
    float alpha = -1.0f;
    for (int j = 0; j < count; ++j) {
        float offset[3], rgba[4];
        std::int32_t image = 0;
        // Record layout: bytes 0 to 11 the offset, 12 to 15 the image, 16 to 31 the colour.
        // Records are read from the buffer's start, since the last size has overwritten those
        // before it.
        std::memcpy(offset, records->bytes.data() + 32 * j, 12);
        std::memcpy(&image, records->bytes.data() + 32 * j + 12, 4);
        std::memcpy(rgba, records->bytes.data() + 32 * j + 16, 16);
        const Vector3& p = rain.GetParticles()[start + static_cast<std::size_t>(j)];
        ASSERT_NEAR(offset[1], p.y, 1e-5) << j;
        ASSERT_GE(image, 0);
        ASSERT_LT(image, 10) << "seen from the side: view class 0";
        if (image != previousImage) ++groups;
        // Images may repeat but not go back, so counting the changes counts the groups.
        ASSERT_GE(image, previousImage);
        previousImage = image;
        if (alpha < 0.0f) alpha = rgba[3];
        ASSERT_EQ(rgba[3], alpha);
    }
    EXPECT_EQ(groups, 10);
    // Alpha shrinks as the distance fallen in the step grows: a drop at 10 m/s would fall 0.2 m
    // and get 0.01 / 0.2 = 0.05.
    EXPECT_NEAR(alpha, 2.0 * 5.0 * 0.001 / (rain.GetFallSpeed(8) * 0.02), 1e-6);
    ASSERT_EQ(seen.bindings.size(), 9u * 4u);
    // Buffers are released in the reverse order of binding, and this happens anew for each size.
    EXPECT_EQ(std::vector<std::string>(seen.bindings.begin(), seen.bindings.begin() + 4),
              (std::vector<std::string>{"textures_buffer@2", "particles_buffer@1", "-particles_buffer@1",
                                        "-textures_buffer@2"}));
}

} // namespace
