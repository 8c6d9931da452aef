// The cloud shadow map drawn by the sky façade on the real OpenGL back-ends:
// dark where a deck's slab lies between the ground and the sun, white
// elsewhere, and the shadows move with the sun.
#include "support/CloudSceneFixture.h"

#include <Welkara/AtmosphericConditions.h>
#include <Welkara/CloudLayer.h>
#include <Welkara/CloudType.h>
#include <Welkara/LocalTime.h>
#include <Welkara/Matrix4.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdint>
#include <vector>

namespace BackendTest {
namespace {

using Welkara::CloudLayer;
using Welkara::Vector3;

constexpr double kDeckBase = 1500.0;
constexpr double kDeckTop = 2000.0;

class CloudShadowMapOnBackends : public CloudSceneFixture {
protected:
    CloudShadowMapOnBackends() : CloudSceneFixture(64) {}

    // A solid slab 40 km square west of x = 20000, and the camera on the
    // ground just inside it looking east, out from under it.
    void SetUpScene()
    {
        ASSERT_NE(AddDeck(Welkara::CloudType::Stratus,
                          [](CloudLayer* deck) {
                              deck->SetBaseAltitude(kDeckBase, true, nullptr);
                              deck->SetThickness(kDeckTop - kDeckBase);
                              deck->SetBaseLength(40000.0);
                              deck->SetBaseWidth(40000.0);
                              deck->SetDensity(1.0);
                              deck->SetLayerPosition(0.0, 0.0, nullptr);
                          }),
                  nullptr);
        const Vector3 eye(18000, 100, 0);
        LookFrom(eye, Vector3(30000, 100, 0), Vector3(0, 1, 0), 60.0);
    }

    void SetHour(int hour)
    {
        Welkara::LocalTime time = atmosphere_->GetConditions()->GetTime();
        time.SetHour(hour);
        atmosphere_->GetConditions()->SetTime(time);
        DrawFrame();
    }

    // Renders the map (the view clamped to 12 km, as a host fitting it to
    // its terrain would) and reads it back.
    void RenderMap()
    {
        void* texture = nullptr;
        ASSERT_TRUE(atmosphere_->GenerateShadowMap(texture, lightViewProjection_, textureMatrix_, false, 0.1f, false,
                                                   12000.0, 1.0, nullptr));
        ASSERT_NE(texture, nullptr);
        const GLuint name = static_cast<GLuint>(reinterpret_cast<std::uintptr_t>(texture));
        GLint previous = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
        GLuint framebuffer = 0;
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name, 0);
        glBindTexture(GL_TEXTURE_2D, name);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &mapSize_);
        glBindTexture(GL_TEXTURE_2D, 0);
        map_.assign(static_cast<std::size_t>(mapSize_) * mapSize_ * 4, 0);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, mapSize_, mapSize_, GL_RGBA, GL_UNSIGNED_BYTE, map_.data());
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
        glDeleteFramebuffers(1, &framebuffer);
        ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }

    // How much light reaches a ground point: the map's brightness where the
    // host's texture matrix sends it; -1 off the map.
    double LightAt(const Vector3& ground) const
    {
        const Welkara::Vector3 st = textureMatrix_.MultiplyVector3(ground);
        const int x = static_cast<int>(st.x * mapSize_), y = static_cast<int>(st.y * mapSize_);
        if (x < 0 || y < 0 || x >= mapSize_ || y >= mapSize_) return -1.0;
        const unsigned char* p = &map_[(static_cast<std::size_t>(y) * mapSize_ + x) * 4];
        return (p[0] + p[1] + p[2]) / (3.0 * 255.0);
    }

    // How far, along the ground, the slab's shadow lies from the slab.
    Vector3 ShadowOffset() const
    {
        float x = 0, y = 0, z = 0;
        atmosphere_->GetSunPosition(&x, &y, &z);
        const double t = 0.5 * (kDeckBase + kDeckTop) / y;
        return Vector3(-x * t, 0.0, -z * t);
    }

    void SaveMap(const std::string& name) const
    {
        Save(RgbFrame(mapSize_, mapSize_, map_), name);
    }

    Welkara::Matrix4 lightViewProjection_, textureMatrix_;
    GLint mapSize_ = 0;
    std::vector<std::uint8_t> map_;
};

TEST_P(CloudShadowMapOnBackends, DarkUnderTheDeckClearElsewhereAndMovingWithTheSun)
{
    SetUpScene();
    SetHour(12);
    const Vector3 noon = ShadowOffset();
    RenderMap();
    SaveMap("noon");
    SetHour(17);
    const Vector3 evening = ShadowOffset();
    // The low western sun throws the shadow of the deck's eastern edge
    // kilometres out east, where the noon sun left the ground lit.
    ASSERT_GT(evening.x - noon.x, 2000.0);
    const Vector3 underDeck(19000, 0, 0), pastEdge(20000 + 0.5 * evening.x, 0, 0), open(28000, 0, 0);

    SetHour(12);
    RenderMap();
    EXPECT_LT(LightAt(underDeck), 0.5);
    EXPECT_GT(LightAt(pastEdge), 0.95);
    EXPECT_GT(LightAt(open), 0.95);

    SetHour(17);
    RenderMap();
    SaveMap("evening");
    EXPECT_LT(LightAt(underDeck), 0.5);
    EXPECT_LT(LightAt(pastEdge), 0.5);
    EXPECT_GT(LightAt(open), 0.95);
}

INSTANTIATE_TEST_SUITE_P(Modules, CloudShadowMapOnBackends, ::testing::Values(kCompatibilityModule, kCoreModule),
                         ModuleName);

} // namespace
} // namespace BackendTest
