/*
 * Draws whole scenes through the Atmosphere façade into an offscreen frame and reads the pixels
 * back. A test adds decks, sets the view with LookFrom and then calls DrawFrame, which also moves
 * the fixture's own clock, so fades depend on the steps asked for and not on real time. RenderMap
 * and LightAt form a second path: the first copies the cloud shadow map and its texture matrix
 * into the fixture, the second looks ground points up in that copy.
 */
#include "CloudSceneFixture.h"

#include "FacadeCamera.h"
#include "PngDump.h"

#include <Welkara/AtmosphericConditions.h>
#include <Welkara/Camera.h>
#include <Welkara/CloudLayer.h>
#include <Welkara/CloudLayerFactory.h>
#include <Welkara/Extension/Configuration.h>
#include <Welkara/Extension/MathFunctions.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

namespace BackendTest {

void CloudSceneFixture::SetUp()
{
    const std::string unavailable = StartHeadlessFrame(gl_, GetParam(), size_);
    if (!unavailable.empty()) GTEST_SKIP() << unavailable;
    // Configuration settings are shared by the whole process, and tests change them, so each test
    // starts by dropping those of the one before.
    Welkara::Configuration::Clear();
    atmosphere_.reset(new Welkara::Atmosphere());
    ASSERT_EQ(atmosphere_->Initialize(GetParam().rendererType, HALVANE_RESOURCE_DIR "/sky", true, nullptr),
              Welkara::Atmosphere::kOk);
    atmosphere_->GetConditions()->SetMillisecondTimer(&timer_);
    atmosphere_->SetViewport(0, 0, size_, size_);
}

void CloudSceneFixture::TearDown()
{
    // The timer belongs to the fixture, so it is detached before the atmosphere goes. After a
    // skipped SetUp there is no atmosphere and nothing to detach.
    if (atmosphere_) atmosphere_->GetConditions()->SetMillisecondTimer(nullptr);
    atmosphere_.reset();
}

Welkara::CloudLayer* CloudSceneFixture::AddDeck(int type, const std::function<void(Welkara::CloudLayer*)>& setUp)
{
    Welkara::CloudLayer* deck = Welkara::CloudLayerFactory::Create(type, atmosphere_.get());
    if (!deck) return nullptr;
    // The caller's settings go in before seeding, so the clouds are seeded for the deck as
    // configured. If seeding fails the test is marked failed, yet the deck is still added and
    // returned.
    setUp(deck);
    EXPECT_TRUE(deck->SeedClouds(atmosphere_.get(), nullptr));
    atmosphere_->GetConditions()->AddCloudLayer(deck);
    return deck;
}

void CloudSceneFixture::LookFrom(const Welkara::Vector3& eye, const Welkara::Vector3& target,
                                 const Welkara::Vector3& up, double fieldOfViewDegrees)
{
    Welkara::Camera camera(true);
    const double fov = Welkara::DegreesToRadians(fieldOfViewDegrees);
    // The same angle serves both directions because the frame is square.
    camera.SetPerspective(1.0, 300000.0, fov, fov, 0.0f, 1.0f, false);
    camera.LookAt(eye, target, up);
    SetFacadeCamera(*atmosphere_, camera);
}

RgbFrame CloudSceneFixture::DrawFrame(float rays, unsigned stepMs)
{
    // The clock moves before drawing, so this frame already sees the new time. With a 2000 ms fade
    // begun at the previous frame, a step of 1000 leaves the deck at 0.5.
    timer_.now += stepMs;
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    EXPECT_TRUE(atmosphere_->DrawSky(true, false, 0, true, true, true, nullptr, 0, 0, nullptr));
    EXPECT_TRUE(atmosphere_->DrawObjects(true, true, true, rays, false, nullptr, true, true, true, false, nullptr));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    return RgbFrame(gl_);
}

void CloudSceneFixture::Save(const RgbFrame& frame, const std::string& name) const
{
    // The module's name in the file name keeps the runs for the two modules from overwriting each
    // other's pictures.
    const std::string module = GetParam().rendererType == 0 ? "OpenGL" : "OpenGL32";
    DumpPng("clouds-" + name + "-" + module, frame.Width(), frame.Height(), frame.Bytes());
}

void CloudSceneFixture::RenderMap(double reach)
{
    void* texture = nullptr;
    // A failed ASSERT returns from RenderMap alone; the calling test goes on unless it checks for
    // a fatal failure itself.
    ASSERT_TRUE(atmosphere_->GenerateShadowMap(texture, lightViewProjection_, textureMatrix_, false, 0.1f, false,
                                               reach, 1.0, nullptr));
    ASSERT_NE(texture, nullptr);
    // The texture pointer carries a GL texture name, not an address.
    const GLuint name = static_cast<GLuint>(reinterpret_cast<std::uintptr_t>(texture));
    GLint previous = 0;
    // Reading the texture needs a framebuffer of its own; the frame bound before is put back
    // afterwards, so that later draws still land in it.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name, 0);
    glBindTexture(GL_TEXTURE_2D, name);
    GLint size = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &size);
    // Only the width is asked for, and the map is taken to be square.
    mapSize_ = size;
    glBindTexture(GL_TEXTURE_2D, 0);
    map_.assign(static_cast<std::size_t>(mapSize_) * mapSize_ * 4, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, mapSize_, mapSize_, GL_RGBA, GL_UNSIGNED_BYTE, map_.data());
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    glDeleteFramebuffers(1, &framebuffer);
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

double CloudSceneFixture::LightAt(const Welkara::Vector3& ground) const
{
    const Welkara::Vector3 st = textureMatrix_.MultiplyVector3(ground);
    // Texture coordinates from 0 to 1 become texel indices: 0.5 on a map 512 wide gives 256.
    // Points beyond the map return -1, which no real brightness can equal.
    const int x = static_cast<int>(st.x * mapSize_), y = static_cast<int>(st.y * mapSize_);
    if (x < 0 || y < 0 || x >= mapSize_ || y >= mapSize_) return -1.0;
    const unsigned char* p = &map_[(static_cast<std::size_t>(y) * mapSize_ + x) * 4];
    return (p[0] + p[1] + p[2]) / (3.0 * 255.0);
}

} // namespace BackendTest
