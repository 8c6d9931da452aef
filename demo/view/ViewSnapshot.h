#pragma once
// The view's last picture, kept while the view is paused under a modal box so
// the frame can draw the box over it: after the swap the back buffer holds
// nothing of it, and the front buffer cannot be read back everywhere.
#include "FrameLayout.h"

class ViewSnapshot {
public:
    ViewSnapshot() = default;
    ViewSnapshot(const ViewSnapshot&) = delete;
    ViewSnapshot& operator=(const ViewSnapshot&) = delete;
    ~ViewSnapshot();

    // Copies the rectangle from the back buffer (a copy inside the GPU).
    void Take(const ViewRect& rect);
    // Draws it over the view's place (ImGui, inside a frame), the window
    // being that high.
    void Draw(float windowHeight) const;
    // Frees the copy; the context must be current.
    void Release();

private:
    unsigned m_texture = 0;
    ViewRect m_rect;
    int m_textureWidth = 0;
    int m_textureHeight = 0;
};
