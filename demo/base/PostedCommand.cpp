/*
 * Registers one SDL event type on first use, shared by posting and recognising.
 */
#include "PostedCommand.h"

namespace {

Uint32 CommandEventType()
{
    static const Uint32 type = SDL_RegisterEvents(1);
    return type;
}

} // namespace

bool PostFrameCommand(int id)
{
    // SDL_RegisterEvents gives this value when no user event numbers are left, so nothing can be
    // posted.
    if (CommandEventType() == static_cast<Uint32>(-1))
        return false;
    SDL_Event event{};
    event.type = CommandEventType();
    event.user.code = id;
    return SDL_PushEvent(&event) == 1;
}

int PostedCommandId(const SDL_Event& event)
{
    return event.type == CommandEventType() && CommandEventType() != static_cast<Uint32>(-1) ? event.user.code : 0;
}
