// The dialogs' controls as drawn with Dear ImGui, driven by a simulated
// mouse: a slider's value reaches the dialog only when the mouse lets go, a
// disabled slider cannot be moved, and radios, check boxes and OK act on a
// click. Each control is found through the control map, which lists a
// control only where the box shows it.
#include "ui/CAboutDlg.h"
#include "ui/CCumulusDialog.h"
#include "ui/ControlMap.h"
#include "ui/WindDialog.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <vector>

namespace {

class DialogWidgets : public ::testing::Test {
protected:
    void SetUp() override
    {
        context_ = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(800.0f, 600.0f);
        io.DeltaTime = 1.0f / 30.0f;
        unsigned char* pixels = nullptr;
        int width = 0, height = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    }

    void TearDown() override { ImGui::DestroyContext(context_); }

    // One picture of the dialog with the mouse at (x, y), the left button
    // held or not.
    void Frame(CDialog& dialog, float x, float y, bool down)
    {
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = ImVec2(x, y);
        io.MouseDown[0] = down;
        ImGui::NewFrame();
        ControlMap::BeginPicture();
        ControlMap::SetBox(dialog.Caption());
        // Centred, as the frame places its boxes.
        ImGui::SetNextWindowPos(ImVec2(400.0f, 300.0f), ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
        ImGui::Begin(dialog.Caption(), nullptr, ImGuiWindowFlags_AlwaysAutoResize);
        dialog.DrawContents();
        ImGui::End();
        ImGui::Render();
    }

    // Opens the box and draws it until it shows: a box that sizes itself to
    // its contents is measured unseen in its first picture.
    void Show(CDialog& dialog)
    {
        dialog.Open();
        Frame(dialog, 0, 0, false);
        Frame(dialog, 0, 0, false);
    }

    ControlPlace Place(int id) const
    {
        for (const ControlPlace& place : ControlMap::Places())
            if (place.id == id)
                return place;
        ADD_FAILURE() << "control " << id << " was not drawn";
        return {};
    }

    // Presses the mouse at a fraction of the control's width, moves it to
    // another, and lets go; the check runs while it is still held.
    template <typename WhileHeld>
    void Drag(CDialog& dialog, int id, float from, float to, WhileHeld whileHeld)
    {
        const ControlPlace place = Place(id);
        const float y = place.y + place.height * 0.5f;
        auto at = [&](float fraction) { return place.x + place.width * fraction; };
        Frame(dialog, at(from), y, false);
        Frame(dialog, at(from), y, true);
        for (int step = 1; step <= 4; ++step)
            Frame(dialog, at(from + (to - from) * step / 4.0f), y, true);
        whileHeld();
        Frame(dialog, at(to), y, false);
        Frame(dialog, at(to), y, false);
    }

    void Click(CDialog& dialog, int id)
    {
        Drag(dialog, id, 0.5f, 0.5f, [] {});
    }

private:
    ImGuiContext* context_ = nullptr;
};

TEST_F(DialogWidgets, SliderValueArrivesOnlyWhenTheMouseLetsGo)
{
    WindDialog dialog;
    dialog.heading = 90;
    dialog.speed = 10;
    Show(dialog);
    Drag(dialog, WindDialog::kSpeedSlider, 0.1f, 0.8f, [&] {
        EXPECT_GT(dialog.speedSlider.GetPos(), 60);
        EXPECT_DOUBLE_EQ(dialog.speed, 10.0);
        EXPECT_EQ(dialog.speedBox, "10");
    });
    EXPECT_NEAR(dialog.speed, 80.0, 3.0);
    EXPECT_DOUBLE_EQ(dialog.speed, dialog.speedSlider.GetPos());
    EXPECT_EQ(dialog.speedBox, FormatWhole(dialog.speed));
    EXPECT_DOUBLE_EQ(dialog.heading, 90.0);

    Click(dialog, CDialog::kIdOk);
    EXPECT_FALSE(dialog.IsOpen());
    EXPECT_EQ(dialog.Result(), CDialog::kIdOk);
}

TEST_F(DialogWidgets, AValueBoxShowsItsSlidersValueAndTakesNoFocusOrTyping)
{
    WindDialog dialog;
    dialog.speed = 12;
    Show(dialog);
    Click(dialog, WindDialog::kSpeedBox);
    EXPECT_FALSE(ImGui::IsAnyItemActive()) << "a click gave the box a caret";
    ImGui::GetIO().AddInputCharactersUTF8("55");
    Frame(dialog, 0, 0, false);
    EXPECT_EQ(dialog.speedBox, "12");
    EXPECT_DOUBLE_EQ(dialog.speed, 12.0);
}

TEST_F(DialogWidgets, RadiosCheckBoxesAndTheDisabledSliderOfTheCumulusDialog)
{
    CCumulusDialog dialog;
    dialog.type = 4;
    dialog.baseAltitude = 1500;
    dialog.size = 80000;
    dialog.coverage = 0.2;
    dialog.enabled = true;
    Show(dialog);

    Click(dialog, CCumulusDialog::kCumulonimbusRadio);
    EXPECT_EQ(dialog.type, 6);
    EXPECT_TRUE(dialog.cumulonimbusRadio.checked);
    EXPECT_FALSE(dialog.congestusRadio.checked);
    EXPECT_FALSE(dialog.coverageSlider.IsWindowEnabled());
    EXPECT_DOUBLE_EQ(dialog.size, 5000);

    const int coverage = dialog.coverageSlider.GetPos();
    Drag(dialog, CCumulusDialog::kCoverageSlider, 0.1f, 0.9f, [] {});
    EXPECT_EQ(dialog.coverageSlider.GetPos(), coverage);
    EXPECT_DOUBLE_EQ(dialog.coverage, 0.2);

    Click(dialog, CCumulusDialog::kEnabledBox);
    EXPECT_FALSE(dialog.enabled);
    Click(dialog, PrecipitationRadios::kDrySnow);
    EXPECT_EQ(dialog.precipitationType, 2);
    EXPECT_TRUE(dialog.precipitation.drySnow.checked);

    Click(dialog, CDialog::kIdCancel);
    EXPECT_EQ(dialog.Result(), CDialog::kIdCancel);
}

TEST_F(DialogWidgets, EveryListedControlIsWhereTheBoxShowsIt)
{
    WindDialog dialog;
    dialog.Open();
    Frame(dialog, 0, 0, false);
    const std::vector<ControlPlace> first = ControlMap::Places();
    Frame(dialog, 0, 0, false);
    ASSERT_FALSE(ControlMap::Places().empty());
    for (const ControlPlace& early : first) {
        const ControlPlace shown = Place(early.id);
        EXPECT_TRUE(early.x == shown.x && early.y == shown.y)
            << "control " << early.id << " listed at " << early.x << ", " << early.y << " in the first picture, shown at "
            << shown.x << ", " << shown.y;
    }
}

// The About box's OK is listed too, so a test can close it as it closes the
// settings dialogs.
TEST_F(DialogWidgets, TheAboutBoxListsItsOkAndClosesOnIt)
{
    CAboutDlg dialog;
    Show(dialog);
    ASSERT_EQ(ControlMap::Places().size(), 1u);
    EXPECT_EQ(ControlMap::Places()[0].box, CAboutDlg::kCaption);
    Click(dialog, CDialog::kIdOk);
    EXPECT_FALSE(dialog.IsOpen());
    EXPECT_EQ(dialog.Result(), CDialog::kIdOk);
}

} // namespace
