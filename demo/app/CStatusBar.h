#pragma once
// The frame's status bar: the message pane, then the Caps Lock, Num Lock and
// Scroll Lock indicators, each lit while its lock is on.
#include "base/MessagePane.h"

#include <SDL_keycode.h>

#include <string>

class CStatusBar : public MessagePane {
public:
    static constexpr int kMessagePane = 0;
    static constexpr int kPaneCount = 4;

    // Starts with the idle text.
    CStatusBar();

    // Only the message pane takes texts; the indicators keep theirs.
    void SetPaneText(int pane, const std::string& text);
    const std::string& GetPaneText(int pane) const;
    // The idle text ("Ready") in the message pane.
    void ShowIdleMessage();
    void ShowMessage(const std::string& text) override { SetPaneText(kMessagePane, text); }

    void UpdateIndicators(SDL_Keymod modifiers);
    bool IsIndicatorLit(int pane) const;

    // Draws the bar across the window's bottom (ImGui, inside a frame).
    void Draw(float windowWidth, float windowHeight) const;

private:
    std::string m_texts[kPaneCount];
    bool m_lit[kPaneCount] = {};
};
