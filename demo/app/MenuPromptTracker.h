#pragma once
// The message pane while the menu is in use: an open menu shows the prompt
// of the item under the pointer (nothing for an item without one, the idle
// text while no item is), and closing the menu brings back the idle text.
// Outside the menu the pane keeps whatever was last written to it.
class CStatusBar;

class MenuPromptTracker {
public:
    // hoveredCommand is 0 when no item is under the pointer. Writes to the
    // pane only when something changed, so other writers are not overruled.
    void Update(bool menuOpen, int hoveredCommand, CStatusBar& bar);

private:
    bool m_menuOpen = false;
    int m_hoveredCommand = 0;
};
