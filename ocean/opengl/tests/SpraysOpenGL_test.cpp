// Spray drawn with the real particle shaders: wake sprays show as lit
// particles where they are emitted and are gone after their lifetime, the
// same through the batched indirect multi-draw and system by system; the
// crest spray shows over a breaking sea and its old particles fade away.
#define GL_GLEXT_PROTOTYPES 1
#include "opengl/particles/PSFXContainerOpenGL.h"
#include "opengl/particles/ParticleSystemManagerOpenGL.h"
#include "opengl/particles/ParticleSystemOpenGL.h"
#include "opengl/particles/SprayManagerOpenGL.h"
#include "base/SeaFrame.h"
#include "support/OceanScene.h"
#include "support/RecordingStream.h"
#include "opengl/wakes/WakeManagerOpenGL.h"

#include <Marova/Configuration.h>
#include <TestSupport/MessageCapture.h>

#include "opengl/base/EnvironmentOpenGL.h"
#include "base/RandomNumberGenerator.h"
#include "wakes/WakeSprayContextData.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

using namespace Marova;
using MarovaTest::OceanScene;

namespace {

// The scenes built with this size share it, and the window searched for wake spray is derived from
// it: 160 by 120 gives x from 41 to 119 and y from 21 to 99.
constexpr int kW = 160;
constexpr int kH = 120;

// Pixels brighter (sum of RGB) in a than in b by more than the margin.
int BrighterPixels(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b, int margin)
{
    // Alpha is left out, and b is read by a's indices, so b must be at least as long as a. Testing
    // i + 3 instead of subtracting from the size keeps an empty picture from wrapping the unsigned
    // bound.
    int count = 0;
    for (std::size_t i = 0; i + 3 < a.size(); i += 4) {
        const int sa = a[i] + a[i + 1] + a[i + 2];
        const int sb = b[i] + b[i + 1] + b[i + 2];
        if (sa > sb + margin) ++count;
    }
    return count;
}

// Compares byte by byte with alpha included, so 0 means the pictures are identical. Both must come
// from frames of the same size, since only a's length bounds the loop.
int LargestDifference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b)
{
    int largest = 0;
    for (std::size_t i = 0; i < a.size(); ++i) largest = std::max(largest, std::abs(a[i] - b[i]));
    return largest;
}

// A calm sea seen from 20 m up, looking down towards a spray 60 m ahead.
class WakeSprayScene {
public:
    // The configuration text has to be added before the environment is initialized, and the wake
    // manager exists only once the ocean does. Callers may add further settings to scene
    // beforehand. A false return, also when the wake manager is not the OpenGL one, makes the
    // calling test skip.
    bool Start(bool batched)
    {
        if (!scene.CreateContext()) return false;
        scene.AddConfiguration(std::string("wake-sprays-batched-draw-opengl=") + (batched ? "yes" : "no") + "\n");
        if (!scene.InitializeEnvironment()) return false;
        scene.SetWind(0.0);
        if (!scene.CreateOcean()) return false;
        // The view drops 0.3 m for each metre ahead, so from 20 m its axis is 2 m above the sea at
        // 60 m. That puts the spray close to the middle of the frame.
        scene.SetView(Vector3(0.0, 20.0, 0.0), Vector3(0.0, -0.3, -1.0), Vector3(0.0, 1.0, 0.0));
        scene.GetEnvironment()->SetAmbientLight(0.7, 0.7, 0.7);
        wakes = dynamic_cast<WakeManagerOpenGL*>(scene.GetOcean()->GetWakeManager());
        return wakes != nullptr;
    }

    // Frames with and without particles at the time; the spray is queued
    // (thrown up at 14 m/s, 0.4 s before) when emit is set.
    void Draw(double time, bool emit, std::vector<std::uint8_t>& withParticles, std::vector<std::uint8_t>& without)
    {
        // The simulation is stepped once for both frames, and the spray is queued only after the
        // bare one is read back, so the particles are what sets the two pictures apart.
        scene.GetOcean()->UpdateSimulation(time, nullptr);
        scene.DrawFrame(time, false);
        without = scene.Pixels();
        if (emit) {
            // A fixed seed gives the spray the same random numbers in each scene, which lets
            // pictures from separate runs be compared.
            scene.GetEnvironment()->GetRandomNumberGenerator()->SetSeed(7);
            wakes->AddSprayAt(WAKE_SPRAY, 20.0, Vector3(0.0, 0.0, -60.0), time - 0.4, -1.0, 1.0);
        }
        scene.DrawFrame(time, true);
        withParticles = scene.Pixels();
    }

    // Tests reach through scene for errors, settings and pictures. The wake manager below is
    // borrowed from the ocean and stays null until Start succeeds.
    OceanScene scene{kW, kH};
    WakeManagerOpenGL* wakes = nullptr;
};

// The parameter is handed to Start: true draws the sprays with the batched multi-draw, false
// system by system.
class WakeSprayTest : public testing::TestWithParam<bool> {};

TEST_P(WakeSprayTest, LitParticlesAppearWhereEmittedAndGoAfterTheirLifetime)
{
    WakeSprayScene spray;
    if (!spray.Start(GetParam())) GTEST_SKIP() << spray.scene.Error();
    std::vector<std::uint8_t> with, without;
    spray.Draw(10.0, true, with, without);
    spray.scene.SavePicture(GetParam() ? "batched" : "unbatched");
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // Lit pixels around the spray's place (the middle of the frame) only.
    int near = 0, far = 0;
    // Brighter pixels are sorted into those inside the window around the frame's middle and those
    // outside. The sum must rise by more than 6 to count, so a change of 2 in each channel is
    // ignored.
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const std::size_t i = (static_cast<std::size_t>(y) * kW + x) * 4;
            const bool brighter = with[i] + with[i + 1] + with[i + 2] > without[i] + without[i + 1] + without[i + 2] + 6;
            if (!brighter) continue;
            (std::abs(x - kW / 2) < kW / 4 && std::abs(y - kH / 2) < kH / 3 ? near : far)++;
        }
    EXPECT_GT(near, 20);
    EXPECT_EQ(far, 0);

    // The record is looked up after the draw, for the default camera. Its count is that of the
    // whole pool, the maximum number of sprays, although a single spray was queued.
    WakeSprayRecordGL* record = spray.wakes->FindSprays(nullptr, spray.scene.GetEnvironment()->GetDefaultCamera());
    ASSERT_NE(record, nullptr);
    ASSERT_NE(record->container->GetProgram(), 0u);
    EXPECT_EQ(record->sprays->GetCount(), spray.wakes->GetMaximumSprays());

    // Wake sprays live 0.7 s at most.
    spray.Draw(12.0, false, with, without);
    // Thrown up at 9.6 s, the spray is 2.4 s old by now. Nothing new was queued, so drawing with
    // particles must leave every byte as it was.
    EXPECT_EQ(LargestDifference(with, without), 0);
}

INSTANTIATE_TEST_SUITE_P(Roads, WakeSprayTest, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info) {
                             // The test framework accepts only letters, digits and underscores in
                             // these names, and they must differ from each other.
                             return std::string(info.param ? "Batched" : "OneByOne");
                         });

TEST(WakeSprayRoads, BatchedAndOneByOneDrawTheSamePicture)
{
    std::vector<std::uint8_t> pictures[2];
    // Road 0 is batched and road 1 goes system by system. Each gets a fresh scene, so no particles
    // or random state carry over from one to the other.
    for (int road = 0; road < 2; ++road) {
        WakeSprayScene spray;
        if (!spray.Start(road == 0)) GTEST_SKIP() << spray.scene.Error();
        std::vector<std::uint8_t> without;
        spray.Draw(20.0, true, pictures[road], without);
        // Without this check two pictures that both lack the spray would pass as equal.
        ASSERT_GT(BrighterPixels(pictures[road], without, 6), 20);
    }
    EXPECT_LE(LargestDifference(pictures[0], pictures[1]), 2);
}

// The batch's commands are in client memory: a host's indirect buffer must
// neither take their place nor be lost.
TEST(WakeSprayBatch, AHostsIndirectBufferNeitherHidesTheSprayNorIsLost)
{
    WakeSprayScene spray;
    if (!spray.Start(true)) GTEST_SKIP() << spray.scene.Error();
    // With a buffer bound to this target, GL takes the pointer given to an indirect draw as an
    // offset into that buffer. The 64 bytes are left unfilled, so commands read from here would
    // not be the batch's.
    GLuint hostBuffer = 0;
    glGenBuffers(1, &hostBuffer);
    glBindBuffer(GL_DRAW_INDIRECT_BUFFER, hostBuffer);
    glBufferData(GL_DRAW_INDIRECT_BUFFER, 64, nullptr, GL_STATIC_DRAW);
    std::vector<std::uint8_t> with, without;
    spray.Draw(10.0, true, with, without);
    spray.scene.SavePicture("batched-beside-host-indirect-buffer");
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_GT(BrighterPixels(with, without, 6), 20);
    GLint bound = 0;
    // The binding is asked of GL itself after the draw: the host's buffer must be bound again, not
    // merely still exist.
    glGetIntegerv(GL_DRAW_INDIRECT_BUFFER_BINDING, &bound);
    EXPECT_EQ(bound, static_cast<GLint>(hostBuffer));
    glBindBuffer(GL_DRAW_INDIRECT_BUFFER, 0);
    glDeleteBuffers(1, &hostBuffer);
}

TEST(WakeSprayBatch, OneLiveSystemStillTakesTheIndirectMultiDraw)
{
    WakeSprayScene spray;
    if (!spray.Start(true)) GTEST_SKIP() << spray.scene.Error();
    std::vector<std::uint8_t> with, without;
    spray.Draw(30.0, true, with, without);
    WakeSprayRecordGL* record = spray.wakes->FindSprays(nullptr, spray.scene.GetEnvironment()->GetDefaultCamera());
    // The commands are those of the last frame, which was drawn with particles. The first command
    // is matched with the first live system, so the two lists must keep the same order.
    auto* manager = dynamic_cast<ParticleSystemManagerOpenGL*>(record->sprays->GetManager());
    ASSERT_NE(manager, nullptr);
    ASSERT_EQ(manager->GetCommands().size(), 1u);
    const DrawArraysIndirectCommand& command = manager->GetCommands()[0];
    const auto* system = dynamic_cast<ParticleSystemOpenGL*>(manager->GetLiveSystems()[0]);
    // Each particle is a quad of two triangles, hence six vertices. The command covers all the
    // particles of the system, starting at the system's own first vertex in the buffer.
    EXPECT_EQ(command.count, static_cast<std::uint32_t>(6 * spray.wakes->GetSprayParticles()));
    EXPECT_EQ(command.instanceCount, 1u);
    EXPECT_EQ(command.first, static_cast<std::uint32_t>(system->GetFirstVertex()));
    EXPECT_EQ(command.baseInstance, 0u);
}

// A rough sea with crest spray, seen low over the water.
class CrestSprayTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (!scene_.CreateContext()) GTEST_SKIP() << scene_.Error();
        // Crest points come from the CPU foam where choppy crests fold,
        // which needs the finite-difference normals.
        scene_.AddConfiguration(
            "fft-enable-spray=yes\nfft-exact-normals=no\ndo-foam=yes\nfft-spray-threshold=0.5\n"
            "fft-choppiness=2.5\nfft-spray-origin-depth=0\nfft-grid-size-x=256\nfft-grid-size-y=256\n"
            "fft-spray-budget=400\nfft-spray-sparsity=1\n");
        ASSERT_TRUE(scene_.InitializeEnvironment());
        // Set after the environment is initialized but before CreateOcean, which makes the grid.
        Configuration::Set("default-grid-resolution", "128");
        scene_.SetWind(16.0);
        ASSERT_TRUE(scene_.CreateOcean());
        scene_.GetOcean()->EnableSpray(true);
        scene_.SetView(Vector3(0.0, 25.0, 0.0), Vector3(0.0, -0.35, -1.0), Vector3(0.0, 1.0, 0.0));
        scene_.GetEnvironment()->SetAmbientLight(0.8, 0.8, 0.8);
        spray_ = dynamic_cast<SprayManagerOpenGL*>(scene_.GetOcean()->GetSprayManager());
        ASSERT_NE(spray_, nullptr);
    }

    // The spray manager is borrowed from the ocean inside scene_, so it must not be deleted here
    // or used after the scene is gone.
    OceanScene scene_{kW, kH};
    SprayManagerOpenGL* spray_ = nullptr;
};

TEST_F(CrestSprayTest, BreakingCrestsThrowLitSprayThatFadesAway)
{
    std::vector<std::uint8_t> with, without;
    double t = 5.0;
    // Twenty steps of 1/30 s give the crests time to fold and emit. The last frame drawn is at
    // about 5.63 s, and t ends one step later, at about 5.67 s.
    for (int frame = 0; frame < 20; ++frame, t += 1.0 / 30.0) {
        scene_.GetOcean()->UpdateSimulation(t, nullptr);
        scene_.DrawFrame(t, true);
    }
    with = scene_.Pixels();
    scene_.SavePicture("crest-spray");
    // Drawn without another simulation step, so the picture without spray is compared over the
    // same simulated sea.
    scene_.DrawFrame(t, false);
    without = scene_.Pixels();
    EXPECT_GT(spray_->GetParticleSystem()->GetParticleCursor(), 0) << "crest particles were emitted";
    EXPECT_GT(BrighterPixels(with, without, 6), 10);

    // High above the spray's reach no new particles come; the ring's old
    // ones have faded when it is drawn again.
    scene_.SetView(Vector3(0.0, 3000.0, 0.0), Vector3(0.0, -1.0, -0.2), Vector3(0.0, 1.0, 0.0));
    // Read before the jump in time: the cursor moves when particles are written, so finding it
    // unchanged afterwards shows that none were emitted from this height.
    const int cursor = spray_->GetParticleSystem()->GetParticleCursor();
    t += 3.0;
    scene_.GetOcean()->UpdateSimulation(t, nullptr);
    scene_.DrawFrame(t, true);
    with = scene_.Pixels();
    scene_.DrawFrame(t, false);
    EXPECT_EQ(spray_->GetParticleSystem()->GetParticleCursor(), cursor);
    EXPECT_EQ(LargestDifference(with, scene_.Pixels()), 0);
}

TEST_F(CrestSprayTest, WithoutSprayGenerationNothingIsDrawn)
{
    scene_.GetOcean()->UpdateSimulation(5.0, nullptr);
    // The ocean already has its own spray manager, so the setting is changed before a second one
    // is built to be tested by itself.
    Configuration::Set("fft-enable-spray", "no");
    SprayManagerOpenGL off(scene_.GetEnvironment(), UserShaderList());
    // Called before Initialize on purpose: without a grid the draw must return false, even with a
    // null camera. The second call has both grid and camera, so there the switched-off setting is
    // what makes it return false.
    EXPECT_FALSE(off.DrawSprays(5.0, SeaFrame(), nullptr, nullptr, nullptr)) << "no grid";
    ASSERT_TRUE(off.Initialize(scene_.GetOcean()->GetProjectedGrid()));
    EXPECT_FALSE(off.DrawSprays(5.0, SeaFrame(), nullptr, nullptr, scene_.GetEnvironment()->GetDefaultCamera()));
}

// One system of eight six-vertex particles in a container of its own.
class RingTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (!scene_.CreateContext()) GTEST_SKIP() << scene_.Error();
        ASSERT_TRUE(scene_.InitializeEnvironment());
        ASSERT_TRUE(scene_.CreateOcean());
        settings_.environment = scene_.GetEnvironment();
        // With a single system at draw offset 0, its particles begin at the start of the vertex
        // buffer, which is where the tests read them back.
        settings_.systemCount = 1;
        settings_.particlesPerSystem = kParticles;
        container_ = std::make_unique<PSFXContainerOpenGL>(
            EnvironmentGL::Get(scene_.GetEnvironment())->GetStream(), settings_);
        system_ = std::make_unique<ParticleSystemOpenGL>(scene_.GetEnvironment());
        GLuint texture = 0;
        // The texture is only a name with no image, which is enough because these tests read the
        // vertex buffer and draw nothing.
        glGenTextures(1, &texture);
        ASSERT_TRUE(system_->Initialize(scene_.GetOcean()->GetProjectedGrid(), kParticles, texture));
        system_->SetDrawOffset(0);
    }

    // The x of the first vertex of each particle in the vertex buffer.
    std::vector<float> BufferXs()
    {
        // A vertex is 12 floats and a particle six vertices, so particle i starts at float 72 * i:
        // particle 2 at 144. The 12 must agree with kParticleVertexBytes.
        const int bytes = kParticles * 6 * kParticleVertexBytes;
        std::vector<float> floats(static_cast<std::size_t>(bytes) / sizeof(float));
        glBindBuffer(GL_ARRAY_BUFFER, container_->GetBufferContainer()->GetBuffer()->GetBuffer());
        glGetBufferSubData(GL_ARRAY_BUFFER, 0, bytes, floats.data());
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        std::vector<float> xs;
        for (int i = 0; i < kParticles; ++i) xs.push_back(floats[static_cast<std::size_t>(i) * 6 * 12]);
        return xs;
    }

    // All the particles of one call share the same x, which marks in the buffer which call wrote
    // each place. The count is what is asked for; the ring may write fewer.
    void Emit(int count, double x)
    {
        ParticleSystem::PositionList positions(static_cast<std::size_t>(count), Vector3(x, 0.0, -50.0));
        system_->StartMultiple(1.0, positions, Vector3(0.0, 1.0, 0.0), 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f,
                               container_.get(), scene_.GetEnvironment()->GetDefaultCamera());
    }

    static constexpr int kParticles = 8;
    // Declared first and so destroyed last, after the container and the system that were made in
    // its context. It keeps OceanScene's default size, on which the expected particle size
    // depends.
    OceanScene scene_;
    ParticleShaderSettings settings_;
    std::unique_ptr<PSFXContainerOpenGL> container_;
    std::unique_ptr<ParticleSystemOpenGL> system_;
};

// If cursor + count stays below 8, all are written and the cursor advances by count. Otherwise
// only 7 - cursor are written and the cursor returns to 0: from 5, two of five are written; from
// 7, none.
TEST_F(RingTest, NewParticlesFillTheRingUpToItsLastPlaceButOneThenWrap)
{
    ASSERT_NE(container_->GetProgram(), 0u);
    Emit(5, 1.0);
    EXPECT_EQ(system_->GetParticleCursor(), 5);
    // Five more from place 5: only places 5 and 6 are written, the cursor wraps.
    Emit(5, 2.0);
    EXPECT_EQ(system_->GetParticleCursor(), 0);
    EXPECT_EQ(BufferXs(), (std::vector<float>{1, 1, 1, 1, 1, 2, 2, 0}));
    Emit(7, 3.0); // 0 + 7 < 8: places 0 to 6
    EXPECT_EQ(system_->GetParticleCursor(), 7);
    Emit(3, 4.0); // at the last place: nothing is written
    EXPECT_EQ(system_->GetParticleCursor(), 0);
    // The last place still reads 0, since no call reaches it, and the call that wrote nothing left
    // the others at 3.
    EXPECT_EQ(BufferXs(), (std::vector<float>{3, 3, 3, 3, 3, 3, 3, 0}));
}

TEST_F(RingTest, QuadCornersSpanTheParticleSizeAroundItsCentre)
{
    Emit(1, 10.0);
    std::vector<float> floats(6 * 12);
    glBindBuffer(GL_ARRAY_BUFFER, container_->GetBufferContainer()->GetBuffer()->GetBuffer());
    glGetBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(floats.size() * sizeof(float)), floats.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // Each row is one corner: its offset from the centre in particle sizes, then a coordinate pair
    // running from 0 to 1, the second downwards. The offset (-0.5, -0.5) goes with (0, 1). The six
    // rows form two triangles.
    const float expected[6][4] = {{-0.5f, -0.5f, 0, 1}, {0.5f, -0.5f, 1, 1}, {-0.5f, 0.5f, 0, 0},
                                  {0.5f, -0.5f, 1, 1},  {0.5f, 0.5f, 1, 0},  {-0.5f, 0.5f, 0, 0}};
    for (int v = 0; v < 6; ++v) {
        // All six vertices carry the same centre in float 0 and the same size in float 6; only
        // floats 8 to 11 tell the corners apart.
        const float* vertex = &floats[static_cast<std::size_t>(v) * 12];
        EXPECT_FLOAT_EQ(vertex[0], 10.0f);
        EXPECT_FLOAT_EQ(vertex[6], static_cast<float>(OceanScene::kWidth)); // 1 m x viewport width x zoom
        for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(vertex[8 + k], expected[v][k]) << v << " " << k;
    }
}

TEST(PointSprites, LegacyDrawSwitchesSpritesOnForTheDrawAndOffAfter)
{
    WakeSprayScene spray;
    // Added before Start, because Start initializes the environment from the configuration. The
    // check for one vertex per particle confirms that the setting took effect.
    spray.scene.AddConfiguration("spray-force-point-sprites=yes\n");
    if (!spray.Start(true)) GTEST_SKIP() << spray.scene.Error();
    ASSERT_EQ(spray.wakes->GetParticleSettings().verticesPerParticle, 1);
    MarovaTest::RecordingStream stream(EnvironmentGL::Get(spray.scene.GetEnvironment()));
    spray.scene.GetOcean()->UpdateSimulation(40.0, nullptr);
    spray.scene.DrawFrame(40.0, false);
    const std::vector<std::uint8_t> without = spray.scene.Pixels();
    spray.wakes->AddSprayAt(WAKE_SPRAY, 20.0, Vector3(0.0, 0.0, -60.0), 39.6, -1.0, 1.0);
    // The ocean is drawn directly here so that the recording stream can be passed in. The spray is
    // again 0.4 s old, well within its lifetime.
    spray.scene.GetOcean()->Draw(40.0, true, true, true, &stream, nullptr);
    EXPECT_GT(BrighterPixels(spray.scene.Pixels(), without, 6), 0);
    const std::vector<std::string> sprites = stream.With(std::string("Enable ") + std::to_string(GL_POINT_SPRITE));
    EXPECT_EQ(sprites.size(), 1u);
    EXPECT_EQ(stream.Count("Disable " + std::to_string(GL_POINT_SPRITE)), 1u);
    // The recorded calls show one switch on and one off; this asks GL itself whether the state was
    // left off.
    EXPECT_FALSE(glIsEnabled(GL_POINT_SPRITE));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The parameter is the name of the one shader file that is withheld from the environment.
class MissingParticleShaderTest : public testing::TestWithParam<const char*> {};

TEST_P(MissingParticleShaderTest, LeavesNoProgramAndDrawsNothing)
{
    // Capturing starts before the environment is made, so messages from any later shader loading
    // are caught.
    TestSupport::MessageCapture messages;
    OceanScene scene;
    if (!scene.CreateContext()) GTEST_SKIP() << scene.Error();
    ASSERT_TRUE(scene.InitializeEnvironment(OPENGL_LEGACY, {GetParam()}));
    ASSERT_TRUE(scene.CreateOcean());
    auto* wakes = dynamic_cast<WakeManagerOpenGL*>(scene.GetOcean()->GetWakeManager());
    EXPECT_EQ(wakes->GetParticleShader(nullptr, nullptr), 0u);
    EXPECT_TRUE(messages.DebugHas("MAROVA: One or more SprayManager shaders failed to load/compile\n"));
    scene.DrawFrame(1.0, false);
    const std::vector<std::uint8_t> without = scene.Pixels();
    // The spray is 0.2 s old at the draw, so it has not yet reached the end of its life; the
    // unchanged picture comes from having no program.
    wakes->AddSprayAt(WAKE_SPRAY, 20.0, Vector3(0.0, 0.0, -60.0), 0.8, -1.0, 1.0);
    scene.DrawFrame(1.0, true);
    EXPECT_EQ(LargestDifference(scene.Pixels(), without), 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Each file is withheld by itself, so lacking any one of the four must be enough to leave no
// program.
INSTANTIATE_TEST_SUITE_P(Files, MissingParticleShaderTest,
                         testing::Values("particle.glsl", "particle-frag.glsl", "particle-common.glsl",
                                         "user-functions.glsl"));

} // namespace
