/*
 * Puts freeglut's font calls behind one flag, g_started, which is set once glutInit has returned.
 * Until then widths are 0 and drawing does nothing, so callers need no check of their own.
 */
#include "GlutText.h"

#include <GL/freeglut.h>
#include <SDL.h>

#include <cstdlib>
#include <cstring>

namespace {
bool g_started = false;
}

bool StartGlutText()
{
    if (g_started)
        return true;
    // SDL on the x11 driver has already reached the display glut would open.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* display = std::getenv("DISPLAY");
    // A refusal leaves g_started false, so a later call tests the driver and display again.
    if (!driver || std::strcmp(driver, "x11") != 0 || !display || display[0] == '\0')
        return false;
    int argc = 1;
    char name[] = "Something";
    char* argv[] = {name, nullptr};
    glutInit(&argc, argv);
    g_started = true;
    return true;
}

bool GlutTextAvailable()
{
    return g_started;
}

int BitmapTextWidth(const char* text)
{
    if (!g_started)
        return 0;
    return glutBitmapLength(GLUT_BITMAP_HELVETICA_12, reinterpret_cast<const unsigned char*>(text));
}

void DrawBitmapText(double x, double y, const char* text)
{
    if (!g_started)
        return;
    glRasterPos2d(x, y);
    // Each glutBitmapCharacter call advances the raster position, which sets the characters side
    // by side. The cast keeps codes above 127 from turning negative.
    for (; *text; ++text)
        glutBitmapCharacter(GLUT_BITMAP_HELVETICA_12, static_cast<unsigned char>(*text));
}

int StrokeCharacterWidth(char c)
{
    return g_started ? glutStrokeWidth(GLUT_STROKE_ROMAN, static_cast<unsigned char>(c)) : 0;
}

void DrawStrokeCharacter(char c)
{
    if (g_started)
        glutStrokeCharacter(GLUT_STROKE_ROMAN, static_cast<unsigned char>(c));
}
