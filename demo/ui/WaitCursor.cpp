/*
 * Swaps the cursor on construction and back on destruction; a null m_wait means that nothing was
 * swapped.
 */
#include "WaitCursor.h"

WaitCursor::WaitCursor()
{
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return;
    m_wait = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_WAIT);
    if (!m_wait)
        return;
    m_previous = SDL_GetCursor();
    SDL_SetCursor(m_wait);
}

WaitCursor::~WaitCursor()
{
    if (!m_wait)
        return;
    // Restored first, so the cursor being freed is no longer the active one.
    SDL_SetCursor(m_previous);
    SDL_FreeCursor(m_wait);
}
