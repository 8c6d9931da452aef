#pragma once
// Commands posted to the frame through the window system's event queue, as a
// menu click or an overlay button sends them: the frame handles each once
// the code that posted it has returned.
#include <SDL.h>

// False when the queue refused it.
bool PostFrameCommand(int id);
// The command id of a posted-command event, or 0 for any other event.
int PostedCommandId(const SDL_Event& event);
