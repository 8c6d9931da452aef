#pragma once
// Menu 128, the frame's menu bar: popups in order, each with its items. The
// texts keep their '&' mnemonic markers; MenuLabel turns one into the text
// shown.
#include <string>
#include <vector>

struct MenuItem {
    const char* text;
    int command;
};

struct MenuPopup {
    const char* text;
    std::vector<MenuItem> items;
};

const std::vector<MenuPopup>& MainMenu();

// The text without its mnemonic markers ("&&" stands for a plain '&').
std::string MenuLabel(const char* text);
