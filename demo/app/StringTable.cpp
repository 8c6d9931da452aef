/*
 * Maps numeric ids to fixed interface texts through a small table searched from the top.
 */
#include "StringTable.h"

#include "base/CommandIds.h"

namespace {

struct Entry {
    int id;
    const char* text;
};

// Keep ids unique: the first match wins, so a later duplicate would never be returned.
const Entry kStrings[] = {
    {128, "Vornis Halvane"},
    {57344, "Vornis Halvane"},
    {kIdsIdleMessage, "Ready"},
    {kIdSetWind, "Set wind speed and direction"},
    {kIdChangeViewpoint, "Switch to another viewpoint"},
    {32774, "Hold down to turn left"},
    {32775, "Hold down to turn right"},
    {32776, "Hold down to look up"},
    {32777, "Hold down to look down"},
    {kIdIndicatorCaps, "CAP"},
    {kIdIndicatorNum, "NUM"},
    {kIdIndicatorScroll, "SCRL"},
};

} // namespace

const char* LoadResourceString(int id)
{
    for (const Entry& entry : kStrings)
        if (entry.id == id)
            return entry.text;
    // Some menu commands, such as kIdAppExit, have no entry, so callers must expect null.
    return nullptr;
}
