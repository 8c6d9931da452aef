/*
 * Turns a comma-separated list into flags by looking each name up in a table that pairs it with a
 * member.
 */
#include "DeckChoice.h"

#include <sstream>

namespace {

struct Named {
    const char* name;
    bool DeckChoice::*chosen;
};

constexpr Named kNames[] = {
    {"cumulus", &DeckChoice::cumulus},
    {"cumulonimbus", &DeckChoice::cumulonimbus},
    {"stratus", &DeckChoice::stratus},
    {"stratocumulus", &DeckChoice::stratocumulus},
    {"overcast", &DeckChoice::overcast},
    {"cirrus", &DeckChoice::cirrus},
};

} // namespace

bool DeckChoice::Parse(const std::string& names, DeckChoice& choice, std::string& error)
{
    DeckChoice parsed;
    // The members default to true, so they are cleared before the listed ones are set.
    for (const Named& named : kNames)
        parsed.*named.chosen = false;
    std::istringstream list(names);
    for (std::string name; std::getline(list, name, ',');) {
        // Empty entries are skipped, but names must match exactly: " cirrus" with a blank is
        // unknown.
        if (name.empty())
            continue;
        bool known = false;
        for (const Named& named : kNames)
            if (name == named.name)
                known = parsed.*named.chosen = true;
        if (!known) {
            error = "Unknown cloud deck \"" + name +
                    "\" (the decks are cumulus, cumulonimbus, stratus, stratocumulus, overcast and cirrus).";
            return false;
        }
    }
    // Written only on success, so a bad list leaves the caller's choice as it was.
    choice = parsed;
    return true;
}
