/*
 * Compares the menu's state with the one kept from the previous call and writes to the message
 * pane only when they differ.
 */
#include "MenuPromptTracker.h"

#include "CStatusBar.h"
#include "StringTable.h"

void MenuPromptTracker::Update(bool menuOpen, int hoveredCommand, CStatusBar& bar)
{
    // Closed counts as hovering nothing, so a leftover id cannot pass for a change.
    if (!menuOpen)
        hoveredCommand = 0;
    const bool changed = menuOpen != m_menuOpen || hoveredCommand != m_hoveredCommand;
    m_menuOpen = menuOpen;
    m_hoveredCommand = hoveredCommand;
    if (!changed)
        return;
    if (hoveredCommand == 0) {
        bar.ShowIdleMessage();
        return;
    }
    const char* prompt = LoadResourceString(hoveredCommand);
    bar.SetPaneText(CStatusBar::kMessagePane, prompt ? prompt : "");
}
