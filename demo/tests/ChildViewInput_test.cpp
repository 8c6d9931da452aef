// The view's keys, mouse, arrow-key motion and focus, driving a recording
// scene on a real OpenGL context with a clock the tests set.
#include "view/CChildView.h"
#include "view/VirtualKey.h"
#include "support/RecordingScene.h"

#include <HalvanePlatform/GLContextEGL.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Matrix = RecordingScene::Matrix;

// Modelviews a frame may leave behind (column-major; the translation is the
// camera's and plays no part in the motion).
// Looking along world +x: right is +z, backward is -x.
const Matrix kLookingEast = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 7, -3, 11, 1};
// Looking along world -z: right is +x, backward is +z.
const Matrix kLookingNorth = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -5, 2, 9, 1};
// Looking straight down: right is +x, backward is +y.
const Matrix kLookingDown = {1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1};

struct Position {
    double x, y, z;
};

class ChildViewInput : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!context.Create(Platform::GLContextEGL::Profile::Compatibility) || !context.CreateFramebuffer(64, 64))
            GTEST_SKIP() << context.Error();
        // A view under the menu bar and above the status bar of a 441-row window.
        rect.x = 0;
        rect.y = 22;
        rect.width = 640;
        rect.height = 400;
        view.OnSize(rect);
        view.SetMotionClock([this] { return now; });
        auto owned = std::make_unique<RecordingScene>();
        scene = owned.get();
        SceneSetup setup;
        setup.width = rect.width;
        setup.height = rect.height;
        ASSERT_TRUE(view.StartScene(std::move(owned), setup));
        scene->calls.clear();
        scene->modelview = kLookingEast;
        CameraPose pose;
        pose.x = 10.0;
        pose.y = 20.0;
        pose.z = 30.0;
        scene->SetCamera(pose);
    }

    void PaintAt(std::uint32_t time)
    {
        now = time;
        view.OnPaint();
    }

    // How far the camera is from where it started.
    Position Moved() const
    {
        const CameraPose& pose = scene->Camera();
        return {pose.x - 10.0, pose.y - 20.0, pose.z - 30.0};
    }

    void ExpectMoved(double x, double y, double z) const
    {
        const Position moved = Moved();
        EXPECT_NEAR(moved.x, x, 1e-6);
        EXPECT_NEAR(moved.y, y, 1e-6);
        EXPECT_NEAR(moved.z, z, 1e-6);
    }

    Platform::GLContextEGL context;
    ViewRect rect;
    std::uint32_t now = 100000;
    CChildView view;
    RecordingScene* scene = nullptr;
};

// Frame timings over two seconds of holding the up arrow.
struct FrameTiming {
    const char* name;
    std::uint32_t start;
    std::vector<std::uint32_t> intervals; // adding up to 2000 ms
};
void PrintTo(const FrameTiming& param, std::ostream* out) { *out << param.name; }

class ChildViewFrameRate : public ChildViewInput, public ::testing::WithParamInterface<FrameTiming> {};

TEST_P(ChildViewFrameRate, UpArrowHeldForTwoSecondsMovesTwoThousandUnitsForward)
{
    const FrameTiming& timing = GetParam();
    // Held before the very first frame: that step has nothing to time.
    view.OnKeyDown(SDLK_UP);
    PaintAt(timing.start);
    ExpectMoved(0, 0, 0);
    std::uint32_t time = timing.start;
    for (std::uint32_t interval : timing.intervals)
        PaintAt(time += interval);
    ExpectMoved(2000, 0, 0);
    EXPECT_EQ(scene->renders, static_cast<int>(timing.intervals.size()) + 1);

    // Released, it moves no more.
    view.OnKeyUp(SDLK_UP);
    PaintAt(time + 1000);
    ExpectMoved(2000, 0, 0);
}

INSTANTIATE_TEST_SUITE_P(Timings, ChildViewFrameRate,
    ::testing::Values(FrameTiming{"ThreeFrames", 100000, {700, 700, 600}},
        FrameTiming{"TwoHundredFrames", 100000, std::vector<std::uint32_t>(200, 10)},
        FrameTiming{"UnevenFrames", 100000, {1, 999, 500, 300, 200}},
        // The tick counter wraps at 2^32 ms mid-way.
        FrameTiming{"AcrossTheTickWrap", 0xFFFFFFFFu - 900u, {400, 400, 400, 400, 400}}),
    [](const ::testing::TestParamInfo<FrameTiming>& info) { return std::string(info.param.name); });

struct ArrowCase {
    const char* name;
    SDL_Keycode key;
    Position perSecond; // looking east
};
void PrintTo(const ArrowCase& param, std::ostream* out) { *out << param.name; }

class ChildViewArrow : public ChildViewInput, public ::testing::WithParamInterface<ArrowCase> {};

TEST_P(ChildViewArrow, MovesAlongTheAxisOfTheArrowUntilReleased)
{
    const ArrowCase& arrow = GetParam();
    PaintAt(1000);
    view.OnKeyDown(arrow.key);
    PaintAt(2000);
    ExpectMoved(arrow.perSecond.x, arrow.perSecond.y, arrow.perSecond.z);
    view.OnKeyUp(arrow.key);
    PaintAt(3000);
    ExpectMoved(arrow.perSecond.x, arrow.perSecond.y, arrow.perSecond.z);
}

INSTANTIATE_TEST_SUITE_P(Arrows, ChildViewArrow,
    ::testing::Values(ArrowCase{"Up", SDLK_UP, {1000, 0, 0}}, ArrowCase{"Down", SDLK_DOWN, {-1000, 0, 0}},
        ArrowCase{"Right", SDLK_RIGHT, {0, 0, 1000}}, ArrowCase{"Left", SDLK_LEFT, {0, 0, -1000}}),
    [](const ::testing::TestParamInfo<ArrowCase>& info) { return std::string(info.param.name); });

TEST_F(ChildViewInput, ArrowsHeldTogetherAddUp)
{
    struct Case {
        std::vector<SDL_Keycode> keys;
        Position perSecond;
    };
    const Case cases[] = {
        {{SDLK_UP, SDLK_RIGHT}, {1000, 0, 1000}},
        {{SDLK_DOWN, SDLK_LEFT}, {-1000, 0, -1000}},
        {{SDLK_UP, SDLK_DOWN}, {0, 0, 0}},
        {{SDLK_UP, SDLK_DOWN, SDLK_LEFT, SDLK_RIGHT}, {0, 0, 0}},
    };
    std::uint32_t time = 1000;
    PaintAt(time);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys.size());
        const Position before = Moved();
        for (SDL_Keycode key : c.keys)
            view.OnKeyDown(key);
        PaintAt(time += 1000);
        ExpectMoved(before.x + c.perSecond.x, before.y + c.perSecond.y, before.z + c.perSecond.z);
        for (SDL_Keycode key : c.keys)
            view.OnKeyUp(key);
    }
}

TEST_F(ChildViewInput, MotionUsesTheAxesThePreviousFrameLeft)
{
    PaintAt(1000); // leaves "looking east"
    scene->modelview = kLookingNorth;
    view.OnKeyDown(SDLK_UP);
    PaintAt(2000); // steps east, then leaves "looking north"
    ExpectMoved(1000, 0, 0);
    PaintAt(3000);
    ExpectMoved(1000, 0, -1000);
}

TEST_F(ChildViewInput, ClampKeepsTheInteractiveCameraAboveTheFloorUntilCTurnsItOff)
{
    struct Case {
        bool interactive;
        int cReleases;
        bool clamped;
    };
    const Case cases[] = {{true, 0, true}, {true, 1, false}, {true, 2, true}, {false, 0, false}, {false, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "interactive " << c.interactive << ", C released " << c.cReleases);
        CChildView clampView;
        clampView.OnSize(rect);
        std::uint32_t time = 1000;
        clampView.SetMotionClock([&time] { return time; });
        auto owned = std::make_unique<RecordingScene>();
        RecordingScene& clampScene = *owned;
        ASSERT_TRUE(clampView.StartScene(std::move(owned), SceneSetup{}));
        clampScene.interactive = c.interactive;
        clampScene.modelview = kLookingDown;
        CameraPose pose;
        pose.y = 100.0;
        clampScene.SetCamera(pose);
        for (int i = 0; i < c.cReleases; ++i)
            clampView.OnKeyUp(SDLK_c);

        clampView.OnPaint();
        clampView.OnKeyDown(SDLK_DOWN); // backward is up: above the floor the clamp changes nothing
        time += 100;
        clampView.OnPaint();
        EXPECT_NEAR(clampScene.Camera().y, 200.0, 1e-6);
        clampView.OnKeyUp(SDLK_DOWN);
        clampView.OnKeyDown(SDLK_UP); // 1000 units down through the floor at 0
        time += 1000;
        clampView.OnPaint();
        EXPECT_NEAR(clampScene.Camera().y, c.clamped ? 0.0 : -800.0, 1e-6);
        EXPECT_EQ(clampScene.clamps > 0, c.clamped);
    }
}

TEST_F(ChildViewInput, TheClampLeavesACameraThatDoesNotMoveWhereTheScenePutIt)
{
    // Interactive mode starts 196 m under the cumulus deck's base, lower than
    // the clamp's 1500 m over the hills: it must not climb into the deck.
    scene->interactive = true;
    scene->modelview = kLookingDown;
    CameraPose pose;
    pose.y = -50.0;
    scene->SetCamera(pose);
    PaintAt(1000);
    PaintAt(2000);
    EXPECT_NEAR(scene->Camera().y, -50.0, 1e-6);
    EXPECT_EQ(scene->clamps, 0);
    // Flying on, it is kept over the floor again.
    view.OnKeyDown(SDLK_RIGHT);
    PaintAt(2100);
    EXPECT_NEAR(scene->Camera().y, 0.0, 1e-6);
    EXPECT_GT(scene->clamps, 0);
}

struct KeyUpCase {
    const char* name;
    SDL_Keycode key;
    std::vector<SceneCall> calls;
};
void PrintTo(const KeyUpCase& param, std::ostream* out) { *out << param.name; }

class ChildViewKeyUp : public ChildViewInput, public ::testing::WithParamInterface<KeyUpCase> {};

TEST_P(ChildViewKeyUp, ViewActsFirstThenTheSceneHearsTheKey)
{
    view.OnKeyDown(GetParam().key);
    EXPECT_TRUE(scene->calls.empty()) << "key presses are the view's alone";
    view.OnKeyUp(GetParam().key);
    EXPECT_EQ(scene->calls, GetParam().calls);
}

INSTANTIATE_TEST_SUITE_P(Keys, ChildViewKeyUp,
    ::testing::Values(KeyUpCase{"T", SDLK_t, {{"AdjustTurbidity", 0.05}, {"OnKeyUp", 'T'}}},
        KeyUpCase{"Y", SDLK_y, {{"AdjustTurbidity", -0.05}, {"OnKeyUp", 'Y'}}},
        KeyUpCase{"G", SDLK_g, {{"AdjustGamma", 0.05}, {"OnKeyUp", 'G'}}},
        KeyUpCase{"H", SDLK_h, {{"AdjustGamma", -0.05}, {"OnKeyUp", 'H'}}},
        KeyUpCase{"C", SDLK_c, {{"OnKeyUp", 'C'}}},
        KeyUpCase{"F", SDLK_f, {{"OnKeyUp", 'F'}}},
        KeyUpCase{"A", SDLK_a, {{"OnKeyUp", 'A'}}},
        KeyUpCase{"Digit", SDLK_3, {{"OnKeyUp", '3'}}},
        KeyUpCase{"UpArrow", SDLK_UP, {{"OnKeyUp", kVirtualKeyUp}}},
        KeyUpCase{"LeftArrow", SDLK_LEFT, {{"OnKeyUp", kVirtualKeyLeft}}}),
    [](const ::testing::TestParamInfo<KeyUpCase>& info) { return std::string(info.param.name); });

TEST_F(ChildViewInput, LeftDragTurnsFromTheYawAndPitchAtThePress)
{
    CameraPose pose = scene->Camera();
    pose.yaw = 45.0;
    pose.pitch = -10.0;
    scene->SetCamera(pose);

    // The buttons get y upwards from the bottom of the view, which is 400
    // rows high (the window's bars are not the view's).
    view.OnLButtonDown(100, 30);
    EXPECT_EQ(scene->calls, (std::vector<SceneCall>{{"OnMouseDown", 100, 370}}));
    EXPECT_TRUE(view.IsDragging());

    view.OnMouseMove(130, 20);
    EXPECT_EQ(scene->calls.back(), (SceneCall{"OnMouseMove", 130, 380}));
    EXPECT_DOUBLE_EQ(scene->Camera().yaw, 75.0);
    EXPECT_DOUBLE_EQ(scene->Camera().pitch, -20.0); // window y: upwards is negative
    // Each move measures from the press, not from the last move.
    view.OnMouseMove(90, 50);
    EXPECT_DOUBLE_EQ(scene->Camera().yaw, 35.0);
    EXPECT_DOUBLE_EQ(scene->Camera().pitch, 10.0);

    view.OnLButtonUp(90, 50);
    EXPECT_EQ(scene->calls.back(), (SceneCall{"OnMouseUp", 90, 350}));
    EXPECT_FALSE(view.IsDragging());
    // After the release moves only hover.
    view.OnMouseMove(300, 200);
    EXPECT_EQ(scene->calls.back(), (SceneCall{"OnMouseMove", 300, 200}));
    EXPECT_DOUBLE_EQ(scene->Camera().yaw, 35.0);
    EXPECT_DOUBLE_EQ(scene->Camera().pitch, 10.0);
    // The camera's position is the drag's to leave alone.
    ExpectMoved(0, 0, 0);
}

TEST_F(ChildViewInput, MovesWithoutAPressOnlyHover)
{
    view.OnMouseMove(10, 10);
    view.OnMouseMove(200, 300);
    EXPECT_EQ(scene->calls, (std::vector<SceneCall>{{"OnMouseMove", 10, 390}, {"OnMouseMove", 200, 100}}));
    EXPECT_DOUBLE_EQ(scene->Camera().yaw, 0.0);
    EXPECT_DOUBLE_EQ(scene->Camera().pitch, 0.0);
}

TEST_F(ChildViewInput, ButtonsMeasureYInTheViewsCurrentHeight)
{
    rect.height = 250;
    view.OnSize(rect);
    view.OnLButtonDown(5, 0);
    view.OnLButtonUp(5, 249);
    EXPECT_EQ(scene->CallsNamed("OnMouseDown"), (std::vector<SceneCall>{{"OnMouseDown", 5, 250}}));
    EXPECT_EQ(scene->CallsNamed("OnMouseUp"), (std::vector<SceneCall>{{"OnMouseUp", 5, 1}}));
    // A zero-height size keeps the last height.
    rect.height = 0;
    view.OnSize(rect);
    view.OnLButtonDown(5, 50);
    EXPECT_EQ(scene->CallsNamed("OnMouseDown").back(), (SceneCall{"OnMouseDown", 5, 200}));
}

struct FocusCase {
    const char* name;
    std::function<void(CChildView&)> lose;
    std::function<void(CChildView&)> regain;
};
void PrintTo(const FocusCase& param, std::ostream* out) { *out << param.name; }

class ChildViewFocus : public ChildViewInput, public ::testing::WithParamInterface<FocusCase> {};

TEST_P(ChildViewFocus, LosingItStopsTheLoopAndLetsGoOfTheArrows)
{
    PaintAt(1000);
    EXPECT_TRUE(view.NeedsPaint()) << "running: the next frame is asked for at once";
    view.OnKeyDown(SDLK_UP);
    view.OnKeyDown(SDLK_DOWN);
    view.OnKeyDown(SDLK_LEFT);
    view.OnKeyDown(SDLK_RIGHT);
    view.OnKeyUp(SDLK_DOWN);
    PaintAt(1500);
    ExpectMoved(500, 0, 0);

    GetParam().lose(view);
    // An uncovered window still gets its picture, but the loop stops there.
    view.Invalidate();
    PaintAt(2500);
    ExpectMoved(500, 0, 0);
    EXPECT_FALSE(view.NeedsPaint());
    EXPECT_TRUE(scene->CallsNamed("ForceRelight").empty());

    scene->calls.clear();
    GetParam().regain(view);
    EXPECT_EQ(scene->calls, (std::vector<SceneCall>{{"ForceRelight"}}));
    EXPECT_TRUE(view.NeedsPaint());
    // Nothing is held any more.
    PaintAt(60000);
    PaintAt(61000);
    ExpectMoved(500, 0, 0);
}

TEST_P(ChildViewFocus, ComingBackWithAnArrowHeldDoesNotJump)
{
    PaintAt(1000);
    view.OnKeyDown(SDLK_UP);
    PaintAt(1500);
    ExpectMoved(500, 0, 0);

    GetParam().lose(view);
    view.Invalidate();
    PaintAt(2000);
    // A minute later the user comes back still holding the arrow, which the
    // window hears pressed again.
    now = 62000;
    GetParam().regain(view);
    view.OnKeyDown(SDLK_UP);
    PaintAt(62000);
    PaintAt(62016);
    ExpectMoved(516, 0, 0);
    PaintAt(62500);
    ExpectMoved(1000, 0, 0);
}

INSTANTIATE_TEST_SUITE_P(LossAndReturn, ChildViewFocus,
    ::testing::Values(FocusCase{"Focus", [](CChildView& v) { v.OnKillFocus(); }, [](CChildView& v) { v.OnSetFocus(); }},
        FocusCase{"Activation", [](CChildView& v) { v.OnActivate(false); }, [](CChildView& v) { v.OnActivate(true); }}),
    [](const ::testing::TestParamInfo<FocusCase>& info) { return std::string(info.param.name); });

} // namespace
