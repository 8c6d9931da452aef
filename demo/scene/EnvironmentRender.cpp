// The demo scene's frame: reflection pass, camera, sky pass, light and fog
// from the sky, terrain, models and water, the sky's object pass, cloud
// shadows, environment and height maps, overlay.
#include "Environment.h"

#include "DemoClock.h"
#include "FrameLimit.h"
#include "FramePassTimes.h"
#include "ReflectionManager.h"
#include "SceneFlags.h"
#include "WaterLight.h"
#include "models/Buoy.h"
#include "models/ContainerShip.h"
#include "models/CruiseShip.h"
#include "models/Helicopter.h"
#include "terrain/TerrainManager.h"
#include "terrain/TerrainShadow.h"
#include "ui/GlutText.h"

#include <Marova/Environment.h>
#include <Marova/Matrix3.h>
#include <Marova/Matrix4.h>
#include <Marova/Ocean.h>
#include <Marova/Vector3.h>
#include <HalvanePlatform/Clock.h>
#include <Welkara/Atmosphere.h>
#include <Welkara/AtmosphericConditions.h>
#include <Welkara/SeaLevelLight.h>

#include "gl/DemoGL.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {

constexpr double kDegreesToRadians = 0.0174532925;
// The planar reflection map's texture offset per unit of wave displacement.
constexpr float kReflectionDisplacementScale = 0.125f;

// A 2-D projection from (0, 0) to (right, top) over the current viewport,
// both matrices saved.
void BeginOverlay(double right, double top)
{
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    gluOrtho2D(0, right, 0, top);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
}

void EndOverlay()
{
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

void Viewport(GLint viewport[4])
{
    glGetIntegerv(GL_VIEWPORT, viewport);
}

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

bool Environment::Render()
{
    // Decks the worker has grown go to the sky as soon as they can.
    m_deckGrowth->Poll();
    // A frame in which a tour step fires draws nothing.
    if (AdvanceTour())
        return false;
    RenderReflections();
    SetupCamera();

    if (m_atmosphere) {
        BeginPass(m_passTimes);
        m_atmosphere->DrawSky(true, false, 0.0, true, true, true, nullptr, 0.0, 0, nullptr);
        EndPass(m_passTimes, FramePassTimes::kSky);
        UpdateLighting();
        UpdateFog();
        glDisable(GL_BLEND);
        glCullFace(GL_BACK);
        // Nothing before the first frame has turned depth testing on.
        glEnable(GL_DEPTH_TEST);
        // The terrain's strips run clockwise seen from above.
        glFrontFace(GL_CW);
        if (g_drawTerrain && m_terrain) {
            BeginPass(m_passTimes);
            BeginTerrainShadow(static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(m_shadowTexture)),
                &m_shadowTextureMatrix.elem[0][0]);
            DrawTerrain();
            EndTerrainShadow();
            EndPass(m_passTimes, FramePassTimes::kTerrain);
        }
        glFrontFace(GL_CCW);
        if (g_modelsBeforeOcean)
            DrawModels(false);
        if (m_ocean && g_drawOcean) {
            // The step the draw would otherwise take first, taken here so it
            // can be timed apart; the draw then skips it.
            const double time = DemoClock();
            BeginPass(m_passTimes);
            m_ocean->UpdateSimulation(time, nullptr);
            EndPass(m_passTimes, FramePassTimes::kOceanSimulation);
            BeginPass(m_passTimes);
            m_ocean->Draw(time, true, true, true, nullptr, nullptr);
            EndPass(m_passTimes, FramePassTimes::kOceanDraw);
        }
        BeginPass(m_passTimes);
        m_atmosphere->DrawObjects(true, true, true, g_crepuscularRaysOn ? 0.8f : 0.0f, false, nullptr, true, true,
            true, false, nullptr);
        EndPass(m_passTimes, FramePassTimes::kObjects);
        if (!g_modelsBeforeOcean)
            DrawModels(false);
        UpdateShadowsAndHeightMap();
    }

    GLint viewport[4];
    Viewport(viewport);
    LayoutButtons();
    BeginOverlay(viewport[2], viewport[3]);
    DrawInfoBar();
    DrawTitle();
    m_buttons.Draw();
    DrawFade();
    EndOverlay();

    CountDrawnFrame();
    // The first picture is out: the decks not shown yet grow meanwhile.
    if (m_growDecksInBackground)
        m_deckGrowth->StartWorker();
    return true;
}

void Environment::DrawTerrain()
{
    const double position[3] = {m_camera.x, m_camera.y, m_camera.z};
    m_terrain->Draw(position, m_terrainDrawDistance);
}

void Environment::SetupCamera()
{
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // A scene object carrying the camera places it; else the scene's camera.
    bool placed = false;
    for (Model3D* model : {static_cast<Model3D*>(m_cruiseShip.get()), static_cast<Model3D*>(m_containerShip.get()),
             static_cast<Model3D*>(m_buoy.get()), static_cast<Model3D*>(m_helicopter.get())}) {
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
    if (!placed && m_followingPath && !m_interactive) {
        // The path's view matrix is row-major; OpenGL takes it column by column.
        double columns[16];
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                columns[column * 4 + row] = m_pathMatrix.elem[row][column];
        glMultMatrixd(columns);
    } else if (!placed) {
        glRotated(m_camera.pitch, 1, 0, 0);
        glRotated(m_camera.yaw, 0, 1, 0);
        glTranslated(-m_camera.x, -m_camera.y, -m_camera.z);
    }

    GLint viewport[4];
    Viewport(viewport);
    // A zero-height view has no aspect ratio: keep the last projection.
    if (viewport[3] > 0) {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(30.0, static_cast<double>(viewport[2]) / viewport[3], 2.0, 100000.0);
        glMatrixMode(GL_MODELVIEW);
    }

    double modelview[16];
    double projection[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    if (m_atmosphere) {
        m_atmosphere->SetCameraMatrix(modelview);
        m_atmosphere->SetProjectionMatrix(projection);
        m_atmosphere->SetViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    }
    if (m_oceanEnvironment) {
        m_oceanEnvironment->SetCameraMatrix(modelview);
        m_oceanEnvironment->SetProjectionMatrix(projection);
        m_oceanEnvironment->SetViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    }
}

void Environment::RenderReflections()
{
    if (!m_oceanEnvironment)
        return;
    if (!g_reflectionsOn || !m_ocean || !m_reflection) {
        m_oceanEnvironment->SetPlanarReflectionMap(0, Marova::Matrix3(), kReflectionDisplacementScale);
        return;
    }
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    SetupCamera();
    // The scene mirrored in the sea below the camera. Where the camera has no
    // sea below it the water keeps its last reflection.
    Marova::Matrix4 mirror;
    if (m_ocean->ComputeReflectionMatrices(mirror, m_reflectionTextureMatrix, nullptr)) {
        float mirrorFloats[16];
        mirror.ToFloatArray(mirrorFloats);
        glMultMatrixf(mirrorFloats);

        m_reflection->Begin();
        glPushAttrib(GL_ENABLE_BIT | GL_LIGHTING_BIT);
        glEnable(GL_DEPTH_TEST);
        // The mirrored world is lit and fogged as the view shows it: the
        // light's direction goes through the mirror too.
        glEnable(GL_FOG);
        if (m_atmosphere) {
            float x = 0, y = 0, z = 0;
            m_atmosphere->GetSunOrMoonPosition(&x, &y, &z);
            const float direction[4] = {x, y, z, 0};
            glLightfv(GL_LIGHT0, GL_POSITION, direction);
        }
        const GLdouble aboveWater[4] = {0.0, 1.0, 0.0, 0.0};
        glClipPlane(GL_CLIP_PLANE0, aboveWater);
        glEnable(GL_CLIP_PLANE0);
        // The mirror turns the terrain's winding over too.
        if (g_drawTerrain && m_terrain) {
            glFrontFace(GL_CCW);
            DrawTerrain();
        }
        DrawModels(true);
        glPopAttrib();
        m_reflection->End();
        glFrontFace(GL_CCW);

        m_oceanEnvironment->SetPlanarReflectionMap(
            m_reflection->GetTexture(), m_reflectionTextureMatrix, kReflectionDisplacementScale);
    }
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

void Environment::DrawModels(bool mirrored)
{
    glPushMatrix();
    float ambient[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    if (m_atmosphere)
        m_atmosphere->GetAmbientColor(&ambient[0], &ambient[1], &ambient[2]);
    // The helicopter is lit with less of the sky's ambient light.
    const float dimmed[4] = {0.3f * ambient[0], 0.3f * ambient[1], 0.3f * ambient[2], 1.0f};
    for (Model3D* model : {static_cast<Model3D*>(m_cruiseShip.get()), static_cast<Model3D*>(m_helicopter.get()),
             static_cast<Model3D*>(m_containerShip.get()), static_cast<Model3D*>(m_buoy.get())}) {
        if (!model)
            continue;
        glLightfv(GL_LIGHT0, GL_AMBIENT, model == m_helicopter.get() ? dimmed : ambient);
        model->Draw(mirrored);
    }
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    glPopMatrix();
}

void Environment::UpdateLighting()
{
    float x = 0, y = 0, z = 0;
    float diffuse[4] = {0, 0, 0, 1};
    float ambient[4] = {0, 0, 0, 1};
    m_atmosphere->GetSunOrMoonPosition(&x, &y, &z);
    m_atmosphere->GetSunOrMoonColor(&diffuse[0], &diffuse[1], &diffuse[2]);
    m_atmosphere->GetAmbientColor(&ambient[0], &ambient[1], &ambient[2]);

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
    if (m_oceanEnvironment && m_atmosphere->GetSeaLevelLight(&sea)) {
        // A flash's overdriven light is OpenGL's alone; the water takes the
        // light that reaches the sea under the clouds.
        const WaterLight water = WaterLightUnder(sea, flash);
        const float* toLight = sea.direction;
        m_oceanEnvironment->SetDirectionalLight(Marova::Vector3(toLight[0], toLight[1], toLight[2]), water.direct);
        m_oceanEnvironment->SetAmbientLight(water.ambient.x, water.ambient.y, water.ambient.z);
    }
}

void Environment::UpdateFog()
{
    glEnable(GL_FOG);
    glFogi(GL_FOG_MODE, GL_EXP);

    if (m_atmosphere->GetFogEnabled()) {
        float density = 0, r = 0, g = 0, b = 0;
        m_atmosphere->GetFogSettings(&density, &r, &g, &b);
        if (density > 1.0 / m_visibility) {
            const float color[4] = {r, g, b, 1};
            glFogf(GL_FOG_DENSITY, density);
            glFogfv(GL_FOG_COLOR, color);
            if (m_oceanEnvironment)
                m_oceanEnvironment->SetAboveWaterVisibility(1.0 / density, r, g, b);
            return;
        }
    }

    m_atmosphere->GetHorizonColor(0.0f, &g_fogColor[0], &g_fogColor[1], &g_fogColor[2]);
    glFogfv(GL_FOG_COLOR, g_fogColor);
    glFogf(GL_FOG_DENSITY, static_cast<float>(3.9 / m_visibility));
    m_atmosphere->GetConditions()->SetVisibility(m_visibility);
    if (m_oceanEnvironment)
        m_oceanEnvironment->SetAboveWaterVisibility(m_visibility, g_fogColor[0], g_fogColor[1], g_fogColor[2]);
}

void Environment::UpdateShadowsAndHeightMap()
{
    if (m_atmosphere && g_cloudShadowsOn) {
        double speed = 0.0, direction = 0.0;
        m_atmosphere->GetConditions()->GetWindAtAltitude(speed, direction, 100.0);
        std::uint32_t now = Platform::MillisecondTicks();

        // Both maps are expensive: they are redrawn only when the wind changes
        // (or a relight is asked for); in between the shadows drift with it.
        if (speed != m_lastShadowWindSpeed || direction != m_lastShadowWindDirection || m_relightRequested) {
            m_lastShadowWindSpeed = speed;
            m_lastShadowWindDirection = direction;
            m_lastShadowTime = now;
            // Without a shadow map the terrain is drawn without cloud shadows.
            if (!m_atmosphere->GenerateShadowMap(
                    m_shadowTexture, m_shadowMatrixA, m_shadowMatrixB, false, 0.1f, false, -1.0, 1.0, nullptr))
                g_cloudShadowsOn = false;
            void* environmentMap = nullptr;
            if (m_oceanEnvironment &&
                m_atmosphere->GetEnvironmentMap(environmentMap, 6, false, 0, true, true, false, nullptr))
                m_oceanEnvironment->SetEnvironmentMap(
                    static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(environmentMap)), Marova::Matrix3());
            m_relightRequested = false;
        }

        double seconds = (now - m_lastShadowTime) * 0.001;
        double radians = direction * kDegreesToRadians;
        Welkara::Matrix4 drift(1, 0, 0, -std::sin(radians) * speed * seconds,
                               0, 1, 0, 0,
                               0, 0, 1, -std::cos(radians) * speed * seconds,
                               0, 0, 0, 1);
        m_shadowTextureMatrix = m_shadowMatrixB.Multiply(drift);
    }

    // The ocean learns the water's depth and the coastline from the terrain;
    // it is told only when the wanted map changes.
    if (m_oceanEnvironment) {
        double matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        const unsigned texture = m_terrain ? m_terrain->GetHeightMap(matrix) : 0;
        const std::uint64_t wanted = g_oceanHeightMapOn ? texture : 0;
        if (wanted != m_oceanEnvironment->GetHeightMapTexture(nullptr)) {
            // OpenGL's column order is the ocean's row-vector layout.
            const Marova::Matrix4 worldToTexture(matrix[0], matrix[1], matrix[2], matrix[3], matrix[4], matrix[5],
                matrix[6], matrix[7], matrix[8], matrix[9], matrix[10], matrix[11], matrix[12], matrix[13], matrix[14],
                matrix[15]);
            m_oceanEnvironment->SetHeightMap(wanted, &worldToTexture, nullptr, nullptr);
        }
    }
}

void Environment::DrawInfoBar()
{
    GLint viewport[4];
    Viewport(viewport);
    const int width = viewport[2];
    const int height = viewport[3];

    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glActiveTexture(GL_TEXTURE1);
    glDisable(GL_TEXTURE_2D);
    glActiveTexture(GL_TEXTURE0);
    glDisable(GL_TEXTURE_2D);

    int top = 84;
    if (g_splashMode) {
        glDisable(GL_BLEND);
        glDisable(GL_FOG);
        glColor4d(1.0, 1.0, 1.0, 1.0);
        top = height;
    } else {
        glColor4d(0.9, 0.9, 1.0, 0.8);
    }
    glBegin(GL_QUADS);
    glVertex2d(0, 0);
    glVertex2d(width, 0);
    glVertex2d(width, top);
    glVertex2d(0, top);
    glEnd();

    char text[64] = "";
    if (m_showFrameRate && m_atmosphere)
        std::snprintf(text, sizeof text, "%5.2f fps", m_atmosphere->GetFramesPerSecond());
    glColor4d(0.0, 0.0, 0.0, 1.0);
    DrawBitmapText(width - 10 - BitmapTextWidth(text), 10, text);

    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
}

void Environment::DrawTitle()
{
    GLint viewport[4];
    Viewport(viewport);

    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_FOG);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_LINE_SMOOTH);
    glLineWidth(3.0f);
    // The caption fades in over its first second.
    std::uint32_t shown = Now() - m_captionStartTime;
    glColor4d(0.2, 0.2, 0.2, std::min(1.0, shown / 1000.0));

    // Each character takes its stroke width plus 10 units of spacing, at a
    // fifth of the font's size, rounded down per character.
    int textWidth = 0;
    for (const char* c = m_caption; *c; ++c)
        textWidth = static_cast<int>(textWidth + (StrokeCharacterWidth(*c) + 10) * 0.2);

    glPushMatrix();
    glTranslated((viewport[2] >> 1) - (textWidth >> 1), 28, 0);
    glScaled(0.2, 0.2, 1.0);
    for (const char* c = m_caption; *c; ++c) {
        DrawStrokeCharacter(*c);
        glTranslated(10, 0, 0);
    }
    glPopMatrix();

    glLineWidth(1.0f);
    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
}

void Environment::DrawFade()
{
    if (m_fadeAlpha <= 0.0)
        return;
    BeginOverlay(1, 1);

    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4d(0.0, 0.0, 0.0, m_fadeAlpha);
    glBegin(GL_QUADS);
    glVertex2d(0, 0);
    glVertex2d(1, 0);
    glVertex2d(1, 1);
    glVertex2d(0, 1);
    glEnd();

    EndOverlay();
    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
}
