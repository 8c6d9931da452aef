// The settings dialogs' rules, driven through their handlers as the controls
// drive them: what each shows when it opens, what a slider release, a radio or
// a check box changes, and what OK stores.
#include "ui/CCumulusDialog.h"
#include "ui/CDatePicker.h"
#include "ui/CirrusDialog.h"
#include "ui/LocationDialog.h"
#include "ui/StratusDialog.h"
#include "ui/WindDialog.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each test fills a dialog's public fields, calls Open to load the controls from them, changes a
// control and calls the handler that a user's action would reach, then compares fields, box texts
// and slider positions. Nothing is drawn, so no ImGui context is needed. Moving a slider and
// releasing it are separate steps: SetPos moves the thumb, and OnReleasedCapture carries the value
// to the field. Where OK raises a reminder, DismissMessage has to follow before the box closes.
// The last tests cover the slider and date controls by themselves.
TEST(WindDialog, ShowsTruncatedValuesAndTakesASliderOnlyWhenReleased)
{
    WindDialog dialog;
    // The fractions tell truncating from rounding: 359.7 has to show 359, where rounding would
    // give 360.
    dialog.heading = 359.7;
    dialog.speed = 12.9;
    dialog.Open();
    EXPECT_EQ(dialog.headingBox, "359");
    EXPECT_EQ(dialog.speedBox, "12");
    EXPECT_EQ(dialog.headingSlider.GetPos(), 359);
    EXPECT_EQ(dialog.headingSlider.GetRangeMax(), 360);
    EXPECT_EQ(dialog.headingSlider.GetPageSize(), 30);
    EXPECT_EQ(dialog.speedSlider.GetPageSize(), 10);

    // A thumb moved without a release (as a key would move it) changes nothing.
    dialog.speedSlider.SetPos(40);
    dialog.OnOK();
    EXPECT_EQ(dialog.Result(), CDialog::kIdOk);
    // OK does not collect slider positions. The thumb stands at 40, yet the field keeps 12.9,
    // including the fraction the box never showed.
    EXPECT_DOUBLE_EQ(dialog.speed, 12.9);

    dialog.Open();
    dialog.speedSlider.SetPos(150); // held within 0..100
    dialog.OnReleasedCapture(WindDialog::kSpeedSlider);
    EXPECT_DOUBLE_EQ(dialog.speed, 100.0);
    EXPECT_EQ(dialog.speedBox, "100");
    // A release stores its own slider only. Had it stored both, the heading would have dropped to
    // the truncated 359.
    EXPECT_DOUBLE_EQ(dialog.heading, 359.7);
}

TEST(CirrusDialog, AltitudeFollowsReleaseAndEnabledFollowsEveryClick)
{
    CirrusDialog dialog;
    dialog.altitude = 8000;
    dialog.enabled = true;
    dialog.Open();
    EXPECT_EQ(dialog.altitudeSlider.GetRangeMin(), 5000);
    EXPECT_EQ(dialog.altitudeSlider.GetPageSize(), 500);
    EXPECT_EQ(dialog.altitudeBox, "8000");
    EXPECT_TRUE(dialog.enabledBox.checked);
    dialog.altitudeSlider.SetPos(2000); // below the range: its start
    dialog.OnReleasedCapture(CirrusDialog::kAltitudeSlider);
    EXPECT_DOUBLE_EQ(dialog.altitude, 5000);
    EXPECT_EQ(dialog.altitudeBox, "5000");
    // The field changes with the click itself, before any OK.
    dialog.OnEnabledClicked();
    EXPECT_FALSE(dialog.enabled);
    dialog.OnEnabledClicked();
    EXPECT_TRUE(dialog.enabled);
}

// Googletest builds a new fixture for each test, so no dialog state carries over from one to the
// next.
class CumulusDialogTest : public ::testing::Test {
protected:
    // The fields are set before the dialog opens because opening reads them and may already limit
    // them to what the type allows.
    void Open(int type, double base, double size, double coverage, int precipitation = 0, double rate = 0.0)
    {
        dialog.type = type;
        dialog.baseAltitude = base;
        dialog.size = size;
        dialog.coverage = coverage;
        dialog.enabled = true;
        dialog.precipitationType = precipitation;
        dialog.precipitationRate = rate;
        dialog.Open();
    }

    CCumulusDialog dialog;
};

TEST_F(CumulusDialogTest, MediocrisCoverageIsLimitedAsTheDialogOpens)
{
    Open(3, 1500, 20000, 0.4);
    // The field itself is lowered from 0.4, not just the slider and the text, so the limit holds
    // even if no control is touched.
    EXPECT_DOUBLE_EQ(dialog.coverage, 0.25);
    EXPECT_EQ(dialog.coverageBox, "25.00%");
    // The slider counts whole percent: 10 to 25 stands for a coverage of 0.10 to 0.25.
    EXPECT_EQ(dialog.coverageSlider.GetRangeMin(), 10);
    EXPECT_EQ(dialog.coverageSlider.GetRangeMax(), 25);
    EXPECT_EQ(dialog.coverageSlider.GetPos(), 25);
    EXPECT_TRUE(dialog.mediocrisRadio.checked);
    EXPECT_FALSE(dialog.congestusRadio.checked);
    EXPECT_EQ(dialog.sizeLabel, CCumulusDialog::kDeckSizeLabel);
}

TEST_F(CumulusDialogTest, CumulonimbusTakesACloudSizeAndALowBaseWithoutCoverage)
{
    Open(6, 4500, 12000, 0.3);
    // Neither value moves to the nearest end of a range: the base goes from 4500 to 1000, although
    // its slider reaches 4000.
    EXPECT_DOUBLE_EQ(dialog.size, 5000);
    EXPECT_DOUBLE_EQ(dialog.baseAltitude, 1000);
    // The coverage is kept while its slider is disabled, so it is still there when a deck type is
    // chosen again.
    EXPECT_DOUBLE_EQ(dialog.coverage, 0.3);
    EXPECT_EQ(dialog.sizeBox, "5000");
    EXPECT_EQ(dialog.baseBox, "1000");
    EXPECT_EQ(dialog.sizeLabel, CCumulusDialog::kCloudSizeLabel);
    EXPECT_FALSE(dialog.coverageSlider.IsWindowEnabled());
    EXPECT_EQ(dialog.baseSlider.GetRangeMin(), 0);
    EXPECT_EQ(dialog.baseSlider.GetRangeMax(), 4000);
    EXPECT_EQ(dialog.sizeSlider.GetPos(), 5000);
    // Back to a deck type: the coverage slider works again.
    dialog.OnTypeClicked(CCumulusDialog::kCongestusRadio);
    EXPECT_TRUE(dialog.coverageSlider.IsWindowEnabled());
    // The cloud size of 5000 does not carry over to the deck: congestus raises it to 10000. The
    // 12000 from before the dialog opened is not brought back.
    EXPECT_DOUBLE_EQ(dialog.size, 10000);
}

TEST_F(CumulusDialogTest, StratocumulusKeepsItsRangesAndCongestusKeepsWhatItGot)
{
    Open(4, 1500, 50000, 0.2);
    dialog.OnTypeClicked(CCumulusDialog::kStratocumulusRadio);
    EXPECT_EQ(dialog.type, 7);
    // Choosing the type changes both values, the base from 1500 to 2000 and the size from 50000 to
    // 30000.
    EXPECT_DOUBLE_EQ(dialog.baseAltitude, 2000);
    EXPECT_DOUBLE_EQ(dialog.size, 30000);
    EXPECT_EQ(dialog.baseSlider.GetRangeMax(), 8000);
    EXPECT_TRUE(dialog.stratocumulusRadio.checked);
    EXPECT_FALSE(dialog.congestusRadio.checked);
    dialog.OnTypeClicked(CCumulusDialog::kCongestusRadio);
    EXPECT_EQ(dialog.type, 4);
    // Going back does not restore the 1500 and 50000 the dialog opened with; the current values
    // suit congestus and stay.
    EXPECT_DOUBLE_EQ(dialog.baseAltitude, 2000);
    EXPECT_DOUBLE_EQ(dialog.size, 30000);
    EXPECT_EQ(dialog.sizeSlider.GetRangeMax(), 150000);
    EXPECT_EQ(dialog.sizeSlider.GetPos(), 30000);
}

TEST_F(CumulusDialogTest, ReleasesStoreSliderValuesAndTheTypesRulesApply)
{
    Open(3, 1500, 20000, 0.2);
    dialog.coverageSlider.SetPos(18);
    dialog.OnReleasedCapture(CCumulusDialog::kCoverageSlider);
    // The slider's 18 is divided by 100 on the way to the field, while size and base below are
    // stored as they stand.
    EXPECT_DOUBLE_EQ(dialog.coverage, 0.18);
    EXPECT_EQ(dialog.coverageBox, "18.00%");
    dialog.sizeSlider.SetPos(65000);
    dialog.OnReleasedCapture(CCumulusDialog::kSizeSlider);
    EXPECT_DOUBLE_EQ(dialog.size, 65000);
    dialog.baseSlider.SetPos(3200);
    dialog.OnReleasedCapture(CCumulusDialog::kBaseSlider);
    EXPECT_DOUBLE_EQ(dialog.baseAltitude, 3200);
    EXPECT_EQ(dialog.baseBox, "3200");
    dialog.rateSlider.SetPos(1234);
    dialog.OnReleasedCapture(CCumulusDialog::kRateSlider);
    // The rate slider counts hundredths, so 1234 gives 12.34. The release stores it even though
    // the precipitation type is still 0.
    EXPECT_DOUBLE_EQ(dialog.precipitationRate, 12.34);
    EXPECT_EQ(dialog.rateBox, "12.34");
}

// A type without a radio of its own still needs one button marked, so congestus is shown. The mark
// must not reach the field, or opening the dialog and pressing OK would turn type 9 into 4.
TEST_F(CumulusDialogTest, AnotherTypeOpensOnCongestusWithoutChangingIt)
{
    Open(9, 1500, 20000, 0.2);
    EXPECT_TRUE(dialog.congestusRadio.checked);
    EXPECT_EQ(dialog.type, 9);
    dialog.OnOK();
    EXPECT_EQ(dialog.type, 9);
}

TEST_F(CumulusDialogTest, SnowsLimitTheRateAndNoneLeavesItAlone)
{
    Open(4, 1500, 20000, 0.2, 1, 25.0);
    EXPECT_TRUE(dialog.precipitation.rain.checked);
    EXPECT_EQ(dialog.rateSlider.GetRangeMax(), 3000);
    // 25.0 in hundredths is 2500, inside the slider's 0 to 3000.
    EXPECT_EQ(dialog.rateSlider.GetPos(), 2500);
    dialog.OnPrecipitationClicked(PrecipitationRadios::kWetSnow);
    EXPECT_EQ(dialog.precipitationType, 3);
    // 25.0 is below the snows' limit of 30.0, so changing from rain to wet snow leaves it as it
    // was.
    EXPECT_DOUBLE_EQ(dialog.precipitationRate, 25.0);
    EXPECT_TRUE(dialog.precipitation.wetSnow.checked);
    EXPECT_FALSE(dialog.precipitation.rain.checked);

    // A rate above the snows' limit (set elsewhere) comes down to it.
    dialog.precipitationRate = 45.0;
    // Writing the field directly gets past the slider's range, so the limit has to come from the
    // click handler.
    dialog.OnPrecipitationClicked(PrecipitationRadios::kDrySnow);
    EXPECT_DOUBLE_EQ(dialog.precipitationRate, 30.0);
    EXPECT_EQ(dialog.rateBox, "30.00");
    // The slider itself ends at 30.00.
    dialog.rateSlider.SetPos(5000);
    dialog.OnReleasedCapture(CCumulusDialog::kRateSlider);
    EXPECT_DOUBLE_EQ(dialog.precipitationRate, 30.0);

    dialog.OnPrecipitationClicked(PrecipitationRadios::kNone);
    EXPECT_EQ(dialog.precipitationType, 0);
    EXPECT_TRUE(dialog.precipitation.none.checked);
    EXPECT_FALSE(dialog.precipitation.drySnow.checked);
    // Choosing no precipitation leaves the last rate in place, neither cleared nor limited anew.
    EXPECT_DOUBLE_EQ(dialog.precipitationRate, 30.0);
}

TEST_F(CumulusDialogTest, ScaledValuesShowTheirOwnStep)
{
    // 0.29 x 100 is 28.999999999999996: the slider shows 29, and a release
    // without moving it keeps 0.29.
    Open(4, 1500, 20000, 0.29, 1, 0.29);
    EXPECT_EQ(dialog.coverageSlider.GetPos(), 29);
    // The rate is scaled by 100 as well. Plain truncation would show 28 here, and a release would
    // then store 0.28.
    EXPECT_EQ(dialog.rateSlider.GetPos(), 29);
    dialog.OnReleasedCapture(CCumulusDialog::kCoverageSlider);
    EXPECT_DOUBLE_EQ(dialog.coverage, 0.29);
}

TEST(StratusDialog, OpensOnItsFieldsAndRewritesEveryBoxAfterARelease)
{
    StratusDialog dialog;
    dialog.altitude = 1800;
    dialog.thickness = 200;
    dialog.coverage = 1.0;
    dialog.precipitationType = 1;
    dialog.precipitationRate = 10.0;
    dialog.Open();
    EXPECT_EQ(dialog.altitudeBox, "1800");
    EXPECT_EQ(dialog.thicknessBox, "200");
    // The coverage is a fraction in the field, a percentage with two decimals in the box and whole
    // percent on the slider.
    EXPECT_EQ(dialog.coverageBox, "100.00%");
    EXPECT_EQ(dialog.rateBox, "10.00");
    EXPECT_EQ(dialog.coverageSlider.GetPos(), 100);
    EXPECT_EQ(dialog.rateSlider.GetPos(), 1000);
    EXPECT_EQ(dialog.thicknessSlider.GetPageSize(), 500);
    EXPECT_TRUE(dialog.precipitation.rain.checked);
    // The test never set enabled, so this also pins down that a new dialog starts with it off.
    EXPECT_FALSE(dialog.enabledBox.checked);

    dialog.coverageSlider.SetPos(35);
    dialog.OnReleasedCapture(StratusDialog::kCoverageSlider);
    EXPECT_DOUBLE_EQ(dialog.coverage, 0.35);
    EXPECT_EQ(dialog.coverageBox, "35.00%");
    dialog.thicknessSlider.SetPos(2500);
    dialog.OnReleasedCapture(StratusDialog::kThicknessSlider);
    EXPECT_DOUBLE_EQ(dialog.thickness, 2500);

    dialog.precipitationRate = 40.0;
    // The click lowers 40.0 to 30.0 and then refreshes the box and the slider, so the three agree:
    // 30.0, 30.00 and 3000.
    dialog.OnPrecipitationClicked(PrecipitationRadios::kWetSnow);
    EXPECT_EQ(dialog.precipitationType, 3);
    EXPECT_DOUBLE_EQ(dialog.precipitationRate, 30.0);
    EXPECT_EQ(dialog.rateBox, "30.00");
    EXPECT_EQ(dialog.rateSlider.GetPos(), 3000);
    EXPECT_TRUE(dialog.precipitation.wetSnow.checked);
    EXPECT_FALSE(dialog.precipitation.rain.checked);

    dialog.OnEnabledClicked();
    EXPECT_TRUE(dialog.enabled);
}

class TimeDialogTest : public ::testing::Test {
protected:
    void Open(int zone)
    {
        dialog.year = 2011;
        dialog.month = 8;
        dialog.day = 22;
        dialog.hour = 14;
        dialog.minute = 5;
        dialog.second = 9;
        dialog.timeZone = zone;
        dialog.daylightSaving = true;
        dialog.Open();
    }

    // Chooses a zone as the list would, by its index, and returns that index. An unknown
    // abbreviation returns -1 and leaves the selection alone.
    int SelectZone(const char* abbreviation)
    {
        const auto& zones = CDatePicker::TimeZones();
        for (std::size_t i = 0; i < zones.size(); ++i)
            if (std::string(zones[i].abbreviation) == abbreviation)
                return dialog.zoneSelection = static_cast<int>(i);
        return -1;
    }

    CDatePicker dialog;
};

TEST_F(TimeDialogTest, ListsTheZonesAlphabeticallyAndSelectsTheFieldsOne)
{
    const auto& zones = CDatePicker::TimeZones();
    ASSERT_EQ(zones.size(), 19u);
    EXPECT_STREQ(zones.front().abbreviation, "AHST");
    EXPECT_STREQ(zones.back().abbreviation, "YST");
    Open(-8);
    // ASSERT stops the test on -1, which would otherwise be used as an index into the list just
    // below.
    ASSERT_GE(dialog.zoneSelection, 0);
    EXPECT_STREQ(zones[dialog.zoneSelection].abbreviation, "PST");
    EXPECT_TRUE(dialog.daylightSavingBox.checked);
    EXPECT_EQ(dialog.timePicker.GetTime().hour, 14);
    EXPECT_EQ(dialog.datePicker.GetTime().day, 22);
}

TEST_F(TimeDialogTest, AChangedZoneIsRemindedOfThenStored)
{
    Open(5);
    // No entry has the offset +5, so nothing is selected, which -1 stands for.
    EXPECT_EQ(dialog.zoneSelection, -1);
    SelectZone("GMT");
    dialog.OnOK();
    // OK leaves the box open behind the reminder; dismissing it closes the box with the OK result.
    EXPECT_TRUE(dialog.IsOpen());
    EXPECT_EQ(dialog.Message(), CDatePicker::kReminder);
    dialog.DismissMessage();
    EXPECT_FALSE(dialog.IsOpen());
    EXPECT_EQ(dialog.Result(), CDialog::kIdOk);
    EXPECT_EQ(dialog.timeZone, 0);
}

TEST_F(TimeDialogTest, PickersAndCheckBoxAreTakenAtOkAndAnUnchangedZoneNeedsNoReminder)
{
    Open(-8);
    // The picker's value is fetched, changed and put back, so the second, which the test does not
    // touch, stays at 9.
    DateTimeValue night = dialog.timePicker.GetTime();
    night.hour = 23;
    night.minute = 30;
    dialog.timePicker.SetTime(night);
    DateTimeValue date = dialog.datePicker.GetTime();
    date.year = 2012;
    date.month = 2;
    date.day = 31; // a picker never holds the 31st of February
    dialog.datePicker.SetTime(date);
    // The box is changed without a click handler, so the field can only follow because OK reads
    // the control.
    dialog.daylightSavingBox.checked = false;
    dialog.OnOK();
    EXPECT_FALSE(dialog.HasMessage());
    EXPECT_EQ(dialog.Result(), CDialog::kIdOk);
    EXPECT_EQ(dialog.hour, 23);
    EXPECT_EQ(dialog.minute, 30);
    EXPECT_EQ(dialog.second, 9);
    EXPECT_EQ(dialog.year, 2012);
    EXPECT_EQ(dialog.month, 2);
    // 2012 is a leap year, so the 31st of February comes down to the 29th.
    EXPECT_EQ(dialog.day, 29);
    EXPECT_FALSE(dialog.daylightSaving);
    EXPECT_EQ(dialog.timeZone, -8);
}

TEST_F(TimeDialogTest, NoZoneChosenKeepsTheZone)
{
    // +5 is in no entry of the list; a reminder and WAT's -1 would be wrong.
    Open(5);
    // The selection is still -1 here, so OK has no entry to take a zone from.
    dialog.OnOK();
    EXPECT_FALSE(dialog.HasMessage());
    EXPECT_EQ(dialog.Result(), CDialog::kIdOk);
    EXPECT_EQ(dialog.timeZone, 5);
}

TEST(DateTimeControl, SpinsWrapTypedValuesStopAtTheEnds)
{
    struct Case {
        int previous, typed, minimum, maximum, expected;
    };
    // One step past an end wraps: 23 to 24 gives 0, and 12 to 13 in a range from 1 gives 1. A
    // value further from the previous one counts as typed and stops at the end, so 2 to 24 gives
    // 23 and 7 to -4 gives 0.
    const Case cases[] = {
        {23, 24, 0, 23, 0}, {0, -1, 0, 23, 23}, {5, 6, 0, 23, 6}, {2, 24, 0, 23, 23},
        {12, 13, 1, 12, 1}, {30, 31, 1, 30, 1}, {7, -4, 0, 59, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DateTimeControl::SpinField(c.previous, c.typed, c.minimum, c.maximum), c.expected)
            << c.previous << " -> " << c.typed;
    // A century year is a leap year only if 400 divides it: 2000 is one, 1900 is not.
    EXPECT_EQ(DateTimeControl::DaysInMonth(2000, 2), 29);
    EXPECT_EQ(DateTimeControl::DaysInMonth(1900, 2), 28);
    EXPECT_EQ(DateTimeControl::DaysInMonth(2011, 9), 30);
}

TEST(LocationDialog, ShowsMagnitudesWithTheirButtonsAndGivesSignedValuesBack)
{
    LocationDialog dialog;
    dialog.latitude = 47.6;
    dialog.longitude = -122.3;
    dialog.Open();
    EXPECT_EQ(dialog.latitudeBox, "47.60");
    EXPECT_EQ(dialog.longitudeBox, "122.30");
    EXPECT_TRUE(dialog.north.checked);
    EXPECT_FALSE(dialog.south.checked);
    EXPECT_TRUE(dialog.west.checked);
    dialog.OnOK();
    // Every OK reminds of the time zone first.
    EXPECT_EQ(dialog.Message(), LocationDialog::kReminder);
    EXPECT_TRUE(dialog.IsOpen());
    dialog.DismissMessage();
    EXPECT_EQ(dialog.Result(), CDialog::kIdOk);
    EXPECT_DOUBLE_EQ(dialog.latitude, 47.6);
    // The box showed 122.30 without a sign; the minus comes back from the west button.
    EXPECT_DOUBLE_EQ(dialog.longitude, -122.3);
}

TEST(LocationDialog, ZeroShowsSouthAndWestAndTypedTextDecidesTheRest)
{
    struct Case {
        const char* latitudeText;
        int latitudeRadio;
        const char* longitudeText;
        int longitudeRadio;
        double latitude, longitude;
    };
    // South and west turn a positive number negative, while north and east leave a typed minus as
    // it is. The number is not held to 90 degrees, text without a number gives 0, and reading
    // stops at the first character that does not fit, so 12.5x gives 12.5.
    const Case cases[] = {
        {"95", LocationDialog::kNorthRadio, "10", LocationDialog::kEastRadio, 95, 10},
        {"-20", LocationDialog::kNorthRadio, "-30", LocationDialog::kEastRadio, -20, -30},
        {"20", LocationDialog::kSouthRadio, "30", LocationDialog::kWestRadio, -20, -30},
        {"north", LocationDialog::kNorthRadio, " 12.5x", LocationDialog::kEastRadio, 0, 12.5},
    };
    for (const Case& c : cases) {
        LocationDialog dialog;
        dialog.Open();
        EXPECT_TRUE(dialog.south.checked);
        EXPECT_TRUE(dialog.west.checked);
        // The text is padded to five characters, hence the blank before 0.00.
        EXPECT_EQ(dialog.latitudeBox, " 0.00");
        // The boxes are filled after Open, which writes them from the fields.
        dialog.latitudeBox = c.latitudeText;
        dialog.longitudeBox = c.longitudeText;
        dialog.OnRadioClicked(c.latitudeRadio);
        dialog.OnRadioClicked(c.longitudeRadio);
        // Exactly one button of each pair is marked after a click.
        EXPECT_NE(dialog.north.checked, dialog.south.checked);
        EXPECT_NE(dialog.east.checked, dialog.west.checked);
        dialog.OnOK();
        dialog.DismissMessage();
        EXPECT_DOUBLE_EQ(dialog.latitude, c.latitude) << c.latitudeText;
        EXPECT_DOUBLE_EQ(dialog.longitude, c.longitude) << c.longitudeText;
    }
}

TEST(SliderControl, KeepsItsPositionInsideItsRange)
{
    SliderControl slider;
    slider.SetRange(10, 25);
    slider.SetPos(40);
    EXPECT_EQ(slider.GetPos(), 25);
    slider.SetRange(30, 50);
    // A new range moves the position too: 25 lies below 30, so it becomes 30 without a call to
    // SetPos.
    EXPECT_EQ(slider.GetPos(), 30);
    slider.SetPos(-5);
    EXPECT_EQ(slider.GetPos(), 30);
}

} // namespace
