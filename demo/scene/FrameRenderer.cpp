// The frame's drawing, from the reflection pass to the sky's object pass
// and the maps it refreshes; the overlay is FrameRendererOverlay.cpp.
#include "FrameRenderer.h"

#include "FramePassTimes.h"
#include "ReflectionManager.h"
#include "Scene.h"
#include "SceneParts.h"
#include "ViewSettings.h"
#include "WaterLight.h"
#include "WorldSettings.h"
#include "base/DemoClock.h"
#include "base/SceneFlags.h"
#include "models/Buoy.h"
#include "models/ContainerShip.h"
#include "models/CruiseShip.h"
#include "models/Helicopter.h"
#include "terrain/TerrainManager.h"
#include "terrain/TerrainShadow.h"

#include <Marova/Environment.h>
#include <Marova/Matrix4.h>
#include <Marova/Ocean.h>
#include <Marova/Vector3.h>
#include <Welkara/Atmosphere.h>
#include <Welkara/AtmosphericConditions.h>
#include <Welkara/SeaLevelLight.h>

#include "gl/DemoGL.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace {

// The planar reflection map's texture offset per unit of wave displacement.
constexpr float kReflectionDisplacementScale = 0.125f;

void BeginPass(FramePassTimes* times)
{
    if (times)
        times->Begin();
}

// Each pass's drawing goes to the rasterizer as soon as it is queued:
// llvmpipe holds a frame's binned triangles until it rasterizes them, and
// keeps the memory it grew for them, so the frame as one batch (sea and
// clouds together) held some 400 MB more at 1280 x 720; the frame takes no
// longer.
void EndPass(FramePassTimes* times, FramePassTimes::Pass pass)
{
    glFlush();
    if (times)
        times->End(pass);
}

} // namespace

FrameRenderer::FrameRenderer(const SceneParts& parts, ViewSettings& view, CameraPose& camera, OverlayButtons& buttons,
    const WorldSettings& world, MillisecondClock now)
    : m_parts(parts), m_view(view), m_camera(camera), m_buttons(buttons), m_world(world), m_now(std::move(now))
{
}

void FrameRenderer::Draw()
{
    RenderReflections();
    SetupCamera();

    if (m_parts.atmosphere) {
        // The sky's update and the depth clear come first: the scene's light
        // and fog come from them.
        m_parts.atmosphere->DrawSky(false, false, 0.0, false, true, false, nullptr, 0.0, 0, nullptr);
        UpdateLighting();
        UpdateFog();
        glDisable(GL_BLEND);
        glCullFace(GL_BACK);
        // Nothing before the first frame has turned depth testing on.
        glEnable(GL_DEPTH_TEST);
        // The terrain's strips run clockwise seen from above.
        glFrontFace(GL_CW);
        if (g_drawTerrain && m_parts.terrain) {
            BeginPass(m_passTimes);
            BeginTerrainShadow(m_shadows.Texture(), &m_shadows.TextureMatrix().elem[0][0]);
            // Where there is no sea, its level surface hides the sea floor.
            DrawTerrain(!(m_parts.ocean && g_drawOcean));
            EndTerrainShadow();
            EndPass(m_passTimes, FramePassTimes::kTerrain);
        }
        glFrontFace(GL_CCW);
        if (g_modelsBeforeOcean)
            DrawModels(false);
        if (m_parts.ocean && g_drawOcean) {
            // The step the draw would otherwise take first, taken here so it
            // can be timed apart; the draw then skips it.
            const double time = DemoClock();
            BeginPass(m_passTimes);
            m_parts.ocean->UpdateSimulation(time, nullptr);
            EndPass(m_passTimes, FramePassTimes::kOceanSimulation);
            // The terrain drawn above hides the sea under land as far as it
            // reaches whole.
            const bool terrainDrawn = g_drawTerrain && m_parts.terrain;
            m_parts.ocean->SetTerrainHidesSeaWithin(
                terrainDrawn ? m_parts.terrain->DrawnWithin(m_camera.y, m_view.terrainDrawDistance) : 0.0);
            BeginPass(m_passTimes);
            m_parts.ocean->Draw(time, true, true, true, nullptr, nullptr);
            EndPass(m_passTimes, FramePassTimes::kOceanDraw);
        }
        // The sky box behind the terrain and the sea: only the pixels they
        // leave are shaded.
        BeginPass(m_passTimes);
        m_parts.atmosphere->DrawSky(true, false, 0.0, true, false, true, nullptr, 0.0, 0, nullptr);
        EndPass(m_passTimes, FramePassTimes::kSky);
        BeginPass(m_passTimes);
        m_parts.atmosphere->DrawObjects(true, true, true, g_crepuscularRaysOn ? 0.8f : 0.0f, false, nullptr, true,
            true, true, false, nullptr);
        EndPass(m_passTimes, FramePassTimes::kObjects);
        if (!g_modelsBeforeOcean)
            DrawModels(false);
        UpdateShadowsAndHeightMap();
    }

    DrawOverlay();
}

void FrameRenderer::DrawTerrain(bool waterSurface)
{
    const double position[3] = {m_camera.x, m_camera.y, m_camera.z};
    m_parts.terrain->Draw(position, m_view.terrainDrawDistance, waterSurface);
}

void FrameRenderer::SetupCamera()
{
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // A scene object carrying the camera places it; else the scene's camera.
    bool placed = false;
    for (Model3D* model : m_parts.Models()) {
        if (model && model->ApplyCameraView()) {
            double eye[3];
            model->GetCameraPosition(eye);
            m_camera.x = eye[0];
            m_camera.y = eye[1];
            m_camera.z = eye[2];
            placed = true;
            break;
        }
    }
    if (!placed && m_view.followingPath && !m_view.interactive) {
        // The path's view matrix is row-major; OpenGL takes it column by column.
        double columns[16];
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                columns[column * 4 + row] = m_view.pathMatrix.elem[row][column];
        glMultMatrixd(columns);
    } else if (!placed) {
        glRotated(m_camera.pitch, 1, 0, 0);
        glRotated(m_camera.yaw, 0, 1, 0);
        glTranslated(-m_camera.x, -m_camera.y, -m_camera.z);
    }

    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    // A zero-height view has no aspect ratio: keep the last projection.
    if (viewport[3] > 0) {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(30.0, static_cast<double>(viewport[2]) / viewport[3], 2.0, 100000.0);
        glMatrixMode(GL_MODELVIEW);
    }

    glGetDoublev(GL_MODELVIEW_MATRIX, m_modelview);
    glGetDoublev(GL_PROJECTION_MATRIX, m_projection);
    if (m_parts.atmosphere) {
        m_parts.atmosphere->SetCameraMatrix(m_modelview);
        m_parts.atmosphere->SetProjectionMatrix(m_projection);
        m_parts.atmosphere->SetViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    }
    if (m_parts.oceanEnvironment) {
        m_parts.oceanEnvironment->SetCameraMatrix(m_modelview);
        m_parts.oceanEnvironment->SetProjectionMatrix(m_projection);
        m_parts.oceanEnvironment->SetViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    }
}

void FrameRenderer::RenderReflections()
{
    if (!m_parts.oceanEnvironment)
        return;
    if (!g_reflectionsOn || !m_parts.ocean || !m_parts.reflection) {
        m_parts.oceanEnvironment->SetPlanarReflectionMap(0, Marova::Matrix3(), kReflectionDisplacementScale);
        return;
    }
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    SetupCamera();
    // The scene mirrored in the sea below the camera. Where the camera has no
    // sea below it the water keeps its last reflection.
    Marova::Matrix4 mirror;
    if (m_parts.ocean->ComputeReflectionMatrices(mirror, m_reflectionTextureMatrix, nullptr)) {
        float mirrorFloats[16];
        mirror.ToFloatArray(mirrorFloats);
        glMultMatrixf(mirrorFloats);

        m_parts.reflection->Begin();
        glPushAttrib(GL_ENABLE_BIT | GL_LIGHTING_BIT);
        glEnable(GL_DEPTH_TEST);
        // The mirrored world is lit and fogged as the view shows it: the
        // light's direction goes through the mirror too.
        glEnable(GL_FOG);
        if (m_parts.atmosphere) {
            float x = 0, y = 0, z = 0;
            m_parts.atmosphere->GetSunOrMoonPosition(&x, &y, &z);
            const float direction[4] = {x, y, z, 0};
            glLightfv(GL_LIGHT0, GL_POSITION, direction);
        }
        const GLdouble aboveWater[4] = {0.0, 1.0, 0.0, 0.0};
        glClipPlane(GL_CLIP_PLANE0, aboveWater);
        glEnable(GL_CLIP_PLANE0);
        // The mirror turns the terrain's winding over too.
        if (g_drawTerrain && m_parts.terrain) {
            glFrontFace(GL_CCW);
            DrawTerrain(false);
        }
        DrawModels(true);
        glPopAttrib();
        m_parts.reflection->End();
        glFrontFace(GL_CCW);

        m_parts.oceanEnvironment->SetPlanarReflectionMap(
            m_parts.reflection->GetTexture(), m_reflectionTextureMatrix, kReflectionDisplacementScale);
    }
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

void FrameRenderer::DrawModels(bool mirrored)
{
    glPushMatrix();
    float ambient[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    if (m_parts.atmosphere)
        m_parts.atmosphere->GetAmbientColor(&ambient[0], &ambient[1], &ambient[2]);
    // The helicopter is lit with less of the sky's ambient light.
    const float dimmed[4] = {0.3f * ambient[0], 0.3f * ambient[1], 0.3f * ambient[2], 1.0f};
    const SceneParts& parts = m_parts;
    for (Model3D* model : {static_cast<Model3D*>(parts.cruiseShip.get()), static_cast<Model3D*>(parts.helicopter.get()),
             static_cast<Model3D*>(parts.containerShip.get()), static_cast<Model3D*>(parts.buoy.get())}) {
        if (!model)
            continue;
        glLightfv(GL_LIGHT0, GL_AMBIENT, model == m_parts.helicopter.get() ? dimmed : ambient);
        model->Draw(mirrored);
    }
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    glPopMatrix();
}

void FrameRenderer::UpdateLighting()
{
    float x = 0, y = 0, z = 0;
    float diffuse[4] = {0, 0, 0, 1};
    float ambient[4] = {0, 0, 0, 1};
    m_parts.atmosphere->GetSunOrMoonPosition(&x, &y, &z);
    m_parts.atmosphere->GetSunOrMoonColor(&diffuse[0], &diffuse[1], &diffuse[2]);
    m_parts.atmosphere->GetAmbientColor(&ambient[0], &ambient[1], &ambient[2]);

    const bool flash = g_lightningFlashFrames > 0;
    if (flash) {
        --g_lightningFlashFrames;
        std::fill(diffuse, diffuse + 3, 2.0f);
        std::fill(ambient, ambient + 3, 1.0f);
    }

    const float black[4] = {0, 0, 0, 1};
    const float position[4] = {x, y, z, 0}; // directional
    glEnable(GL_LIGHTING);
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    glLightfv(GL_LIGHT0, GL_SPECULAR, black);
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glEnable(GL_LIGHT0);

    const float white[4] = {1, 1, 1, 1};
    const float none[4] = {0, 0, 0, 0};
    glMaterialfv(GL_FRONT, GL_AMBIENT, white);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, white);
    glMaterialfv(GL_FRONT, GL_SPECULAR, none);
    glMaterialfv(GL_FRONT, GL_EMISSION, none);

    Welkara::SeaLevelLight sea;
    if (m_parts.oceanEnvironment && m_parts.atmosphere->GetSeaLevelLight(&sea)) {
        // A flash's overdriven light is OpenGL's alone; the water takes the
        // light that reaches the sea under the clouds.
        const WaterLight water = WaterLightUnder(sea, flash);
        const Marova::Vector3 toLight(sea.direction[0], sea.direction[1], sea.direction[2]);
        m_parts.oceanEnvironment->SetDirectionalLight(toLight, water.direct);
        m_parts.oceanEnvironment->SetAmbientLight(water.ambient.x, water.ambient.y, water.ambient.z);
    }
}

void FrameRenderer::UpdateFog()
{
    glEnable(GL_FOG);
    glFogi(GL_FOG_MODE, GL_EXP);

    if (m_parts.atmosphere->GetFogEnabled()) {
        float density = 0, r = 0, g = 0, b = 0;
        m_parts.atmosphere->GetFogSettings(&density, &r, &g, &b);
        if (density > 1.0 / m_view.visibility) {
            const float color[4] = {r, g, b, 1};
            m_fogDensity = density;
            glFogf(GL_FOG_DENSITY, density);
            glFogfv(GL_FOG_COLOR, color);
            if (m_parts.oceanEnvironment)
                m_parts.oceanEnvironment->SetAboveWaterVisibility(1.0 / density, r, g, b);
            return;
        }
    }

    m_parts.atmosphere->GetHorizonColor(0.0f, &g_fogColor[0], &g_fogColor[1], &g_fogColor[2]);
    glFogfv(GL_FOG_COLOR, g_fogColor);
    m_fogDensity = 3.9 / m_view.visibility;
    glFogf(GL_FOG_DENSITY, static_cast<float>(m_fogDensity));
    m_parts.atmosphere->GetConditions()->SetVisibility(m_view.visibility);
    if (m_parts.oceanEnvironment)
        m_parts.oceanEnvironment->SetAboveWaterVisibility(
            m_view.visibility, g_fogColor[0], g_fogColor[1], g_fogColor[2]);
}

void FrameRenderer::UpdateShadowsAndHeightMap()
{
    if (m_parts.atmosphere && g_cloudShadowsOn) {
        // The wind of the sky's whole height, so its wind at 100 m too.
        double direction = 0.0, speed = 0.0;
        m_world.GetWind(direction, speed);
        // The shadows show on the terrain alone, above the sea's level, as far
        // as the fog leaves a tenth of them.
        std::optional<CloudShadows::Ground> ground;
        if (g_drawTerrain && m_parts.terrain)
            ground = CloudShadows::Ground{m_modelview, m_projection, 0.0, m_parts.terrain->HighestGround(),
                m_fogDensity > 0.0 ? std::log(10.0) / m_fogDensity : std::numeric_limits<double>::infinity()};
        // The environment map is as expensive: it is redrawn with the shadows
        // when the scene changed.
        if (m_shadows.Update(*m_parts.atmosphere, direction, speed, m_view.relightRequested, m_now(),
                ground ? &*ground : nullptr) == CloudShadows::Redraw::kScene) {
            void* environmentMap = nullptr;
            if (m_parts.oceanEnvironment &&
                m_parts.atmosphere->GetEnvironmentMap(environmentMap, 6, false, 0, true, true, false, nullptr))
                m_parts.oceanEnvironment->SetEnvironmentMap(
                    static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(environmentMap)), Marova::Matrix3());
            m_view.relightRequested = false;
        }
    }

    // The ocean learns the water's depth and the coastline from the terrain;
    // it is told only when the wanted map changes.
    if (m_parts.oceanEnvironment) {
        double matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        const unsigned texture = m_parts.terrain ? m_parts.terrain->GetHeightMap(matrix) : 0;
        const std::uint64_t wanted = g_oceanHeightMapOn ? texture : 0;
        if (wanted != m_parts.oceanEnvironment->GetHeightMapTexture(nullptr)) {
            // OpenGL's column order is the ocean's row-vector layout.
            const Marova::Matrix4 worldToTexture(matrix[0], matrix[1], matrix[2], matrix[3], matrix[4], matrix[5],
                matrix[6], matrix[7], matrix[8], matrix[9], matrix[10], matrix[11], matrix[12], matrix[13], matrix[14],
                matrix[15]);
            m_parts.oceanEnvironment->SetHeightMap(wanted, &worldToTexture, nullptr, nullptr);
        }
    }
}

