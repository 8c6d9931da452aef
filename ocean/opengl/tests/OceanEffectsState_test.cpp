// The host's OpenGL state survives the ocean's draw with every effect on:
// wake sprays, crest spray and decals above the water, god rays below it.
#define GL_GLEXT_PROTOTYPES 1
#include "support/HostGLState.h"
#include "support/OceanScene.h"

#include <Marova/Configuration.h>
#include <Marova/Decal.h>

#include "wakes/WakeManager.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <string>

using namespace Marova;
using MarovaTest::OceanScene;

namespace {

// The parameter is true for a camera below the water.
class OceanEffectsStateTest : public testing::TestWithParam<bool> {};

TEST_P(OceanEffectsStateTest, HostStateIsRestored)
{
    const bool underwater = GetParam();
    OceanScene scene;
    if (!scene.CreateContext()) GTEST_SKIP() << scene.Error();
    scene.AddConfiguration("fft-enable-spray=yes\nfft-exact-normals=no\ndo-foam=yes\nfft-spray-threshold=0.5\nfft-choppiness=2.5\n");
    ASSERT_TRUE(scene.InitializeEnvironment());
    scene.SetWind(16.0);
    ASSERT_TRUE(scene.CreateOcean());
    Ocean* ocean = scene.GetOcean();
    ocean->EnableSpray(true);
    ocean->EnableGodRays(true);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    // Decal and spray lie 60 units along -Z, the way the underwater camera faces too.
    ocean->AddDecal(texture, 20.0, Vector3(0.0, 0.0, -60.0));
    ocean->GetWakeManager()->AddSprayAt(WAKE_SPRAY, 20.0, Vector3(0.0, 0.0, -60.0), 0.8, -1.0, 1.0);
    // From y = -6 this view climbs 0.3 for each unit forward, so its centre line crosses y = 0 at
    // 20 units ahead and looks up through the surface.
    if (underwater) scene.SetView(Vector3(0.0, -6.0, 0.0), Vector3(0.0, 0.3, -1.0), Vector3(0.0, 1.0, 0.0));

    MarovaTest::HostGLState host;
    host.Set();
    // Chosen after Set, so that unit 3 is the one active when the ocean draws and the one expected
    // back.
    glActiveTexture(GL_TEXTURE3);

    ocean->Draw(1.0, true, true, true, nullptr, nullptr);

    host.ExpectRestored();
    EXPECT_FALSE(glIsEnabled(GL_POINT_SPRITE));
    EXPECT_FALSE(glIsEnabled(GL_PROGRAM_POINT_SIZE));
    GLint value = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &value);
    EXPECT_EQ(value, GL_TEXTURE3);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &value);
    EXPECT_EQ(value, 0);
    glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &value);
    EXPECT_EQ(value, 0);
    // An array left enabled would make the host's next draw fetch from a stale pointer, and a
    // divisor left at 1 would advance its data per instance instead of per vertex.
    for (GLuint index = 0; index < 9; ++index) {
        glGetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &value);
        EXPECT_EQ(value, 0) << "attribute " << index;
        glGetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_DIVISOR, &value);
        EXPECT_EQ(value, 0) << "attribute " << index;
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Each view runs as a test of its own, with a fresh scene, and is named by its side of the
// surface.
INSTANTIATE_TEST_SUITE_P(Views, OceanEffectsStateTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "BelowWater" : "AboveWater");
                         });

} // namespace
