// A busy scene (spraying ships, rotors, a buoy in a current, impacts) drawn
// with every effect for ten simulated minutes: the OpenGL buffers, particle
// systems and per-view records level off, and a camera's records go with it.
#define GL_GLEXT_PROTOTYPES 1
#include "opengl/grid/ProjectedGridOpenGL.h"
#include "opengl/decals/DecalManagerOpenGL.h"
#include "opengl/godrays/GodRaysOpenGL.h"
#include "opengl/particles/SprayManagerOpenGL.h"
#include "support/OceanScene.h"
#include "opengl/wakes/WakeManagerOpenGL.h"

#include <Marova/Configuration.h>
#include <Marova/Impact.h>
#include <Marova/RotorWash.h>
#include <Marova/TidalStreamWake.h>
#include <Marova/WakeGenerator.h>

#include "wakes/WakeSprayContextData.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace Marova;
using MarovaTest::OceanScene;

namespace {

// OpenGL buffer objects alive in the context.
int LiveBuffers()
{
    GLuint probe = 0;
    glGenBuffers(1, &probe);
    int live = 0;
    for (GLuint name = 1; name < probe + 64; ++name)
        if (name != probe && glIsBuffer(name)) ++live;
    glDeleteBuffers(1, &probe);
    return live;
}

struct RecordCounts {
    std::size_t wakeUniforms, wakeSprays, crestSpray, decals, godRays, gridContainers;

    bool operator==(const RecordCounts& o) const
    {
        return wakeUniforms == o.wakeUniforms && wakeSprays == o.wakeSprays && crestSpray == o.crestSpray &&
               decals == o.decals && godRays == o.godRays && gridContainers == o.gridContainers;
    }
};

RecordCounts Count(Ocean* ocean)
{
    ProjectedGridOpenGL::EffectContainerList containers;
    dynamic_cast<ProjectedGridOpenGL*>(ocean->GetProjectedGrid())->GetEffectContainers(containers);
    return {dynamic_cast<WakeManagerOpenGL*>(ocean->GetWakeManager())->GetUniformRecordCount(),
            dynamic_cast<WakeManagerOpenGL*>(ocean->GetWakeManager())->GetSprayRecordCount(),
            dynamic_cast<SprayManagerOpenGL*>(ocean->GetSprayManager())->GetContainerCount(),
            dynamic_cast<DecalManagerOpenGL*>(ocean->GetDecalManager())->GetRecordCount(),
            dynamic_cast<GodRaysOpenGL*>(ocean->GetGodRays())->GetContainerCount(),
            containers.size()};
}

TEST(EffectsSoak, BusySceneStaysBoundedAndCamerasTakeTheirRecords)
{
    OceanScene scene(64, 48);
    if (!scene.CreateContext()) GTEST_SKIP() << scene.Error();
    // A small wave field and depth texture keep the ten minutes quick.
    scene.AddConfiguration("fft-enable-spray=yes\nfft-exact-normals=no\ndo-foam=yes\nfft-spray-threshold=0.5\nfft-choppiness=2.5\n"
                           "fft-grid-dimension-x=32\nfft-grid-dimension-y=32\nfft-max-sprays=2000\n"
                           "depth-texture-size=32\n");
    ASSERT_TRUE(scene.InitializeEnvironment());
    scene.SetWind(14.0);
    ASSERT_TRUE(scene.CreateOcean());
    Ocean* ocean = scene.GetOcean();
    ocean->EnableGodRays(true);
    Camera* camera = scene.GetEnvironment()->GetDefaultCamera();
    // 150 m up, looking down at the ships' circles.
    scene.SetView(Vector3(0.0, 150.0, 200.0), Vector3(0.0, -0.6, -1.0), Vector3(0.0, 1.0, 0.0));

    WakeGeneratorParameters spraying;
    spraying.spraysEnabled = true;
    spraying.hullSprayCount = 10;
    spraying.hullWakeWidthScale = 1.0f;
    spraying.hullWakeLengthScale = 1.0f;
    std::vector<std::unique_ptr<WakeGenerator>> ships;
    for (int i = 0; i < 3; ++i) ships.push_back(std::make_unique<WakeGenerator>(ocean, spraying));
    RotorWash hovering(ocean, 12.0, true, true);
    RotorWash cruising(ocean, 8.0, true, true);
    TidalStreamWake buoy(ocean, 30.0, 2.0, 0.0, 3.0, true, true);
    Impact shell(ocean, 3.0, 2000.0, true, 1.0);

    const double step = 4.0;
    const double minutes = 10.0;
    int buffersAtQuarter = 0;
    RecordCounts recordsAtQuarter{};
    std::size_t mostDecals = 0;
    for (double t = step; t <= minutes * 60.0; t += step) {
        for (int i = 0; i < 3; ++i) {
            const double angle = t * 10.0 / 150.0 + i * 2.094;
            const Vector3 centre(i * 120.0 - 120.0, 0.0, -200.0);
            const Vector3 position = centre + Vector3(std::cos(angle), 0.0, std::sin(angle)) * 150.0;
            ships[i]->Update(position, Vector3(-std::sin(angle), 0.0, std::cos(angle)), 10.0, t);
        }
        hovering.Update(Vector3(0, 15, -150), Vector3(0, -1, 0), 25.0, t);
        cruising.Update(Vector3(std::fmod(t * 5.0, 400.0) - 200.0, 20.0, -250.0), Vector3(0, -1, 0.2), 25.0, t);
        buoy.Update(Vector3(100, 0, -100), Vector3(1, 0, 1), 2.0, t);
        if (std::fmod(t, 6.0) == 0.0) shell.Trigger(Vector3(-50, 30, -120), Vector3(0.3, -1, 0), 10.0, t);

        // Mostly above the water; now and then under it, with the god rays.
        const bool below = std::fmod(t, 60.0) == 0.0;
        if (below) scene.SetView(Vector3(0.0, -5.0, -100.0), Vector3(0.0, 0.3, -1.0), Vector3(0.0, 1.0, 0.0));
        ocean->UpdateSimulation(t, nullptr);
        scene.DrawFrame(t, true);
        if (below) scene.SetView(Vector3(0.0, 150.0, 200.0), Vector3(0.0, -0.6, -1.0), Vector3(0.0, 1.0, 0.0));
        ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << t;

        mostDecals = std::max(mostDecals, ocean->GetDecalManager()->GetDecals().size());
        if (buffersAtQuarter == 0 && t >= minutes * 15.0) {
            buffersAtQuarter = LiveBuffers();
            recordsAtQuarter = Count(ocean);
        }
    }
    scene.DrawFrame(minutes * 60.0, true);
    scene.SavePicture("busy");
    EXPECT_LE(LiveBuffers(), buffersAtQuarter + 8) << "OpenGL buffers level off";
    EXPECT_TRUE(Count(ocean) == recordsAtQuarter) << "one camera keeps one record of each kind";
    const RecordCounts records = Count(ocean);
    EXPECT_EQ(records.wakeSprays, 1u);
    EXPECT_EQ(records.wakeUniforms, records.gridContainers);
    WakeSprayRecordGL* sprays = dynamic_cast<WakeManagerOpenGL*>(ocean->GetWakeManager())->FindSprays(nullptr, camera);
    EXPECT_EQ(sprays->sprays->GetCount(), ocean->GetWakeManager()->GetMaximumSprays());
    EXPECT_LE(mostDecals, 8u);

    // A host camera of its own: its records come with its first frame and go with it.
    const RecordCounts before = Count(ocean);
    auto* host = new Camera(FLAT_YUP);
    host->SetCameraMatrix(&camera->GetModelviewMatrix().elem[0][0]);
    host->SetProjectionMatrix(&camera->GetProjectionMatrix().elem[0][0]);
    host->SetViewport(0, 0, scene.Width(), scene.Height());
    ocean->Draw(minutes * 60.0 + 1.0, true, true, true, nullptr, host);
    dynamic_cast<GodRaysOpenGL*>(ocean->GetGodRays())->FindContainer(nullptr, host);
    const RecordCounts during = Count(ocean);
    EXPECT_EQ(during.wakeSprays, before.wakeSprays + 1);
    EXPECT_EQ(during.crestSpray, before.crestSpray + 1);
    EXPECT_EQ(during.decals, before.decals + 1);
    EXPECT_EQ(during.godRays, before.godRays + 1);
    const int buffersDuring = LiveBuffers();
    delete host;
    const RecordCounts after = Count(ocean);
    EXPECT_EQ(after.wakeSprays, before.wakeSprays);
    EXPECT_EQ(after.crestSpray, before.crestSpray);
    EXPECT_EQ(after.decals, before.decals);
    EXPECT_EQ(after.godRays, before.godRays);
    EXPECT_LT(LiveBuffers(), buffersDuring) << "the camera's buffers are deleted";
}

} // namespace
