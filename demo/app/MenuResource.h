#pragma once
// Menu 128, the frame's menu bar: popups in order, each with its items. The
// texts keep their '&' mnemonic markers; the labels, the texts shown, are
// made from them once as the table is built.
#include <string>
#include <vector>

struct MenuItem {
    MenuItem(const char* text, int command);

    const char* text;
    int command;
    std::string label;
};

struct MenuPopup {
    MenuPopup(const char* text, std::vector<MenuItem> items);

    const char* text;
    std::vector<MenuItem> items;
    std::string label;
};

const std::vector<MenuPopup>& MainMenu();

// The text without its mnemonic markers ("&&" stands for a plain '&').
std::string MenuLabel(const char* text);
