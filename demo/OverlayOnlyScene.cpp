/*
 * Draws an overlay with fixed-function OpenGL on an otherwise empty picture. SetUp has to come
 * first, as it starts the text drawing and the frame-rate clock. Render then updates the rate,
 * clears, switches to a projection in pixels for the bar and the title, and puts the matrices back
 * before it counts the frame.
 */
#include "OverlayOnlyScene.h"

#include "FrameLimit.h"
#include "GlutText.h"

#include <Platform/Clock.h>

#include <GL/gl.h>
#include <GL/glu.h>

#include <cstdio>

bool OverlayOnlyScene::SetUp(const SceneSetup& setup)
{
    StartGlutText();
    m_rateStart = Platform::MillisecondTicks();
    return true;
}

void OverlayOnlyScene::OnKeyUp(int virtualKey)
{
    // Only the read-out is switched; counting goes on, so the figure is current when it returns.
    if (virtualKey == 'F')
        m_showFrameRate = !m_showFrameRate;
}

void OverlayOnlyScene::UpdateFrameRate()
{
    ++m_rateFrames;
    std::uint32_t now = Platform::MillisecondTicks();
    // Unsigned subtraction stays right when the tick counter wraps: from 4294967290 to 10 is 16
    // ms.
    std::uint32_t elapsed = now - m_rateStart;
    if (elapsed >= 1000) {
        // Divides by the time really passed: 61 frames in 1016 ms give 60.04. Until the first
        // second is over the rate stays 0.
        m_framesPerSecond = m_rateFrames * 1000.0 / elapsed;
        m_rateFrames = 0;
        m_rateStart = now;
    }
}

void OverlayOnlyScene::Render()
{
    UpdateFrameRate();
    glClearColor(kClearColor[0], kClearColor[1], kClearColor[2], 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // One unit is one pixel and y grows upwards from the bottom edge, so the bar at 0 to 84 lies
    // along the bottom.
    gluOrtho2D(0, viewport[2], 0, viewport[3]);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();

    DrawInfoBar(viewport[2], viewport[3]);
    DrawTitle(viewport[2]);

    // Each matrix mode has its own stack, so each pop needs its mode selected first.
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();

    CountDrawnFrame();
}

void OverlayOnlyScene::DrawInfoBar(int width, int height) const
{
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);

    glColor4d(0.9, 0.9, 1.0, 0.8);
    glBegin(GL_QUADS);
    glVertex2d(0, 0);
    glVertex2d(width, 0);
    glVertex2d(width, 84);
    glVertex2d(0, 84);
    glEnd();

    char text[64] = "";
    if (m_showFrameRate)
        std::snprintf(text, sizeof text, "%5.2f fps", m_framesPerSecond);
    glColor4d(0.0, 0.0, 0.0, 1.0);
    // Right-aligned with a margin of 10: in a view 800 wide, a text of 60 starts at 730.
    DrawBitmapText(width - 10 - BitmapTextWidth(text), 10, text);

    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
}

void OverlayOnlyScene::DrawTitle(int width) const
{
    // DrawInfoBar ends with lighting and depth testing on, so they are switched off again here.
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_FOG);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_LINE_SMOOTH);
    glLineWidth(3.0f);
    glColor4d(0.2, 0.2, 0.2, 1.0);

    // Each character takes its stroke width plus 10 units of spacing, at a
    // fifth of the font's size, rounded down per character.
    int textWidth = 0;
    // A character 104 wide adds (104 + 10) * 0.2 = 22.8, cut to 22; a second one makes 44.8, cut
    // to 44.
    for (const char* c = kCaption; *c; ++c)
        textWidth = static_cast<int>(textWidth + (StrokeCharacterWidth(*c) + 10) * 0.2);

    glPushMatrix();
    glTranslated((width >> 1) - (textWidth >> 1), 28, 0);
    glScaled(0.2, 0.2, 1.0);
    for (const char* c = kCaption; *c; ++c) {
        DrawStrokeCharacter(*c);
        // Lies inside the 0.2 scale, so the gap is 2 pixels, the same spacing the width above
        // counted.
        glTranslated(10, 0, 0);
    }
    glPopMatrix();

    glLineWidth(1.0f);
    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
}
