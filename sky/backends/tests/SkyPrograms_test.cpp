// The sky programs on both OpenGL back-ends: fed the constants of a sky
// model, they draw the colours the model computes on the CPU, brighter and
// bluer overhead than at the horizon by day and reddened toward a setting sun.
#include "model/SkyColorModel.h"
#include "model/SkyShaderConstants.h"
#include "support/BackendFixture.h"

#include <Welkara/Extension/Renderer.h>
#include <Welkara/Extension/ToneMapper.h>

#include <cmath>
#include <memory>
#include <vector>

namespace BackendTest {
namespace {

using Welkara::Vector3;

struct Rgb {
    double r, g, b;
};

Rgb ToRgb(std::uint32_t pixel)
{
    return {(pixel >> 24 & 0xFF) / 255.0, (pixel >> 16 & 0xFF) / 255.0, (pixel >> 8 & 0xFF) / 255.0};
}

Vector3 Unit(double x, double y, double z)
{
    Vector3 v(x, y, z);
    v.Normalize();
    return v;
}

// Pairs a program with the model whose constants it is fed. The model alone does not pick the
// program, as two of the programs take Preetham's.
struct SkyCase {
    const char* program;
    Welkara::SkyModel model;
    const char* name;
};

class SkyPrograms : public ::testing::TestWithParam<ModuleKind> {
protected:
    void SetUp() override
    {
        // Without a headless context the test is skipped, not failed. TearDown still runs then,
        // with no renderer made.
        const std::string unavailable = StartHeadlessFrame(gl_, GetParam(), kSize);
        if (!unavailable.empty()) GTEST_SKIP() << unavailable;
        loader_.SetResourceDirPath(HALVANE_RESOURCE_DIR "/sky");
        // The process keeps a pointer to this member, so TearDown clears it before the fixture
        // goes.
        Welkara::SetProcessResourceLoader(&loader_);
        renderer_.reset(new Welkara::Renderer(nullptr));
        void* context = nullptr;
        ASSERT_EQ(renderer_->Initialize(GetParam().rendererType, true, nullptr, &context, false, false),
                  Welkara::Renderer::kOk);
        vertices_ = renderer_->AllocateVertexBuffer(4, nullptr, true);
        indices_ = renderer_->AllocateIndexBuffer(4, nullptr, false);
        ASSERT_TRUE(vertices_ && indices_ && renderer_->LockIndexBuffer(indices_));
        unsigned* i = renderer_->GetIndices(indices_);
        // The strip takes the four corners in the order DrawToward writes them, so the indices are
        // filled once and serve every draw.
        for (unsigned k = 0; k < 4; ++k) i[k] = k;
        renderer_->UnlockIndexBuffer(indices_);
    }

    void TearDown() override
    {
        // SetUp may have stopped at any of its checks, so each handle is tested first. Shaders and
        // buffers go while the renderer that made them is alive, and the shader system is shut
        // down after the last shader is deleted.
        if (renderer_) {
            for (void* shader : shaders_) renderer_->DeleteShader(shader);
            if (vertices_) renderer_->ReleaseVertexBuffer(vertices_);
            if (indices_) renderer_->ReleaseIndexBuffer(indices_);
            renderer_->ShutdownShaderSystem();
        }
        renderer_.reset();
        Welkara::SetProcessResourceLoader(nullptr);
    }

    // A clear day (turbidity 2.5) with the sun in the direction given and no moon.
    void LightSky(Welkara::SkyModel skyModel, const Vector3& sun, double zenithLuminance)
    {
        model_.SetSkyModel(skyModel);
        model_.GetPreetham().ComputePerezCoefficients(2.5);
        model_.GetHosekWilkie().ComputeCoefficients(2.5, sun);
        model_.SetLightDirections(sun, Vector3(0, -1, 0));
        model_.SetSunZenithValues(0.29, 0.30, zenithLuminance);
        model_.SetMoonZenithValues(0.0, 0.0, 0.0);
        // A sun of Unit(0.3, 0.9, 0.3) has y = 0.905 and so stands 0.44 radians, or 25 degrees,
        // from the zenith. The moon's 3.0 radians put it almost straight down, in line with the
        // direction set above.
        model_.ComputeNormalizers(std::acos(sun.y), 3.0);
        // Adapted to the sky overhead, as the sky's update adapts the tone mapper.
        const double zenith = model_.SkyXYZ(Vector3(0, 1, 0), 0.0).y;
        toneMapper_.SetWorldAdaptation(zenith, zenith);
    }

    // Draws a small patch of sky around the direction over the whole
    // framebuffer and reads its centre.
    Rgb DrawToward(void* program, const Vector3& direction)
    {
        // Two axes across the direction; the patch spans +-s along them.
        Vector3 a = direction.Cross(Vector3(0, 1, 0));
        // Straight up, the cross product vanishes and could not be normalized, so another axis
        // across the direction is taken.
        if (a.SquaredLength() < 1e-12) a = Vector3(1, 0, 0);
        a.Normalize();
        // Already of unit length, because a is a unit vector at right angles to the direction,
        // which must be one too.
        Vector3 b = a.Cross(direction);
        const double s = 0.002;
        // In zigzag order, so the strip's two triangles share a diagonal and cover the whole
        // square.
        const double corners[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
        Welkara::Vertex quad[4];
        for (int k = 0; k < 4; ++k) {
            Vector3 p = direction + a * (s * corners[k][0]) + b * (s * corners[k][1]);
            quad[k].x = static_cast<float>(p.x);
            quad[k].y = static_cast<float>(p.y);
            quad[k].z = static_cast<float>(p.z);
            quad[k].w = 1.0f;
            // The sine of the corner's elevation. The corners lie slightly off the unit sphere,
            // hence the division by the length.
            quad[k].SetUV(static_cast<float>(p.y / p.Length()), 0.0f);
        }
        // The checks in here are EXPECT, since ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(renderer_->UpdateVertexBuffer(vertices_, 0, quad, 4, false));
        // Projects a corner onto the two axes and divides by s. The direction is perpendicular to
        // both and drops out, so the corner direction + a * s - b * s lands at (1, -1), and the
        // patch fills the screen whichever way it faces.
        const Welkara::Matrix4 patchToScreen(a.x / s, a.y / s, a.z / s, 0, b.x / s, b.y / s, b.z / s, 0, 0, 0, 0, 0,
                                             0, 0, 0, 1);

        renderer_->PushAllState();
        const float black[4] = {0, 0, 0, 1};
        // A draw that puts nothing on the screen reads back as black, not as the colour of the
        // draw before.
        renderer_->ClearScreen(black);
        renderer_->EnableDepthReads(false);
        renderer_->DisableBlending();
        renderer_->EnableBackfaceCulling(false);
        EXPECT_TRUE(renderer_->BindShader(program));
        // Set at each draw because it depends on the direction; the sky's own constants stay as
        // Prepare uploaded them.
        EXPECT_TRUE(renderer_->SetConstantMatrix4(program, "wk_modelViewProj", patchToScreen));
        EXPECT_TRUE(renderer_->DrawStrip(vertices_, indices_, 0, 4, 4, true, true));
        renderer_->UnbindShader();
        renderer_->PopAllState();
        // With 16 pixels the middle falls between two, so the one read is half a pixel off: a
        // sixteenth of s, or 0.000125, along each axis.
        return ToRgb(gl_.PixelAt(kSize / 2, kSize / 2));
    }

    void* Load(const char* file, const Welkara::ShaderDefineList& defines = {})
    {
        void* program = renderer_->LoadShaderFromFile(file, &defines);
        // Kept for TearDown to delete; a program that failed to load is returned as null and not
        // kept.
        if (program) shaders_.push_back(program);
        return program;
    }

    // The program with the constants of the current sky.
    void* Prepare(const char* file, const Welkara::ShaderDefineList& defines = {})
    {
        void* program = Load(file, defines);
        if (!program) return nullptr;
        Welkara::SkyShaderConstantLocations locations;
        locations.Init(renderer_.get(), program);
        Welkara::SkyShaderConstants(model_, toneMapper_, Welkara::SkyShaderConstants::Inputs())
            .Upload(renderer_.get(), program, locations);
        return program;
    }

    static constexpr int kSize = 16;
    // Declared before the renderer so that it is destroyed after it.
    Platform::GLContextEGL gl_;
    Welkara::ResourceLoader loader_;
    std::unique_ptr<Welkara::Renderer> renderer_;
    void* vertices_ = nullptr;
    void* indices_ = nullptr;
    std::vector<void*> shaders_;
    Welkara::SkyColorModel model_;
    Welkara::ToneMapper toneMapper_;
};

const SkyCase kSkies[] = {
    {"Shaders/Sky-Hosek-Wilkie.cg", Welkara::HosekWilkie, "Hosek-Wilkie"},
    {"Shaders/Sky-complex.cg", Welkara::Preetham, "Preetham"},
    {"Shaders/Sky.cg", Welkara::Preetham, "simple Preetham"},
};

TEST_P(SkyPrograms, DrawTheColoursOfTheSkyModel)
{
    for (const SkyCase& sky : kSkies) {
        SCOPED_TRACE(sky.name);
        LightSky(sky.model, Unit(0.3, 0.9, 0.3), 8.0);
        void* program = Prepare(sky.program);
        ASSERT_NE(program, nullptr);
        // Overhead, low on the side away from the sun, about 5 degrees from the sun, and about 3
        // degrees above the horizon.
        for (const Vector3& d : {Unit(0, 1, 0), Unit(-0.7, 0.2, 0.1), Unit(0.3, 0.8, 0.35), Unit(0.1, 0.05, -1)}) {
            const Welkara::Color expected = model_.SkyColorAt(d, 0.0, toneMapper_, Welkara::SkyColorModel::Haze());
            const Rgb drawn = DrawToward(program, d);
            // The tolerance is between seven and eight steps of an 8-bit channel.
            EXPECT_NEAR(drawn.r, expected.r, 0.03) << d.x << " " << d.y << " " << d.z;
            EXPECT_NEAR(drawn.g, expected.g, 0.03) << d.x << " " << d.y << " " << d.z;
            EXPECT_NEAR(drawn.b, expected.b, 0.03) << d.x << " " << d.y << " " << d.z;
        }
    }
}

TEST_P(SkyPrograms, NoonSkyIsBrighterAndBluerOverheadThanAtTheHorizon)
{
    for (const SkyCase& sky : kSkies) {
        SCOPED_TRACE(sky.name);
        LightSky(sky.model, Unit(0.2, 0.95, 0.2), 8.0);
        void* program = Prepare(sky.program);
        ASSERT_NE(program, nullptr);
        const Rgb zenith = DrawToward(program, Unit(0, 1, 0));
        const Rgb horizon = DrawToward(program, Unit(-0.2, 0.03, -1));
        EXPECT_GT(zenith.b, zenith.r);
        // The small addend keeps the ratio finite where red is zero.
        EXPECT_GT(zenith.b / (zenith.r + 1e-3), horizon.b / (horizon.r + 1e-3)) << "bluer overhead";
        // Ratios alone would pass a nearly black sky: a single step of blue over no red already
        // gives 3.9.
        EXPECT_GT(zenith.r + zenith.g + zenith.b, 0.3);
    }
}

TEST_P(SkyPrograms, SunsetSkyIsRedderTowardTheSun)
{
    for (const SkyCase& sky : kSkies) {
        SCOPED_TRACE(sky.name);
        LightSky(sky.model, Unit(-1, 0.03, 0), 1.0);
        void* program = Prepare(sky.program);
        ASSERT_NE(program, nullptr);
        // Both views are 4.5 degrees up, so they differ only in their angle from the sun: about 9
        // degrees here, about 169 in the other.
        const Rgb towardSun = DrawToward(program, Unit(-1, 0.08, 0.15));
        const Rgb awayFromSun = DrawToward(program, Unit(1, 0.08, -0.15));
        EXPECT_GT(towardSun.r / (towardSun.b + 1e-3), awayFromSun.r / (awayFromSun.b + 1e-3));
        EXPECT_GT(towardSun.r, towardSun.b);
    }
}

// The lighter forms a rasterizer on the host draws the box above the
// horizon's band with: the full program's colours wherever they are used, by
// day (the sunlight-alone form leaving out a daytime moon), through twilight
// (the Perez values blended in) and with the moon up at night.
TEST_P(SkyPrograms, AboveTheBandTheLighterFormsDrawTheFullProgramsColours)
{
    struct Light {
        const char* name;
        Vector3 sun;
        double sunLuminance, twilightBlend, moonLuminance;
    };
    // The daytime moon is given 4e-5 against the sun's 8, too little to show in an 8-bit channel,
    // so the form without it can still be held to the full program.
    const Light lights[] = {{"noon", Unit(0.3, 0.9, 0.3), 8.0, 0.0, 0.0},
                            {"noon with the moon up", Unit(0.3, 0.9, 0.3), 8.0, 0.0, 4e-5},
                            {"dusk", Unit(-1, 0.01, 0.1), 2.0, 0.7, 0.0},
                            {"moonlit night", Unit(-1, -0.2, 0.1), 0.0001, 1.0, 0.01}};
    const char* const file = "Shaders/Sky-Hosek-Wilkie.cg";
    for (const Light& light : lights) {
        SCOPED_TRACE(light.name);
        LightSky(Welkara::HosekWilkie, light.sun, light.sunLuminance);
        // Set for every light, as LightSky would leave the last one's blend in place.
        model_.SetTwilightBlend(light.twilightBlend);
        if (light.moonLuminance > 0.0) {
            const Vector3 moon = Unit(0.4, 0.5, -0.6);
            model_.SetLightDirections(light.sun, moon);
            model_.SetMoonZenithValues(0.28, 0.29, light.moonLuminance);
            // The moon adds to the sky overhead, so the normalizers and then the adaptation are
            // computed again, in that order.
            model_.ComputeNormalizers(std::acos(light.sun.y), std::acos(moon.y));
            const double zenith = model_.SkyXYZ(Vector3(0, 1, 0), 0.0, true).y;
            toneMapper_.SetWorldAdaptation(zenith, zenith);
        }
        // Prepared only now that the light is complete, so all the forms carry the same constants.
        void* full = Prepare(file);
        std::vector<void*> lighter = {Prepare(file, {"SKY_ABOVE_BAND"})};
        // A moon in the daytime sky must not end the sunlight-alone case; twilight must.
        EXPECT_EQ(model_.SunlightAlone(), light.twilightBlend == 0.0);
        if (model_.SunlightAlone()) lighter.push_back(Prepare(file, {"SKY_ABOVE_BAND", "SKY_DAYLIGHT"}));
        ASSERT_NE(full, nullptr);
        // From just above the band's top to the zenith, toward and away
        // from the sun and the moon.
        for (double elevation : {0.0102, 0.05, 0.3, 0.9, 1.0})
            for (const Vector3& across : {Unit(-1, 0, 0.1), Unit(1, 0, -0.2), Unit(0.4, 0, -0.6)}) {
                // The elevation is a sine, 0.0102 being 0.58 degrees, and this is the matching
                // cosine, which keeps d a unit vector. At 1.0 it is zero and the three directions
                // meet at the zenith.
                const double flat = std::sqrt(1.0 - elevation * elevation);
                const Vector3 d(across.x * flat, elevation, across.z * flat);
                const Rgb expected = DrawToward(full, d);
                for (void* program : lighter) {
                    ASSERT_NE(program, nullptr);
                    const Rgb drawn = DrawToward(program, d);
                    // One 8-bit step may differ, with a little room for rounding; two steps fail.
                    EXPECT_NEAR(drawn.r, expected.r, 1.01 / 255) << elevation << " " << d.x << " " << d.z;
                    EXPECT_NEAR(drawn.g, expected.g, 1.01 / 255) << elevation << " " << d.x << " " << d.z;
                    EXPECT_NEAR(drawn.b, expected.b, 1.01 / 255) << elevation << " " << d.x << " " << d.z;
                }
            }
    }
}

TEST_P(SkyPrograms, HighDynamicRangeProgramsCompileWithTheirConstants)
{
    for (const char* file : {"Shaders/SkyHDR.cg", "Shaders/Sky-Hosek-Wilkie-HDR.cg"}) {
        void* program = Load(file);
        ASSERT_NE(program, nullptr) << file;
        for (const char* name : {"wk_modelViewProj", "wk_sunPos", "wk_moonPos", "wk_YPerezABC", "wk_XYZtoRGB",
                                 "wk_outputScale"})
            EXPECT_GE(renderer_->GetConstantLocation(program, name), 0) << file << " " << name;
        // A negative location means the program has no such constant.
        EXPECT_LT(renderer_->GetConstantLocation(program, "wk_kAndLdmax"), 0) << "no tone mapping in " << file;
    }
    // Asked of the Hosek-Wilkie program alone. The loop has already stopped the test if this file
    // does not load.
    EXPECT_GE(renderer_->GetConstantLocation(Load("Shaders/Sky-Hosek-Wilkie-HDR.cg"), "wk_ZHosekGHI"), 0);
}

// Runs every test above once per OpenGL module, each time with a fresh fixture and context.
INSTANTIATE_TEST_SUITE_P(Modules, SkyPrograms, ::testing::Values(kCompatibilityModule, kCoreModule), ModuleName);

} // namespace
} // namespace BackendTest
