#include "ControlMap.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <cstdio>

namespace {

std::vector<ControlPlace> g_places;
std::string g_box;

} // namespace

namespace ControlMap {

void BeginPicture()
{
    g_places.clear();
    g_box.clear();
}

void SetBox(const char* caption)
{
    g_box = caption;
}

void RecordLastItem(int id)
{
    // A box that has just opened is laid out once unseen, at a place it
    // leaves when it takes its size; its controls are listed once shown.
    if (ImGui::GetCurrentWindowRead()->Hidden)
        return;
    const ImVec2 min = ImGui::GetItemRectMin();
    const ImVec2 max = ImGui::GetItemRectMax();
    g_places.push_back({g_box, id, min.x, min.y, max.x - min.x, max.y - min.y});
}

const std::vector<ControlPlace>& Places()
{
    return g_places;
}

std::string Text()
{
    std::string text;
    char line[96];
    for (const ControlPlace& place : g_places) {
        std::snprintf(line, sizeof line, "\t%d\t%.0f\t%.0f\t%.0f\t%.0f\n", place.id, place.x, place.y, place.width,
            place.height);
        text += place.box + line;
    }
    return text;
}

} // namespace ControlMap
