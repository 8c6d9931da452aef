// The demo scene's frame: camera, sky pass, light and fog from the sky,
// water, the sky's object pass, cloud shadows and environment map, overlay.
#include "Environment.h"

#include "DemoClock.h"
#include "FrameLimit.h"
#include "FramePassTimes.h"
#include "ui/GlutText.h"
#include "SceneFlags.h"

#include <Marova/Environment.h>
#include <Marova/Matrix3.h>
#include <Marova/Ocean.h>
#include <Marova/Vector3.h>
#include <HalvanePlatform/Clock.h>
#include <Welkara/Atmosphere.h>
#include <Welkara/AtmosphericConditions.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>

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

void EndPass(FramePassTimes* times, FramePassTimes::Pass pass)
{
    if (times)
        times->End(pass);
}

} // namespace

void Environment::Render()
{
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
        glFrontFace(GL_CCW);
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
        UpdateShadowsAndHeightMap();
    }

    GLint viewport[4];
    Viewport(viewport);
    BeginOverlay(viewport[2], viewport[3]);
    DrawInfoBar();
    DrawTitle();
    DrawFade();
    EndOverlay();

    CountDrawnFrame();
}

void Environment::SetupCamera()
{
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotated(m_camera.pitch, 1, 0, 0);
    glRotated(m_camera.yaw, 0, 1, 0);
    glTranslated(-m_camera.x, -m_camera.y, -m_camera.z);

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
    // Only the scene's objects are mirrored; without them the water shows
    // no planar reflection.
    if (m_oceanEnvironment)
        m_oceanEnvironment->SetPlanarReflectionMap(0, Marova::Matrix3(), kReflectionDisplacementScale);
}

void Environment::UpdateLighting()
{
    float x = 0, y = 0, z = 0;
    float diffuse[4] = {0, 0, 0, 1};
    float ambient[4] = {0, 0, 0, 1};
    m_atmosphere->GetSunOrMoonPosition(&x, &y, &z);
    m_atmosphere->GetSunOrMoonColor(&diffuse[0], &diffuse[1], &diffuse[2]);
    m_atmosphere->GetAmbientColor(&ambient[0], &ambient[1], &ambient[2]);

    if (g_lightningFlashFrames > 0) {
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

    if (m_oceanEnvironment) {
        m_oceanEnvironment->SetDirectionalLight(
            Marova::Vector3(x, y, z), Marova::Vector3(diffuse[0], diffuse[1], diffuse[2]));
        m_oceanEnvironment->SetAmbientLight(ambient[0], ambient[1], ambient[2]);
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
    if (!m_atmosphere || !g_cloudShadowsOn)
        return;
    double speed = 0.0, direction = 0.0;
    m_atmosphere->GetConditions()->GetWindAtAltitude(speed, direction, 100.0);
    std::uint32_t now = Platform::MillisecondTicks();

    // Both maps are expensive: they are redrawn only when the wind changes
    // (or a relight is asked for); in between the shadows drift with it.
    if (speed != m_lastShadowWindSpeed || direction != m_lastShadowWindDirection || m_relightRequested) {
        m_lastShadowWindSpeed = speed;
        m_lastShadowWindDirection = direction;
        m_lastShadowTime = now;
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
    std::uint32_t shown = Platform::MillisecondTicks() - m_captionStartTime;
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
