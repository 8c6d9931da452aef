#pragma once
// Which input the OpenGL view gets. The menu bar, the status bar, an open
// menu and a modal box keep theirs for the window's own controls; the view
// keeps a left-button drag it started wherever the pointer goes, and hears a
// key released while a menu is open so no arrow stays held. A modal box
// takes every key (opening it has already let go of the arrows).
struct InputRoute {
    bool menuOpen = false;
    bool modalOpen = false;
    bool viewDragging = false;

    bool ViewTakesPointer(int windowHeight, int windowY) const;
    bool ViewTakesKeyDown() const { return !menuOpen && !modalOpen; }
    bool ViewTakesKeyUp() const { return !modalOpen; }
};
