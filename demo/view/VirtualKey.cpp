/*
 * Turns SDL key codes into virtual-key codes, by offset for letters and digits and by table for
 * the arrows.
 */
#include "VirtualKey.h"

int VirtualKeyFromSdl(SDL_Keycode key)
{
    // SDLK_c lies 2 past SDLK_a, giving 'C'.
    if (key >= SDLK_a && key <= SDLK_z)
        return 'A' + (key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9)
        return '0' + (key - SDLK_0);
    switch (key) {
    case SDLK_LEFT: return kVirtualKeyLeft;
    case SDLK_UP: return kVirtualKeyUp;
    case SDLK_RIGHT: return kVirtualKeyRight;
    case SDLK_DOWN: return kVirtualKeyDown;
    default: return 0;
    }
}
