// Overlay buttons: hit tests with exclusive borders, the order presses and
// releases are offered in, the commands releases post, the status texts
// hovering writes, and the drawn picture (orientation, opacity by state, one
// level for a mipmap count of 0).
#include "app/CStatusBar.h"
#include "base/PostedCommand.h"
#include "gl/DemoGL.h"
#include "support/DdsFixture.h"
#include "ui/GLButton.h"

#include <HalvanePlatform/GLContextEGL.h>
#include <TestSupport/MessageCapture.h>
#include <TestSupport/ScratchFolder.h>

#include <gtest/gtest.h>

#include <SDL.h>

#include <vector>

namespace {

// Commands posted since the last call, in order.
std::vector<int> PostedCommands()
{
    std::vector<int> commands;
    SDL_Event event;
    // Drains the whole queue. Events that carry no posted command yield id 0 and are dropped, so a
    // command with id 0 would not show up here.
    while (SDL_PollEvent(&event))
        if (int id = PostedCommandId(event))
            commands.push_back(id);
    return commands;
}

class ButtonInput : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
        // Discards whatever SDL queued while starting, so that a test sees just the commands it
        // caused.
        PostedCommands();
        g_statusBar = &bar;
    }

    void TearDown() override
    {
        // The global points into this fixture, so it is cleared before bar is destroyed.
        g_statusBar = nullptr;
        SDL_Quit();
    }

    // A button without a picture file: its texture is 0 and it works anyway.
    static GLButton* Make(int x, int y, int width, int height, int command, const char* text)
    {
        // Returned as a raw pointer for the caller to place: the border test wraps it in a
        // unique_ptr, while the list tests pass it to GLButtonList::Add and do not delete it.
        GLButton* button = new GLButton("no-such-folder/none.dds");
        button->x = x;
        button->y = y;
        button->width = width;
        button->height = height;
        button->command = command;
        button->hoverText = text;
        return button;
    }

    CStatusBar bar;
};

TEST_F(ButtonInput, BorderPixelsAreOutside)
{
    std::unique_ptr<GLButton> button(Make(10, 10, 64, 64, 7, "seven"));
    EXPECT_EQ(button->GetTexture(), 0u);
    struct Point {
        int x, y;
        bool inside;
    };
    // For x or y at 10 and a size of 64, the inside runs from 11 to 73: both 10 and 74 are borders
    // and miss.
    const Point points[] = {{10, 40, false}, {11, 40, true}, {74, 40, false}, {73, 73, true}, {40, 74, false},
        {40, 10, false}, {40, 11, true}, {0, 0, false}};
    for (const Point& p : points) {
        EXPECT_EQ(button->Press(p.x, p.y), p.inside) << p.x << "," << p.y;
        EXPECT_EQ(button->Release(p.x, p.y), p.inside) << p.x << "," << p.y;
        EXPECT_FALSE(button->pressed);
    }
    // Three of the points are inside, and each posts one command on release. The parentheses
    // matter: this is three sevens, whereas braces would mean a 3 and a 7.
    EXPECT_EQ(PostedCommands(), std::vector<int>(3, 7));
}

TEST_F(ButtonInput, PressesAndReleasesReachOnlyTheFirstButtonHit)
{
    GLButtonList list;
    // The first two buttons overlap from 41 to 73 on both axes, so the point 50, 50 hits both and
    // the order of Add decides. The hidden one is added ahead of them and covers the same point,
    // which shows that invisible buttons are passed over.
    GLButton* first = Make(10, 10, 64, 64, 1, "first");
    GLButton* second = Make(40, 40, 64, 64, 2, "second");
    GLButton* hidden = Make(0, 0, 200, 200, 3, "hidden");
    hidden->visible = false;
    list.Add(hidden);
    list.Add(first);
    list.Add(second);

    EXPECT_TRUE(list.Press(50, 50));
    EXPECT_TRUE(first->pressed);
    EXPECT_FALSE(second->pressed);
    EXPECT_FALSE(hidden->pressed);
    EXPECT_TRUE(list.Release(50, 50));
    EXPECT_FALSE(first->pressed);
    EXPECT_EQ(PostedCommands(), std::vector<int>{1});

    // A press outside every button, then a release inside one: its command.
    EXPECT_FALSE(list.Press(150, 150));
    EXPECT_TRUE(list.Release(90, 90));
    EXPECT_EQ(PostedCommands(), std::vector<int>{2});
    // This point lies inside the hidden button's square, so the refusal again depends on its
    // visibility.
    EXPECT_FALSE(list.Release(150, 150));
    EXPECT_TRUE(PostedCommands().empty());
}

TEST_F(ButtonInput, HoveringShowsTheButtonsTextOrTheModesIdleText)
{
    GLButtonList list;
    GLButton* eye = Make(10, 10, 64, 64, 1, "Enter interactive mode.");
    GLButton* hidden = Make(100, 10, 64, 64, 2, "Hidden text");
    hidden->visible = false;
    list.Add(eye);
    list.Add(hidden);

    list.Hover(40, 40);
    EXPECT_TRUE(eye->hovered);
    EXPECT_EQ(bar.GetPaneText(CStatusBar::kMessagePane), "Enter interactive mode.");
    // The pointer is now over the hidden button. The eye must lose its hovered state, and the pane
    // must return to the idle text instead of showing the hidden button's.
    list.Hover(130, 40);
    EXPECT_FALSE(eye->hovered);
    EXPECT_FALSE(hidden->hovered);
    EXPECT_EQ(bar.GetPaneText(CStatusBar::kMessagePane), GLButtonList::kTourIdleText);
    // Changing the mode does not count as hovering, so the test hovers again over empty space
    // before it reads the new idle text.
    list.interactive = true;
    list.Hover(300, 300);
    EXPECT_EQ(bar.GetPaneText(CStatusBar::kMessagePane), GLButtonList::kInteractiveIdleText);

    list.Clear();
    EXPECT_EQ(list.Count(), 0u);
}

class ButtonPicture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Drawing needs a real context with the compatibility profile, since the tests read the
        // fixed matrix stacks. Where none can be made the tests are skipped, not failed.
        if (!context.Create(Platform::GLContextEGL::Profile::Compatibility) || !context.CreateFramebuffer(64, 64))
            GTEST_SKIP() << context.Error();
    }

    // A 4 x 8 DXT1 picture: its top block red, its bottom block blue.
    std::string TwoColourFile(std::uint32_t mipmapCount)
    {
        // DXT1 stores each 4 x 4 block in 8 bytes, so 4 x 8 pixels take 2 blocks or 16 bytes. They
        // follow the 128 bytes of magic and header: the first block is at 128, the second at 136.
        DdsFixture fixture;
        fixture.width = 4;
        fixture.height = 8;
        fixture.mipmapCount = mipmapCount;
        fixture.linearSize = 16;
        fixture.dataBytes = 16;
        std::string bytes = fixture.Bytes();
        // The second block (bytes 136..143): both end colours blue.
        for (int end = 0; end < 2; ++end) {
            // End colours are RGB565 with the low byte first, so 0x1F and 0 give 0x001F, which is
            // full blue. The loop fills bytes 136 to 139 and leaves the pixel indices after them
            // as the fixture wrote them.
            bytes[136 + 2 * end] = static_cast<char>(0x1F);
            bytes[137 + 2 * end] = 0;
        }
        folder.Write("two.dds", bytes);
        return folder.Path() + "two.dds";
    }

    // Colour at the middle of the upper and lower half of the button.
    void Draw(GLButton& button, std::uint32_t& top, std::uint32_t& bottom)
    {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        button.Draw();
        glFinish();
        // Rows count from the bottom, so three quarters of the height is the upper half. With y 8
        // and height 48 the samples are at rows 44 and 20, far from the seam at 32 where filtering
        // could mix the colours.
        top = context.PixelAt(button.x + button.width / 2, button.y + button.height * 3 / 4);
        bottom = context.PixelAt(button.x + button.width / 2, button.y + button.height / 4);
    }

    Platform::GLContextEGL context;
    TestSupport::ScratchFolder folder;
};

TEST_F(ButtonPicture, FirstRowOnTopAndOpacityByState)
{
    GLButton button(TwoColourFile(1));
    ASSERT_NE(button.GetTexture(), 0u);
    button.x = 16;
    button.y = 8;
    button.width = 32;
    button.height = 48;

    GLint depth = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    struct State {
        bool lit, pressed, hovered;
        std::uint32_t red;
    };
    // Over black: red at 0.6 opacity, 0.8 grey when pressed, full otherwise.
    const State states[] = {
        {false, false, false, 153}, {false, false, true, 255}, {false, true, true, 204}, {true, true, false, 255}};
    // The states show the precedence: pressed wins over hovered (204), and lit wins over pressed
    // (255). Pixels hold red in the highest byte and blue in the second lowest, hence the shifts
    // by 24 and 8.
    for (const State& state : states) {
        button.lit = state.lit;
        button.pressed = state.pressed;
        button.hovered = state.hovered;
        std::uint32_t top = 0, bottom = 0;
        Draw(button, top, bottom);
        EXPECT_NEAR(static_cast<int>(top >> 24), static_cast<int>(state.red), 2) << std::hex << top;
        EXPECT_LT((top >> 8) & 0xFF, 10u);
        EXPECT_LT(bottom >> 24, 10u) << std::hex << bottom;
        EXPECT_GT((bottom >> 8) & 0xFF, state.red - 10) << std::hex << bottom;
    }
    // Outside the button nothing was drawn; the matrices are as they were.
    EXPECT_EQ(context.PixelAt(4, 4) >> 8, 0u);
    GLint after = 0, mode = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &after);
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(after, depth);
    EXPECT_EQ(mode, GL_MODELVIEW);

    // A hidden button draws nothing.
    button.visible = false;
    std::uint32_t top = 0, bottom = 0;
    Draw(button, top, bottom);
    // The shift drops alpha, which the clear set to 1, and leaves the three colours to be compared
    // with black.
    EXPECT_EQ(top >> 8, 0u);
}

TEST_F(ButtonPicture, AMissingOrDamagedPictureIsNamedOnceAndItsButtonDrawnBlank)
{
    TestSupport::MessageCapture messages;
    // The file begins with the right magic, so it is refused for its length and not for its
    // signature.
    folder.Write("damaged.dds", "DDS |");
    struct Case {
        std::string file, reason;
    };
    const Case cases[] = {{folder.Path() + "missing.dds", "cannot be opened"},
        {folder.Path() + "damaged.dds", "is shorter than a DDS header"}};
    for (const Case& c : cases) {
        // Every change of mode makes the buttons again.
        for (int made = 0; made < 3; ++made) {
            GLButton button(c.file);
            EXPECT_EQ(button.GetTexture(), 0u);
            button.x = 16;
            button.y = 8;
            button.width = 32;
            button.height = 48;
            // Hovering gives full opacity; at the idle 0.6 a blank white button over black would
            // reach about 153 and miss the limit of 200 below.
            button.hovered = true;
            std::uint32_t top = 0, bottom = 0;
            Draw(button, top, bottom);
            EXPECT_EQ(top, bottom) << "one plain colour";
            EXPECT_GT(top >> 24, 200u) << std::hex << top;
        }
        EXPECT_TRUE(messages.DebugHas("DDS texture " + c.file + " " + c.reason + "; its button is drawn blank\n"))
            << messages.DebugText();
    }
    // Six buttons were made from two files, yet there are two messages, so what has been reported
    // must be remembered beyond the life of a single button.
    EXPECT_EQ(messages.debug.size(), 2u) << messages.DebugText();
}

TEST_F(ButtonPicture, AMipmapCountOfZeroUploadsOneLevel)
{
    GLButton button(TwoColourFile(0));
    ASSERT_NE(button.GetTexture(), 0u);
    // The queries below read the bound texture, so the button's own has to be bound first.
    glBindTexture(GL_TEXTURE_2D, button.GetTexture());
    GLint width = 0, nextWidth = 0, maxLevel = -1;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH, &nextWidth);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, &maxLevel);
    EXPECT_EQ(width, 4);
    EXPECT_EQ(nextWidth, 0);
    // OpenGL's default maximum level is 1000; with one level uploaded, a mipmapping filter would
    // then treat the texture as incomplete. The start value of -1 keeps a failed query from
    // passing as 0.
    EXPECT_EQ(maxLevel, 0);
}

} // namespace
