#pragma once
// The status bar's message pane as the parts under the frame reach it: the
// overlay buttons write their hover texts there. The frame's status bar is
// the one pane; it installs itself while the frame exists.
#include <string>

class MessagePane {
public:
    virtual void ShowMessage(const std::string& text) = 0;

protected:
    ~MessagePane() = default;
};

// The frame's status bar while the frame exists, else null.
extern MessagePane* g_statusBar;
