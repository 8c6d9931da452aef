// What the OpenGL wake manager writes into the grid's programs: the visible
// disturbances up to the limits, their counts, positions relative to the
// camera (or in the local frame on the bindless type), through the wake
// uniform block or plain uniforms; and the Kelvin foam factor.
#define GL_GLEXT_PROTOTYPES 1
#include "opengl/grid/EffectContainerOpenGL.h"
#include "opengl/grid/ProjectedGridOpenGL.h"
#include "opengl/base/UniformBufferOpenGL.h"
#include "support/OceanScene.h"
#include "opengl/wakes/WakeManagerOpenGL.h"

#include <Marova/Configuration.h>
#include <Marova/WakeGenerator.h>

#include "wakes/CircularWave.h"
#include "wakes/KelvinWake.h"
#include "wakes/LeewardDampener.h"
#include "wakes/PropWashSegment.h"

#include <TestSupport/MessageCapture.h>

#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

using namespace Marova;
using MarovaTest::OceanScene;

namespace {

// An ocean on a renderer type with the configuration given, and one frame's
// wake upload into the default camera's grid program from a visible list
// the test fills.
class WakeUploadTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (!scene_.CreateContext()) GTEST_SKIP() << scene_.Error();
    }

    bool Start(RendererType type, const std::vector<std::pair<const char*, const char*>>& settings = {})
    {
        if (!scene_.InitializeEnvironment(type)) return false;
        for (const auto& setting : settings) Configuration::Set(setting.first, setting.second);
        if (!scene_.CreateOcean()) return false;
        wakes_ = dynamic_cast<WakeManagerOpenGL*>(scene_.GetOcean()->GetWakeManager());
        auto* grid = dynamic_cast<ProjectedGridOpenGL*>(scene_.GetOcean()->GetProjectedGrid());
        container_ = grid ? grid->GetEffectContainer(nullptr, Camera()) : nullptr;
        record_ = wakes_ ? wakes_->FindUniforms(container_) : nullptr;
        return record_ != nullptr && container_->GetProgram() != 0;
    }

    Marova::Camera* Camera() { return scene_.GetEnvironment()->GetDefaultCamera(); }
    WaterDisturbanceList& Visible() { return *wakes_->GetVisibleLists(Camera()); }

    void Upload()
    {
        glUseProgram(container_->GetProgram());
        ASSERT_TRUE(wakes_->PrepShaders(reinterpret_cast<Stream*>(container_), Camera()));
    }

    // A value as the grid program will read it: from the wake block's copy,
    // else from the program's uniform.
    float Float(int entry) const
    {
        if (entry == -1) return -1e30f;
        float value = 0.0f;
        if (record_->block)
            std::memcpy(&value, record_->block->GetSystemCopy() + entry, sizeof value);
        else
            glGetUniformfv(container_->GetProgram(), entry, &value);
        return value;
    }
    int Int(int slot) const
    {
        const int entry = record_->grid.slots[slot];
        if (entry == -1) return -1;
        int value = 0;
        if (record_->block)
            std::memcpy(&value, record_->block->GetSystemCopy() + entry, sizeof value);
        else
            glGetUniformiv(container_->GetProgram(), entry, &value);
        return value;
    }
    Vector3 Vec3(int entry) const
    {
        if (record_->block) {
            float v[3];
            std::memcpy(v, record_->block->GetSystemCopy() + entry, sizeof v);
            return Vector3(v[0], v[1], v[2]);
        }
        float v[3] = {0, 0, 0};
        glGetUniformfv(container_->GetProgram(), entry, v);
        return Vector3(v[0], v[1], v[2]);
    }

    OceanScene scene_;
    WakeManagerOpenGL* wakes_ = nullptr;
    EffectContainerGL* container_ = nullptr;
    WakeUniformsGL* record_ = nullptr;
};

void ExpectVector(const Vector3& actual, const Vector3& expected)
{
    EXPECT_FLOAT_EQ(static_cast<float>(actual.x), static_cast<float>(expected.x));
    EXPECT_FLOAT_EQ(static_cast<float>(actual.y), static_cast<float>(expected.y));
    EXPECT_FLOAT_EQ(static_cast<float>(actual.z), static_cast<float>(expected.z));
}

CircularWave* Ring(const Vector3& position, double radius, double wavelength, double amplitude)
{
    auto* wave = new CircularWave();
    wave->position = position;
    wave->radius = radius;
    wave->wavelength = wavelength;
    wave->amplitude = amplitude;
    return wave;
}

LeewardDampener* Dampener(const Vector3& bow, const Vector3& stern)
{
    auto* dampener = new LeewardDampener();
    dampener->bowPoint = bow;
    dampener->sternPoint = stern;
    dampener->position = (bow + stern) * 0.5;
    dampener->velocityDampening = 0.25f;
    return dampener;
}

TEST_F(WakeUploadTest, NothingVisibleSwitchesTheWakesOff)
{
    ASSERT_TRUE(Start(OPENGL_LEGACY));
    ASSERT_NE(record_->block, nullptr) << "llvmpipe offers uniform blocks";
    Upload();
    EXPECT_EQ(Int(WakeScalarTableGL::DO_WAKES), 0);
    for (int slot : {WakeScalarTableGL::NUM_CIRCULAR_WAVES, WakeScalarTableGL::NUM_KELVIN_WAKES,
                     WakeScalarTableGL::NUM_PROP_WASHES, WakeScalarTableGL::NUM_LEEWARD_DAMPENERS})
        EXPECT_EQ(Int(slot), 0) << GetWakeScalarName(slot);
    EXPECT_FLOAT_EQ(Float(record_->grid.slots[WakeScalarTableGL::WASH_LENGTH]), 1000.0f);
    EXPECT_FLOAT_EQ(Float(record_->grid.slots[WakeScalarTableGL::LEEWARD_DAMPENING_STRENGTH]), 0.1f);
}

// Circular waves and dampeners in front of the camera (20 m up, looking north).
struct LimitCase {
    const char* name;
    std::vector<std::pair<const char*, const char*>> settings;
    int rings;
    int dampeners;
    int expectedRings;
    int expectedDampeners;
};

class WakeLimitTest : public WakeUploadTest, public testing::WithParamInterface<LimitCase> {};

TEST_P(WakeLimitTest, VisibleDisturbancesAreUploadedUpToTheirLimits)
{
    const LimitCase& c = GetParam();
    ASSERT_TRUE(Start(OPENGL_LEGACY, c.settings));
    for (int i = 0; i < c.rings; ++i) Visible().Append(Ring(Vector3(i * 3.0, 0.0, -100.0), 10.0, 4.0, 0.5));
    for (int i = 0; i < c.dampeners; ++i)
        Visible().Append(Dampener(Vector3(i * 5.0, 0.0, -150.0), Vector3(i * 5.0, 0.0, -50.0)));
    Upload();
    EXPECT_EQ(Int(WakeScalarTableGL::NUM_CIRCULAR_WAVES), c.expectedRings);
    EXPECT_EQ(Int(WakeScalarTableGL::NUM_LEEWARD_DAMPENERS), c.expectedDampeners);
    EXPECT_EQ(Int(WakeScalarTableGL::DO_WAKES), c.expectedRings + c.expectedDampeners > 0 ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Limits, WakeLimitTest,
    testing::Values(LimitCase{"SixDampenersOfFive", {{"leeward-dampening", "yes"}}, 0, 6, 0, 5},
                    LimitCase{"DampeningOff", {}, 0, 3, 0, 0},
                    LimitCase{"TwentySixRingsOfTwentyFive", {}, 26, 0, 25, 0},
                    LimitCase{"NoRingsAllowed", {{"max-circular-waves-opengl", "0"}}, 4, 0, 0, 0}),
    [](const testing::TestParamInfo<LimitCase>& info) { return std::string(info.param.name); });

TEST_F(WakeUploadTest, CulledDisturbancesAreSkippedAndCountsFollowThoseWritten)
{
    ASSERT_TRUE(Start(OPENGL_LEGACY));
    Visible().Append(Ring(Vector3(0.0, 0.0, 500.0), 10.0, 4.0, 0.5)); // behind the camera
    Visible().Append(Ring(Vector3(5.0, 0.0, -80.0), 12.0, 4.0, 0.7));
    Upload();
    ASSERT_EQ(Int(WakeScalarTableGL::NUM_CIRCULAR_WAVES), 1);
    const auto& ring = record_->gridArrays->circularWaves[0];
    EXPECT_FLOAT_EQ(Float(ring[CW_AMPLITUDE]), 0.7f);
    EXPECT_FLOAT_EQ(Float(ring[CW_RADIUS]), 12.0f);
    EXPECT_FLOAT_EQ(Float(ring[CW_K]), static_cast<float>(6.2831853 / 4.0));
    EXPECT_FLOAT_EQ(Float(ring[CW_HALF_WAVELENGTH]), 2.0f);
    // The wake terms reach as far as the ring's outer edge, seen from the camera.
    EXPECT_NEAR(Float(record_->grid.slots[WakeScalarTableGL::WAKE_REACH]),
                (Vector3(5.0, 0.0, -80.0) - Vector3(0.0, 20.0, 0.0)).Length() + 12.0 + 2.0, 1e-3);
}

// Positions on types 0 to 3 are relative to the camera (20 m above the
// origin); on the bindless type they are in the local frame (east, north, up),
// wash deltas with them.
class WakePositionTest : public WakeUploadTest, public testing::WithParamInterface<RendererType> {};

TEST_P(WakePositionTest, PositionsAreCameraRelativeOrInTheLocalFrame)
{
    ASSERT_TRUE(Start(GetParam()));
    Visible().Append(Ring(Vector3(10.0, 0.0, -100.0), 10.0, 4.0, 0.5));
    auto* wash = new PropWashSegment();
    wash->position = Vector3(-5.0, 0.0, -60.0);
    wash->deltaVector = Vector3(0.0, 0.0, -20.0);
    wash->width = 8.0;
    wash->alphaStart = 0.25;
    wash->alphaEnd = 0.75;
    Visible().Append(wash);
    Upload();
    ASSERT_EQ(Int(WakeScalarTableGL::NUM_CIRCULAR_WAVES), 1);
    ASSERT_EQ(Int(WakeScalarTableGL::NUM_PROP_WASHES), 1);
    const Vector3 ring = Vec3(record_->gridArrays->circularWaves[0][CW_POSITION]);
    const Vector3 prop = Vec3(record_->gridArrays->propWashes[0][PW_PROP_POSITION]);
    const Vector3 delta = Vec3(record_->gridArrays->propWashes[0][PW_DELTA_POS]);
    if (GetParam() == OPENGL_BINDLESS) {
        // Flat Y-up: east x, north -z, up y.
        ExpectVector(ring, Vector3(10.0, 100.0, 0.0));
        ExpectVector(prop, Vector3(-5.0, 60.0, 0.0));
        ExpectVector(delta, Vector3(0.0, 20.0, 0.0));
    } else {
        ExpectVector(ring, Vector3(10.0, -20.0, -100.0));
        ExpectVector(prop, Vector3(-5.0, -20.0, -60.0));
        ExpectVector(delta, Vector3(0.0, 0.0, -20.0));
    }
    EXPECT_FLOAT_EQ(Float(record_->gridArrays->propWashes[0][PW_WASH_WIDTH]), 8.0f);
    EXPECT_FLOAT_EQ(Float(record_->gridArrays->propWashes[0][PW_ALPHA_START]), 0.25f);
    EXPECT_FLOAT_EQ(Float(record_->gridArrays->propWashes[0][PW_ALPHA_END]), 0.75f);
}

INSTANTIATE_TEST_SUITE_P(RendererTypes, WakePositionTest, testing::Values(OPENGL_LEGACY, OPENGL_CORE_A, OPENGL_BINDLESS));

TEST_F(WakeUploadTest, WithoutUniformBlocksTheValuesArePlainUniforms)
{
    scene_.AddConfiguration("use-uniform-buffer-objects=no\n");
    ASSERT_TRUE(Start(OPENGL_CORE_A));
    ASSERT_EQ(record_->block, nullptr);
    Visible().Append(Ring(Vector3(0.0, 0.0, -100.0), 10.0, 4.0, 0.5));
    Upload();
    EXPECT_EQ(Int(WakeScalarTableGL::DO_WAKES), 1);
    EXPECT_EQ(Int(WakeScalarTableGL::NUM_CIRCULAR_WAVES), 1);
    EXPECT_FLOAT_EQ(Float(record_->gridArrays->circularWaves[0][CW_AMPLITUDE]), 0.5f);
    GLint unit = -1;
    glGetUniformiv(container_->GetProgram(), record_->grid.slots[WakeScalarTableGL::DISPLACEMENT_TEXTURE], &unit);
    EXPECT_EQ(unit, 8);
}

TEST_F(WakeUploadTest, LimitsAreReadOnceAtInitialisation)
{
    ASSERT_TRUE(Start(OPENGL_LEGACY));
    ASSERT_EQ(record_->gridArrays->circularWaves.size(), 25u);
    Configuration::Set("max-circular-waves-opengl", "3");
    ASSERT_TRUE(wakes_->ReloadShaders(UserShaderList()));
    WakeUniformsGL* rebuilt = wakes_->FindUniforms(container_);
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_EQ(rebuilt->gridArrays->circularWaves.size(), 25u);
    EXPECT_EQ(wakes_->GetMaximumCircularWaves(), 25);
}

TEST_F(WakeUploadTest, EveryWakeUniformOfTheGridProgramsIsFound)
{
    ASSERT_TRUE(Start(OPENGL_LEGACY, {{"leeward-dampening", "yes"}}));
    for (const WakeScalarTableGL* table : {&record_->grid, &record_->patch})
        for (int slot = 0; slot < WakeScalarTableGL::SLOT_COUNT; ++slot)
            EXPECT_NE(table->slots[slot], -1) << GetWakeScalarName(slot);
    for (const WakeUniformArraysGL* arrays : {record_->gridArrays.get(), record_->patchArrays.get()}) {
        for (const auto& e : arrays->circularWaves)
            for (int v : e) EXPECT_NE(v, -1);
        for (const auto& e : arrays->kelvinWakes)
            for (int v : e) EXPECT_NE(v, -1);
        for (const auto& e : arrays->propWashes)
            for (int v : e) EXPECT_NE(v, -1);
        for (const auto& e : arrays->leewardDampeners)
            for (int v : e) EXPECT_NE(v, -1);
    }
    GLint bound = -1;
    glGetActiveUniformBlockiv(container_->GetProgram(),
                              glGetUniformBlockIndex(container_->GetProgram(), "marv_WakeParameters"),
                              GL_UNIFORM_BLOCK_BINDING, &bound);
    EXPECT_EQ(bound, 2);
}

// Each wake texture is needed: without it the wake manager, and so the
// ocean, cannot start.
struct WakeTextureCase {
    const char* file;
    const char* message;
};

class MissingWakeTextureTest : public testing::TestWithParam<WakeTextureCase> {};

TEST_P(MissingWakeTextureTest, StopsTheOceanWithItsMessage)
{
    TestSupport::MessageCapture messages;
    OceanScene scene;
    if (!scene.CreateContext()) GTEST_SKIP() << scene.Error();
    ASSERT_TRUE(scene.InitializeEnvironment(OPENGL_LEGACY, {GetParam().file}));
    EXPECT_FALSE(scene.CreateOcean());
    EXPECT_TRUE(messages.DebugHas(std::string("MAROVA: ") + GetParam().message + "\n")) << messages.DebugText();
    EXPECT_TRUE(messages.DebugHas("MAROVA: Failed to initialize the wake manager.\n"));
}

INSTANTIATE_TEST_SUITE_P(
    Textures, MissingWakeTextureTest,
    testing::Values(WakeTextureCase{"spray.tga", "Couldn't load spray texture"},
                    WakeTextureCase{"rotor.tga", "Couldn't load rotor wash texture"},
                    WakeTextureCase{"tidal-stream.tga", "Couldn't load tidal stream texture"},
                    WakeTextureCase{"wake-interference-normal-height.tga", "Couldn't load wake displacement texture"}));

} // namespace
