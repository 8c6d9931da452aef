/*
 * Settles who gets the pointer by precedence: a running drag, then an open menu or box, then
 * position.
 */
#include "InputRoute.h"

#include "FrameLayout.h"

bool InputRoute::ViewTakesPointer(int windowHeight, int windowY) const
{
    if (viewDragging)
        return true;
    if (menuOpen || modalOpen)
        return false;
    return FrameLayout::InView(windowHeight, windowY);
}
