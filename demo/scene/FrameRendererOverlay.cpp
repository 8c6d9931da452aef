// The frame's overlay: the info bar with the frame-rate read-out, the
// caption, the buttons and the fade over everything.
#include "FrameRenderer.h"

#include "OverlayButtons.h"
#include "SceneParts.h"
#include "ViewSettings.h"
#include "base/SceneFlags.h"
#include "ui/GlutText.h"

#include <Welkara/Atmosphere.h>

#include "gl/DemoGL.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace {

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

// Pops one level from each stack, so whatever ran since BeginOverlay must have left both stacks
// balanced. The modelview matrix is current afterwards.
void EndOverlay()
{
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

} // namespace

// The calls run from back to front: the bar lies under the caption and buttons, and the fade comes
// last to darken them all.
void FrameRenderer::DrawOverlay()
{
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    m_buttons.LayoutButtons();
    // Elements 2 and 3 are the viewport's width and height, so one unit is one pixel and y grows
    // upwards from the bottom.
    BeginOverlay(viewport[2], viewport[3]);
    DrawInfoBar();
    DrawTitle();
    m_buttons.List().Draw();
    DrawFade();
    EndOverlay();
}

void FrameRenderer::DrawInfoBar()
{
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    const int width = viewport[2];
    const int height = viewport[3];

    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    // Both texture units are switched off, or the plain quad would be textured. Unit 0 stays
    // active for the texture calls of the drawing that follows.
    glActiveTexture(GL_TEXTURE1);
    glDisable(GL_TEXTURE_2D);
    glActiveTexture(GL_TEXTURE0);
    glDisable(GL_TEXTURE_2D);

    // The tour's lower buttons end at 10 + 64 = 74, which leaves ten pixels of bar above them.
    int top = 84;
    // In splash mode the bar grows to the full height and becomes an opaque white backdrop; fog
    // would tint it.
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
    if (m_view.showFrameRate && m_parts.atmosphere)
        std::snprintf(text, sizeof text, "%5.2f fps", m_parts.atmosphere->GetFramesPerSecond());
    glColor4d(0.0, 0.0, 0.0, 1.0);
    // Right-aligned ten pixels from the edge: in a view 1280 wide, a text of 60 pixels starts at
    // 1210. With no rate to show, the text is empty.
    DrawBitmapText(width - 10 - BitmapTextWidth(text), 10, text);

    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
}

void FrameRenderer::DrawTitle()
{
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);

    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_FOG);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_LINE_SMOOTH);
    glLineWidth(3.0f);
    // The caption fades in over its first second.
    std::uint32_t shown = m_now() - m_view.captionStartTime;
    // At 250 ms the alpha is 0.25; from 1000 ms on it stays 1.
    glColor4d(0.2, 0.2, 0.2, std::min(1.0, shown / 1000.0));

    // Each character takes its stroke width plus 10 units of spacing, at a
    // fifth of the font's size, rounded down per character.
    int textWidth = 0;
    // A width of 62 gives 72 * 0.2 = 14.4, so one such character counts 14 and two count 28.
    for (const char* c = m_view.caption; *c; ++c)
        textWidth = static_cast<int>(textWidth + (StrokeCharacterWidth(*c) + 10) * 0.2);

    glPushMatrix();
    glTranslated((viewport[2] >> 1) - (textWidth >> 1), 28, 0);
    glScaled(0.2, 0.2, 1.0);
    for (const char* c = m_view.caption; *c; ++c) {
        DrawStrokeCharacter(*c);
        // In font units, so two pixels after the scaling; it must match the 10 in the width sum
        // above or the caption drifts off centre.
        glTranslated(10, 0, 0);
    }
    glPopMatrix();

    glLineWidth(1.0f);
    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
}

void FrameRenderer::DrawFade()
{
    // Returns before BeginOverlay, so no matrices are left pushed.
    if (m_view.fadeAlpha <= 0.0)
        return;
    // A unit square fills the viewport at whatever size, nested inside the pixel projection that
    // DrawOverlay set.
    BeginOverlay(1, 1);

    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4d(0.0, 0.0, 0.0, m_view.fadeAlpha);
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
