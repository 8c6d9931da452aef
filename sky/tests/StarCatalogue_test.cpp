// The star catalogue: the built-in table made from the bright star data, the
// colour rule, catalogue files with bad lines, and star positions over time.
#include "model/StarCatalogue.h"
#include "model/StarField.h"

#include <TestSupport/ScratchFolder.h>

#include <Welkara/Extension/Configuration.h>
#include <Welkara/ResourceLoader.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Welkara::StarCatalogue;
using Welkara::StarField;
using Welkara::StarRecord;

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegree = kPi / 180.0;
constexpr double kArcsecond = kDegree / 3600.0;

TEST(BuiltInStarCatalogue, HoldsTheBrightStarsNorthToSouth)
{
    StarCatalogue catalogue;
    ASSERT_TRUE(catalogue.IsBuiltIn());
    // The count leaves out the end record, which stands behind the last star at index 1572.
    ASSERT_EQ(catalogue.GetRecordCount(), 1572);
    const StarRecord* stars = catalogue.GetRecords();
    for (int i = 0; i < 1572; ++i) {
        EXPECT_GE(stars[i].magnitude, -1.6) << i;
        EXPECT_LE(stars[i].magnitude, 5.0) << i;
        EXPECT_LE(std::fabs(stars[i].declination), kPi / 2) << i;
        EXPECT_GE(stars[i].rightAscension, 0.0) << i;
        EXPECT_LT(stars[i].rightAscension, 2 * kPi) << i;
        if (i > 0) {
            // Equal declinations are allowed; only a step back to the north fails.
            EXPECT_LE(stars[i].declination, stars[i - 1].declination) << i;
        }
    }
    EXPECT_EQ(stars[1572].magnitude, StarRecord::kEndMagnitude);
    EXPECT_EQ(stars[1572].rightAscension, -1.0);
    // Polaris leads; Sirius is the brightest.
    EXPECT_DOUBLE_EQ(stars[0].magnitude, 2.02);
    // Starts fainter than the limit of 5.0 checked above, so the first star already replaces it.
    // Smaller magnitudes are brighter.
    double brightest = 99;
    for (int i = 0; i < 1572; ++i) brightest = std::min(brightest, stars[i].magnitude);
    EXPECT_DOUBLE_EQ(brightest, -1.46);
    EXPECT_EQ(catalogue.CountBrighterThan(10.0), 1572);
}

// Finds the built-in record nearest a J2000 position (degrees) of the given magnitude.
const StarRecord* FindStar(double magnitude, double raDegrees, double decDegrees)
{
    StarCatalogue catalogue;
    const StarRecord* stars = catalogue.GetRecords();
    for (int i = 0; i < catalogue.GetRecordCount(); ++i) {
        // An exact comparison works because the callers pass the same short decimals as the
        // catalogue holds.
        if (stars[i].magnitude != magnitude) continue;
        // Both angles must agree within 0.01 radian, about 0.57 degrees. Right ascension is not
        // wrapped at a full turn, so it has to be given as 0 to 360 degrees.
        if (std::fabs(stars[i].declination - decDegrees * kDegree) < 0.01 &&
            std::fabs(stars[i].rightAscension - raDegrees * kDegree) < 0.01)
            return &stars[i];
    }
    return nullptr;
}

// One known star with its expected colour. The magnitude and position serve only to find the
// record.
struct ColourCase {
    const char* name;
    double magnitude, ra, dec;  // J2000, degrees
    int red, green, blue;       // B-V -> Ballesteros temperature -> Planckian xy -> sRGB
};

class StarColourRule : public ::testing::TestWithParam<ColourCase> {};

TEST_P(StarColourRule, FollowsTheBVTemperatureRule)
{
    const ColourCase& c = GetParam();
    const StarRecord* star = FindStar(c.magnitude, c.ra, c.dec);
    ASSERT_NE(star, nullptr) << c.name;
    EXPECT_EQ(star->red, c.red) << c.name;
    EXPECT_EQ(star->green, c.green) << c.name;
    EXPECT_EQ(star->blue, c.blue) << c.name;
}

// The cases run from hot to cool. Blue is the full channel up to B-V 0.00 and red from 0.71 on;
// the largest channel is 255 in all five, so the colour doesn't carry the star's brightness.
INSTANTIATE_TEST_SUITE_P(
    HotSunLikeCool, StarColourRule,
    ::testing::Values(ColourCase{"Spica, B-V -0.23, hot blue", 0.98, 201.298333, -11.161389, 183, 202, 255},
                      ColourCase{"Sirius, B-V 0.00", -1.46, 101.287083, -16.716111, 204, 217, 255},
                      ColourCase{"Alpha Centauri A, B-V 0.71, sun-like", -0.01, 219.899583, -60.835278, 255, 238, 227},
                      ColourCase{"Arcturus, B-V 1.23", -0.04, 213.915417, 19.1825, 255, 217, 177},
                      ColourCase{"Betelgeuse, B-V 1.85, cool red", 0.50, 88.792917, 7.406944, 255, 194, 130}));

TEST(StarPosition, ProperMotionRunsFromTheCatalogueEpoch)
{
    // Arcturus: J2000 213.915417, +19.1825; -1.093" (projected) and -1.998" a year.
    const StarRecord* arcturus = FindStar(-0.04, 213.915417, 19.1825);
    ASSERT_NE(arcturus, nullptr);
    const double dec2000 = 19.1825 * kDegree;
    // The projected rate is measured along the sky, where a step in right ascension shrinks by the
    // cosine of the declination. Dividing by it gives the rate of the coordinate itself: 1.093 /
    // 0.944 = 1.157 arcseconds a year.
    const double pmRA = -1.093 * kArcsecond / std::cos(dec2000);
    const double pmDec = -1.998 * kArcsecond;
    EXPECT_NEAR(arcturus->properMotionRA, pmRA, 1e-10);
    EXPECT_NEAR(arcturus->properMotionDec, pmDec, 1e-10);

    // At J2000 (T = 0) the star stands at its catalogue position ...
    double p[3];
    StarField::Position(*arcturus, 0.0, 1.0, p);
    // atan2 answers within -180 to 180 degrees, so 213.9 comes back as -146.1 and needs a full
    // turn added.
    EXPECT_NEAR(std::atan2(p[1], p[0]) + 2 * kPi, 213.915417 * kDegree, 2e-7);
    EXPECT_NEAR(std::asin(p[2]), dec2000, 2e-7);
    // ... and a century later it has moved 100 years of proper motion.
    StarField::Position(*arcturus, 1.0, 50.0, p);
    // The third argument is the radius of the star sphere, so the vector's length must equal it.
    // The angles below divide it out again.
    EXPECT_NEAR(std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]), 50.0, 1e-9);
    // Time is in centuries but proper motion is per year, hence the factor 100. No precession is
    // expected: the position stays in the J2000 frame.
    EXPECT_NEAR(std::atan2(p[1], p[0]) + 2 * kPi, 213.915417 * kDegree + 100 * pmRA, 2e-7);
    EXPECT_NEAR(std::asin(p[2] / 50.0), dec2000 + 100 * pmDec, 2e-7);
    EXPECT_NEAR((std::asin(p[2] / 50.0) - dec2000) / kArcsecond, -199.8, 0.05);
}

TEST(StarBrightness, FollowsTheMagnitudeLaw)
{
    EXPECT_DOUBLE_EQ(StarField::Brightness(0.0), 0.05);
    // Five magnitudes fainter is a factor of exp(-4.605), very nearly 1/100.
    EXPECT_NEAR(StarField::Brightness(3.0) / StarField::Brightness(-2.0), std::exp(-0.921 * 5), 1e-12);
}

TEST(StarCatalogueFile, BadLinesMakeNoStars)
{
    StarCatalogue catalogue;
    // Only the first line and the last two are stars. The others are blank, a header, a line with
    // too few fields and one with a position that isn't a number. The stray carriage return before
    // 1.25 and the spaces around 2.5 must not spoil their record.
    const char* text =
        "4.5,0.268402,1.50081,255,235,209,6e-06,0\r\n"
        "\r\n"
        "   \n"
        "magnitude,ra,dec,r,g,b,pmra,pmdec\r\n"
        "2.5,1.0\r\n"
        "3.1,x,0.5\n"
        "\r"
        "1.25, 2.5 ,-0.75\r\n"
        "0.5,1,0.25,300,-5,128,0,1e-7,extra,fields\n";
    // Loading succeeds even though some lines are dropped.
    ASSERT_TRUE(catalogue.LoadText(text));
    EXPECT_FALSE(catalogue.IsBuiltIn());
    ASSERT_EQ(catalogue.GetRecordCount(), 3);
    const StarRecord* s = catalogue.GetRecords();
    EXPECT_DOUBLE_EQ(s[0].magnitude, 4.5);
    EXPECT_DOUBLE_EQ(s[0].declination, 1.50081);
    EXPECT_EQ(s[0].green, 235);
    EXPECT_DOUBLE_EQ(s[0].properMotionRA, 6e-06);
    // Position only: white and still.
    EXPECT_DOUBLE_EQ(s[1].rightAscension, 2.5);
    EXPECT_DOUBLE_EQ(s[1].declination, -0.75);
    EXPECT_EQ(s[1].red, 255);
    EXPECT_EQ(s[1].blue, 255);
    EXPECT_DOUBLE_EQ(s[1].properMotionDec, 0.0);
    // Colours held within a byte; fields after the eighth ignored.
    EXPECT_EQ(s[2].red, 255);
    EXPECT_EQ(s[2].green, 0);
    EXPECT_EQ(s[2].blue, 128);
    EXPECT_DOUBLE_EQ(s[2].properMotionDec, 1e-7);
    // Magnitudes 1.25 and 0.5 count; 4.5 is fainter than the limit.
    EXPECT_EQ(catalogue.CountBrighterThan(3.0), 2);
}

TEST(StarCatalogueFile, StopsAtTheEndRecord)
{
    StarCatalogue catalogue;
    // The third line would be a valid star, but it follows the end record and so is not read.
    catalogue.LoadText("1,0,0\n9999,-1,-1,0,0,0,0,0\n2,0,0\n");
    EXPECT_EQ(catalogue.GetRecordCount(), 1);
    catalogue.UseBuiltIn();
    EXPECT_EQ(catalogue.GetRecordCount(), 1572);
}

TEST(StarCatalogueFile, ReadsThroughTheResourceLoaderAndKeepsTheTableOnFailure)
{
    TestSupport::ScratchFolder folder("catalogue");
    folder.Write("stars.csv", "1.5,0.5,0.25,10,20,30,0,0\r\n2.5,0.75,-0.25,40,50,60,0,0\r\n");
    Welkara::ResourceLoader loader;
    loader.SetResourceDirPath(folder.Path().c_str());
    // File names are resolved through this process-wide loader, which gets the address of a local
    // object.
    Welkara::SetProcessResourceLoader(&loader);

    StarCatalogue catalogue;
    EXPECT_FALSE(catalogue.LoadFile("missing.csv"));
    EXPECT_FALSE(catalogue.LoadFile(nullptr));
    EXPECT_TRUE(catalogue.IsBuiltIn());
    ASSERT_TRUE(catalogue.LoadFile("stars.csv"));
    EXPECT_EQ(catalogue.GetRecordCount(), 2);
    EXPECT_EQ(catalogue.GetRecords()[1].blue, 60);

    // Taken away before the local loader goes out of scope. This also makes the case without a
    // loader, where the load fails and the two stars stay.
    Welkara::SetProcessResourceLoader(nullptr);
    EXPECT_FALSE(catalogue.LoadFile("stars.csv"));
    EXPECT_EQ(catalogue.GetRecordCount(), 2);
}

TEST(EquatorialToView, MapsTheHorizonAndGeocentricFrames)
{
    StarField::Frames frames;
    frames.equatorialToHorizon = Welkara::Matrix3::FromRz(0.3);
    frames.equatorialToGeocentric = Welkara::Matrix3::FromRx(0.2);
    const Welkara::Matrix3 horizon = StarField::EquatorialToView(frames);
    // Read by rows, the matrix sends y to x, z to y and x to z, so the horizon frame's z axis
    // becomes the view's y. With default frames the horizon rotation is used.
    const Welkara::Matrix3 expected = Welkara::Matrix3(0, 1, 0, 0, 0, 1, 1, 0, 0) * frames.equatorialToHorizon;
    EXPECT_TRUE(horizon.IsEqual(expected));

    frames.geocentric = true;
    // By default the geocentric frame is right-handed with z up, so no axes are exchanged.
    EXPECT_TRUE(StarField::EquatorialToView(frames).IsEqual(frames.equatorialToGeocentric));
    frames.geocentricZIsUp = false;
    frames.rightHanded = false;
    // Exchanging y and z puts the pole on the y axis and also mirrors the frame, which makes it
    // left-handed.
    EXPECT_TRUE(StarField::EquatorialToView(frames).IsEqual(Welkara::Matrix3(1, 0, 0, 0, 0, 1, 0, 1, 0) *
                                                             frames.equatorialToGeocentric));
    // The flags add up from case to case, so this is still y up and left-handed, with z now taken
    // from the negative x axis.
    frames.zIsOnPrimeMeridian = true;
    EXPECT_TRUE(StarField::EquatorialToView(frames).IsEqual(Welkara::Matrix3(0, 1, 0, 0, 0, 1, -1, 0, 0) *
                                                             frames.equatorialToGeocentric));
}

} // namespace
