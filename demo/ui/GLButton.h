#pragma once
// A clickable picture over the 3-D scene: a rectangle in viewport pixels (y
// upwards from the bottom) textured from a DXT1, DXT3 or DXT5 DDS file. A
// mouse release inside it posts its command to the frame, as a menu click
// does; hovering shows its text in the status bar. A hidden button is
// neither drawn nor hit.
#include <string>
#include <vector>

class GLButton {
public:
    // A visible button with the file's picture (texture 0, an untextured
    // quad, when the file cannot be used); the creator places it and gives
    // it its command and text afterwards. Needs compressed textures, which
    // the scene checks before it makes any button.
    explicit GLButton(const std::string& fileName);
    GLButton(const GLButton&) = delete;
    GLButton& operator=(const GLButton&) = delete;
    virtual ~GLButton();

    // Strictly inside: the border pixels are outside.
    bool Contains(int px, int py) const;
    // A press inside a visible button marks it pressed.
    bool Press(int px, int py);
    // A release inside a visible button posts its command (pressed or not).
    bool Release(int px, int py);
    // Updates the hovered state; inside, the status bar shows the text.
    bool Hover(int px, int py);
    // Draws over the current viewport (a 2-D projection of its own, both
    // matrices restored, the modelview current afterwards).
    void Draw();

    unsigned GetTexture() const { return texture; }

    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int command = 0;
    std::string hoverText;
    bool pressed = false;
    bool hovered = false;
    bool visible = true;
    bool lit = false; // drawn fully opaque whatever the pointer does

private:
    static unsigned LoadDDS(const std::string& fileName);

    unsigned texture = 0;
};

// The scene's buttons, in drawing order (later ones on top) and in the order
// presses and releases are offered.
class GLButtonList {
public:
    static constexpr const char* kTourIdleText = "Click the eye icon to enter interactive mode.";
    static constexpr const char* kInteractiveIdleText = "Left-click mouse to look around, use arrow keys to move.";

    GLButtonList() = default;
    GLButtonList(const GLButtonList&) = delete;
    GLButtonList& operator=(const GLButtonList&) = delete;
    ~GLButtonList() { DeleteAll(); }

    // Takes ownership.
    void Add(GLButton* button);
    // The first button that takes the press; false when none did.
    bool Press(int x, int y);
    // The first button hit posts its command; the ones after it are not asked.
    bool Release(int x, int y);
    // Every button updates its hovered state; over none, the status bar shows
    // the idle text of the mode.
    void Hover(int x, int y);
    void Draw();
    // Deletes every button.
    void Clear();
    // The same, and the list's storage goes too.
    void DeleteAll();

    std::size_t Count() const { return m_buttons.size(); }
    GLButton* At(std::size_t index) const { return m_buttons[index]; }

    bool interactive = false;

private:
    std::vector<GLButton*> m_buttons;
};
