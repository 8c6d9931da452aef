/*
 * Draws textured buttons over the scene and passes the mouse to them. The list offers a press or
 * release to its buttons in the order they were added until one takes it, while a hover goes to
 * all of them. Hits are tested against the same rectangle that places the quad, in pixels with y
 * upwards, so window coordinates must be flipped first. Deleting a button deletes its texture too,
 * so the GL context has to be current at that time.
 */
#include "GLButton.h"

#include "base/MessagePane.h"
#include "base/PostedCommand.h"
#include "gl/CompressedTexture.h"
#include "gl/DemoGL.h"

GLButton::GLButton(const std::string& fileName) : texture(LoadDDS(fileName)) {}

GLButton::~GLButton()
{
    if (texture != 0) {
        const GLuint name = texture;
        glDeleteTextures(1, &name);
    }
}

unsigned GLButton::LoadDDS(const std::string& fileName)
{
    // Clamped and linearly filtered, every level the file holds.
    TextureSampling sampling;
    sampling.repeat = false;
    sampling.mipmaps = false;
    return LoadCompressedTexture(fileName, sampling, "its button is drawn blank");
}

bool GLButton::Contains(int px, int py) const
{
    // With x = 10 and width = 5 the columns 11 to 14 hit; a button without a size is never hit.
    return px > x && px < x + width && py > y && py < y + height;
}

bool GLButton::Press(int px, int py)
{
    if (!visible || !Contains(px, py))
        return false;
    pressed = true;
    return true;
}

bool GLButton::Release(int px, int py)
{
    if (!visible)
        return false;
    // Cleared before the hit test, so letting go outside the button still ends its pressed look.
    pressed = false;
    if (!Contains(px, py))
        return false;
    PostFrameCommand(command);
    return true;
}

bool GLButton::Hover(int px, int py)
{
    if (!visible)
        return false;
    hovered = Contains(px, py);
    if (hovered && g_statusBar)
        g_statusBar->ShowMessage(hoverText);
    return hovered;
}

void GLButton::Draw()
{
    if (!visible)
        return;
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    // Pixels of the viewport itself, wherever it lies in the window.
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // One unit is one pixel, counted from the viewport's lower left corner as in Contains.
    glOrtho(0, viewport[2], 0, viewport[3], -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();

    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // The first match wins: lit hides the pressed shade, and pressed (0.8 grey) hides hovered. An
    // idle button is 60 percent opaque.
    if (lit)
        glColor4d(1.0, 1.0, 1.0, 1.0);
    else if (pressed)
        glColor4d(0.8, 0.8, 0.8, 1.0);
    else if (hovered)
        glColor4d(1.0, 1.0, 1.0, 1.0);
    else
        glColor4d(1.0, 1.0, 1.0, 0.6);
    // The picture's first row at the top.
    glBegin(GL_POLYGON);
    glTexCoord2d(0, 1);
    glVertex2d(x, y);
    glTexCoord2d(1, 1);
    glVertex2d(x + width, y);
    glTexCoord2d(1, 0);
    glVertex2d(x + width, y + height);
    glTexCoord2d(0, 0);
    glVertex2d(x, y + height);
    glEnd();

    // These are switched on whatever they were before, while texturing and blending stay enabled
    // for what is drawn next.
    glEnable(GL_LIGHTING);
    glEnable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

void GLButtonList::Add(GLButton* button)
{
    // Null is dropped here, so the loops below can use each pointer unchecked.
    if (button)
        m_buttons.push_back(button);
}

bool GLButtonList::Press(int x, int y)
{
    for (GLButton* button : m_buttons)
        if (button->Press(x, y))
            return true;
    return false;
}

bool GLButtonList::Release(int x, int y)
{
    for (GLButton* button : m_buttons)
        if (button->Release(x, y))
            return true;
    return false;
}

void GLButtonList::Hover(int x, int y)
{
    bool any = false;
    // Hover stands before the ||, so a hit does not short-circuit the calls to later buttons.
    for (GLButton* button : m_buttons)
        any = button->Hover(x, y) || any;
    if (!any && g_statusBar)
        g_statusBar->ShowMessage(interactive ? kInteractiveIdleText : kTourIdleText);
}

void GLButtonList::Draw()
{
    for (GLButton* button : m_buttons)
        button->Draw();
}

void GLButtonList::Clear()
{
    for (GLButton* button : m_buttons)
        delete button;
    m_buttons.clear();
}

void GLButtonList::DeleteAll()
{
    Clear();
    m_buttons.shrink_to_fit();
}
