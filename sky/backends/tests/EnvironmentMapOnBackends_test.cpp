// The environment cube map through the façade on the real OpenGL back-ends in
// a headless context, its six faces read back from the cube texture: the sun's
// glow lies in the face toward the sun, at the texel the OpenGL cube-map
// convention gives for its direction (the ocean samples the map that way);
// the downward face holds no sky; and the faces change with the time of day.
#include "support/BackendFixture.h"
#include "support/FacadeCamera.h"
#include "support/PngDump.h"

#include <Welkara/Atmosphere.h>
#include <Welkara/AtmosphericConditions.h>
#include <Welkara/Camera.h>
#include <Welkara/Extension/Configuration.h>
#include <Welkara/Extension/Ephemeris.h>
#include <Welkara/Extension/MathFunctions.h>
#include <Welkara/Extension/Sky.h>
#include <Welkara/LocalTime.h>
#include <Welkara/ThreadCameraStreamData.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

namespace BackendTest {
namespace {

using Welkara::Vector3;

// The faces' drawn size; the cube shows them at twice it.
constexpr int kFace = 64;

struct Texel {
    int face = -1, x = 0, y = 0;
    double brightness = -1.0;
};

class EnvironmentMapOnBackends : public ::testing::TestWithParam<ModuleKind> {
protected:
    using Faces = std::array<std::vector<std::uint8_t>, 6>;

    void SetUp() override
    {
        const std::string unavailable = StartHeadlessFrame(gl_, GetParam(), 64);
        if (!unavailable.empty()) GTEST_SKIP() << unavailable;
        Welkara::Configuration::Clear();
        atmosphere_.reset(new Welkara::Atmosphere());
        ASSERT_EQ(atmosphere_->Initialize(GetParam().rendererType, HALVANE_RESOURCE_DIR "/sky", true, nullptr),
                  Welkara::Atmosphere::kOk);
        atmosphere_->SetConfigOption("environment-map-size", std::to_string(kFace).c_str());
        // The host's camera at the origin, as the demo hands it over.
        Welkara::Camera camera(true);
        camera.SetPerspective(2.0, 100000.0, 0.8, 0.6, 0.0f, 1.0f, false);
        camera.LookAt(Vector3(), Vector3(0, 0, -1), Vector3(0, 1, 0));
        SetFacadeCamera(*atmosphere_, camera);
        atmosphere_->SetViewport(0, 0, 64, 64);
    }

    void TearDown() override { atmosphere_.reset(); }

    // The map at the hour (the library's default day and place), all six
    // faces read back, with the sun's direction of that hour.
    Faces RenderAt(int hour, Vector3* sun)
    {
        Welkara::LocalTime time = atmosphere_->GetConditions()->GetTime();
        time.SetHour(hour);
        atmosphere_->GetConditions()->SetTime(time);
        // A frame as the demo draws it, then the map.
        EXPECT_TRUE(atmosphere_->DrawSky(true, false, 0.0, true, true, true, nullptr, 0.0, 0.0, nullptr));
        EXPECT_TRUE(atmosphere_->DrawObjects(true, true, true, 0.0f, false, nullptr, true, true, true, false, nullptr));
        void* texture = nullptr;
        EXPECT_TRUE(atmosphere_->GetEnvironmentMap(texture, 6, false, 0, true, true, false, nullptr));
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        *sun = atmosphere_->GetDefaultStream()->GetSky()->GetEphemeris()->sunHorizon;
        sun->Normalize();

        Faces faces;
        const GLuint name = static_cast<GLuint>(reinterpret_cast<std::uintptr_t>(texture));
        EXPECT_NE(name, 0u);
        glBindTexture(GL_TEXTURE_CUBE_MAP, name);
        glGetTexLevelParameteriv(GL_TEXTURE_CUBE_MAP_POSITIVE_X, 0, GL_TEXTURE_WIDTH, &side_);
        EXPECT_EQ(side_, 2 * kFace);
        for (int face = 0; face < 6; ++face) {
            faces[face].resize(static_cast<std::size_t>(side_) * side_ * 4);
            glGetTexImage(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, GL_RGBA, GL_UNSIGNED_BYTE, faces[face].data());
        }
        glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
        DumpCross(faces, std::string("envmap-") + GetParam().fileName + "-" + std::to_string(hour) + "h");
        return faces;
    }

    // Texels read back that n drawn texels span.
    int DrawnTexels(int n) const { return n * side_ / kFace; }

    double Brightness(const std::vector<std::uint8_t>& face, int x, int y) const
    {
        const std::uint8_t* p = &face[(static_cast<size_t>(y) * side_ + x) * 4];
        return (p[0] + p[1] + p[2]) / (3.0 * 255.0);
    }

    double Mean(const std::vector<std::uint8_t>& face) const
    {
        double sum = 0.0;
        for (int y = 0; y < side_; ++y)
            for (int x = 0; x < side_; ++x) sum += Brightness(face, x, y);
        return sum / (side_ * side_);
    }

    // The face with the brightest texel, and the centre of the texels there
    // within 2% of it (the sun's saturated glow).
    Texel Brightest(const Faces& faces) const
    {
        Texel best;
        for (int face = 0; face < 6; ++face)
            for (int y = 0; y < side_; ++y)
                for (int x = 0; x < side_; ++x)
                    if (Brightness(faces[face], x, y) > best.brightness) best = {face, x, y, Brightness(faces[face], x, y)};
        double sx = 0.0, sy = 0.0;
        int count = 0;
        for (int y = 0; y < side_; ++y)
            for (int x = 0; x < side_; ++x)
                if (Brightness(faces[best.face], x, y) >= best.brightness - 0.02) {
                    sx += x;
                    sy += y;
                    ++count;
                }
        best.x = static_cast<int>(std::lround(sx / count));
        best.y = static_cast<int>(std::lround(sy / count));
        return best;
    }

    // Where the OpenGL cube-map convention reads a direction: the face of its
    // largest component and (s, t) on it; texel row t counts from t = 0.
    Texel TexelOf(const Vector3& d) const
    {
        const double ax = std::fabs(d.x), ay = std::fabs(d.y), az = std::fabs(d.z);
        int face;
        double sc, tc, ma;
        if (ax >= ay && ax >= az) {
            face = d.x > 0 ? 0 : 1;
            sc = d.x > 0 ? -d.z : d.z;
            tc = -d.y;
            ma = ax;
        } else if (ay >= az) {
            face = d.y > 0 ? 2 : 3;
            sc = d.x;
            tc = d.y > 0 ? d.z : -d.z;
            ma = ay;
        } else {
            face = d.z > 0 ? 4 : 5;
            sc = d.z > 0 ? d.x : -d.x;
            tc = -d.y;
            ma = az;
        }
        Texel texel;
        texel.face = face;
        texel.x = static_cast<int>((sc / ma + 1.0) / 2.0 * side_);
        texel.y = static_cast<int>((tc / ma + 1.0) / 2.0 * side_);
        return texel;
    }

    // The faces as a picture: the side faces turned upright in the order a
    // viewer turning right sees them (+x, +z, -x, -z), then up and down.
    void DumpCross(const Faces& faces, const std::string& name) const
    {
        const int order[6] = {0, 4, 1, 5, 2, 3};
        const int n = side_;
        std::vector<std::uint8_t> picture(static_cast<size_t>(n) * 6 * n * 4);
        for (int slot = 0; slot < 6; ++slot)
            for (int y = 0; y < n; ++y)
                for (int x = 0; x < n; ++x) {
                    // A side face was drawn with -y up: turn it half round.
                    const bool side = order[slot] != 2 && order[slot] != 3;
                    const int sx = side ? n - 1 - x : x, sy = side ? n - 1 - y : y;
                    const std::uint8_t* p = &faces[order[slot]][(static_cast<size_t>(sy) * n + sx) * 4];
                    std::copy(p, p + 4, &picture[(static_cast<size_t>(y) * n * 6 + slot * n + x) * 4]);
                }
        DumpPng(name, n * 6, n, picture);
    }

    Platform::GLContextEGL gl_;
    std::unique_ptr<Welkara::Atmosphere> atmosphere_;
    GLint side_ = 2 * kFace;  // texels a side of the cube as read back
};

TEST_P(EnvironmentMapOnBackends, TheSunsGlowIsInTheFaceTowardItAndTheFloorHoldsNoSky)
{
    Vector3 sun;
    // At 18:00 the sun stands 21 degrees up in the west (-x).
    const Faces evening = RenderAt(18, &sun);
    const Texel expected = TexelOf(sun);
    ASSERT_EQ(expected.face, 1);
    const Texel brightest = Brightest(evening);
    EXPECT_EQ(brightest.face, expected.face);
    EXPECT_NEAR(brightest.x, expected.x, DrawnTexels(2));
    EXPECT_NEAR(brightest.y, expected.y, DrawnTexels(2));
    EXPECT_GT(brightest.brightness, 0.95);
    // The sky in every side face and overhead; none below.
    for (int face : {0, 1, 2, 4, 5}) EXPECT_GT(Mean(evening[face]), 0.2) << "face " << face;
    EXPECT_LT(Mean(evening[3]), 0.02) << "the downward face";
}

TEST_P(EnvironmentMapOnBackends, TheFacesFollowTheTimeOfDay)
{
    Vector3 sun;
    const Faces evening = RenderAt(18, &sun);
    const Faces noon = RenderAt(12, &sun);
    // At noon the sun stands 65 degrees up: its glow is overhead.
    const Texel expected = TexelOf(sun);
    ASSERT_EQ(expected.face, 2);
    const Texel brightest = Brightest(noon);
    EXPECT_EQ(brightest.face, 2);
    EXPECT_NEAR(brightest.x, expected.x, DrawnTexels(2));
    EXPECT_NEAR(brightest.y, expected.y, DrawnTexels(2));
    // The western face no longer holds the sun.
    EXPECT_LT(Mean(noon[1]), Mean(evening[1]) - 0.02);

    // At midnight the sky is dark all round.
    const Faces night = RenderAt(0, &sun);
    for (int face : {0, 1, 2, 4, 5}) EXPECT_LT(Mean(night[face]), Mean(noon[face]) / 3.0) << "face " << face;
}

INSTANTIATE_TEST_SUITE_P(Modules, EnvironmentMapOnBackends, ::testing::Values(kCompatibilityModule, kCoreModule),
                         ModuleName);

} // namespace
} // namespace BackendTest
