/*
 * Builds the menu bar's table in code and derives each shown label from its marked text as the
 * entries are constructed.
 */
#include "MenuResource.h"

#include "base/CommandIds.h"

#include <utility>

MenuItem::MenuItem(const char* text, int command) : text(text), command(command), label(MenuLabel(text)) {}

MenuPopup::MenuPopup(const char* text, std::vector<MenuItem> items)
    : text(text), items(std::move(items)), label(MenuLabel(text))
{
}

const std::vector<MenuPopup>& MainMenu()
{
    // Built on the first call and kept until exit; callers share this one table by reference.
    static const std::vector<MenuPopup> menu = {
        {"&File", {{"E&xit", kIdAppExit}}},
        {"&View", {{"Change &Viewpoint", kIdChangeViewpoint}}},
        {"Environment", {{"Set Wind...", kIdSetWind}, {"Set Time...", kIdSetTime},
                            {"Set Location...", kIdSetLocation}}},
        {"Clouds", {{"Cumulus...", kIdEditCumulus}, {"Stratus...", kIdEditStratus},
                       {"Cirrus...", kIdEditCirrus}}},
        {"&Help", {{"&About Vornis Halvane...", kIdAppAbout}, {"Welkara Web Site...", kIdVisitWebSite}}},
    };
    return menu;
}

std::string MenuLabel(const char* text)
{
    std::string label;
    for (const char* c = text; *c; ++c) {
        if (*c == '&') {
            // "E&xit" gives "Exit" and "A&&B" gives "A&B"; a lone '&' at the end is dropped, as
            // the terminator follows it.
            if (c[1] != '&')
                continue;
            ++c;
        }
        label += *c;
    }
    return label;
}
