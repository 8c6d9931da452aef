#include "CommandMap.h"

bool CommandMap::Execute(int id) const
{
    auto handler = m_handlers.find(id);
    if (handler == m_handlers.end())
        return false;
    // A copy: the handler may change the map it came from.
    Handler run = handler->second;
    run();
    return true;
}

bool RouteToMap(const CommandMap& map, int id, CommandAction action)
{
    return action == CommandAction::kQuery ? map.Handles(id) : map.Execute(id);
}
