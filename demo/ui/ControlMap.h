#pragma once
// Where the controls of the open modal box were drawn in the last picture, by
// box caption and control id, in window pixels (x from the left, y down from
// the top). The frame writes it out for the HALVANE_CONTROL_MAP hook, so
// whole-program tests can find what to click.
#include <string>
#include <vector>

struct ControlPlace {
    std::string box;
    int id = 0;
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
};

namespace ControlMap {

// Forgets the last picture's places.
void BeginPicture();
// The box the controls recorded from now on belong to.
void SetBox(const char* caption);
// The last item ImGui drew gets this id.
void RecordLastItem(int id);
const std::vector<ControlPlace>& Places();
// One line per control: box, id, x, y, width, height, tab-separated.
std::string Text();

} // namespace ControlMap
