#pragma once
// The wait cursor while the object lives, then the cursor from before. Does
// nothing where there is no window system (headless runs).
#include <SDL.h>

class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    SDL_Cursor* m_previous = nullptr;
    SDL_Cursor* m_wait = nullptr;
};
