#pragma once
// A command target's handlers by command id. A command without a handler is
// one the target does not know; the menu greys an item that no target on the
// route handles.
#include <functional>
#include <map>

class CommandMap {
public:
    using Handler = std::function<void()>;

    void Add(int id, Handler handler) { m_handlers[id] = std::move(handler); }
    bool Handles(int id) const { return m_handlers.count(id) != 0; }
    // False when there is no handler for the id.
    bool Execute(int id) const;

private:
    std::map<int, Handler> m_handlers;
};

// What a command target is asked about a command: whether it would handle it
// (to enable a menu item), or to handle it.
enum class CommandAction { kQuery, kExecute };

// Offers a command to a target's map; true when the target handles it.
bool RouteToMap(const CommandMap& map, int id, CommandAction action);
