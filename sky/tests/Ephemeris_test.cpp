#include <Welkara/Extension/Configuration.h>
#include <Welkara/Extension/Ephemeris.h>
#include <Welkara/Extension/MathFunctions.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using Welkara::Configuration;
using Welkara::Ephemeris;
using Welkara::LocalTime;
using Welkara::Location;
using Welkara::Matrix3;
using Welkara::Vector3;

namespace {

// Test-side conversions use the exact constant, so that the many turns of
// sidereal time do not pick up the library's rounded Pi.
constexpr double ExactPi = 3.14159265358979323846;
double Deg(double radians) { return radians * 180.0 / ExactPi; }
double Rad(double degrees) { return degrees * ExactPi / 180.0; }

// Difference of two angles in degrees, folded into [-180, 180).
double AngleDifference(double a, double b)
{
    double d = std::fmod(a - b, 360.0);
    if (d < -180.0) d += 360.0;
    if (d >= 180.0) d -= 360.0;
    return d;
}

LocalTime Utc(int year, int month, int day, int hour, int minute, double seconds = 0.0)
{
    LocalTime t;
    t.SetYear(year);
    t.SetMonth(month);
    t.SetDay(day);
    t.SetHour(hour);
    t.SetMinute(minute);
    t.SetSeconds(seconds);
    t.SetTimeZone(0.0);
    t.SetDaylightSavingsTime(false);
    return t;
}

Location Place(double latitude, double longitude, double altitude = 0.0)
{
    Location l;
    l.latitude = latitude;
    l.longitude = longitude;
    l.altitude = altitude;
    return l;
}

double ElevationDegrees(const Vector3& stored) { return Deg(std::asin(stored.y / stored.Length())); }

// Azimuth from north through east, of a vector in the stored axes (x east, z south).
double AzimuthDegrees(const Vector3& stored) { return Deg(std::atan2(stored.x, -stored.z)); }

double DeclinationDegrees(const Vector3& equatorial) { return Deg(std::asin(equatorial.z / equatorial.Length())); }

void ExpectNear(const Vector3& a, const Vector3& b, double tolerance)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

double Determinant(const Matrix3& m)
{
    const auto& e = m.elem;
    return e[0][0] * (e[1][1] * e[2][2] - e[1][2] * e[2][1]) - e[0][1] * (e[1][0] * e[2][2] - e[1][2] * e[2][0]) +
           e[0][2] * (e[1][0] * e[2][1] - e[1][1] * e[2][0]);
}

void ExpectIdentity(const Matrix3& m, double tolerance, const std::string& what)
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(m.elem[i][j], i == j ? 1.0 : 0.0, tolerance) << what;
}

class EphemerisTest : public ::testing::Test {
protected:
    void SetUp() override { Configuration::Clear(); }
    void TearDown() override { Configuration::Clear(); }

    static void RefractionOff() { Configuration::Set("do-refraction", "false"); }
};

TEST_F(EphemerisTest, LibraryDefaultsGiveThatDaysUniversalTime)
{
    Ephemeris e;
    e.Update(LocalTime(), Location(), true);
    // 2011-08-22 12:00 PDT is 19:00 UT, Julian date 2455796.291667.
    EXPECT_NEAR(e.epochDays, 2455796.5 + 19.0 / 24.0 - 1.0 - 2447891.5, 1e-8);
    EXPECT_NEAR(e.centuriesUT * 36525.0, 2455796.5 + 19.0 / 24.0 - 1.0 - 2451545.0, 1e-7);
    EXPECT_NEAR((e.centuriesTT - e.centuriesUT) * 36525.0 * 86400.0, 65.0, 1e-4);
    EXPECT_NEAR(Deg(e.obliquity), 23.43932 - 0.0130 * e.centuriesTT, 1e-4);
}

// Published equinox and solstice instants (UT, to the minute). The series
// leaves out nutation (up to 0.005 degree) and its own terms are good to about
// 0.01 degree, so the apparent longitude agrees to 0.02 degree; at a solstice
// the declination is the obliquity, 23.4393 degrees at J2000 less 47 arcseconds
// a century, and nutation in obliquity adds at most 0.003 degree.
struct SeasonCase {
    const char* name;
    int year, month, day, hour, minute;
    double longitudeDegrees;
};

TEST_F(EphemerisTest, SunAtPublishedEquinoxesAndSolstices)
{
    const SeasonCase cases[] = {
        {"March equinox 2000", 2000, 3, 20, 7, 35, 0.0},
        {"June solstice 2000", 2000, 6, 21, 1, 48, 90.0},
        {"September equinox 2000", 2000, 9, 22, 17, 27, 180.0},
        {"December solstice 2000", 2000, 12, 21, 13, 37, 270.0},
        {"March equinox 2011", 2011, 3, 20, 23, 21, 0.0},
        {"June solstice 2011", 2011, 6, 21, 17, 16, 90.0},
        {"September equinox 2011", 2011, 9, 23, 9, 4, 180.0},
        {"December solstice 2011", 2011, 12, 22, 5, 30, 270.0},
    };
    for (const SeasonCase& c : cases) {
        Ephemeris e;
        e.Update(Utc(c.year, c.month, c.day, c.hour, c.minute), Place(0.0, 0.0), true);
        EXPECT_NEAR(AngleDifference(Deg(e.sunEclipticLongitude), c.longitudeDegrees), 0.0, 0.02) << c.name;

        const double obliquity = 23.439291 - 0.0130042 * e.centuriesTT;
        const double expectedDeclination = std::sin(Rad(c.longitudeDegrees)) * obliquity;
        EXPECT_NEAR(DeclinationDegrees(e.sunEquatorial), expectedDeclination, 0.01) << c.name;
        EXPECT_NEAR(e.sunEcliptic.z, 0.0, 0.0) << c.name;
    }
}

TEST_F(EphemerisTest, SunMatchesAlmanacWorkedExample)
{
    // 1992 October 13, 0h dynamical time: apparent longitude 199.90895 degrees,
    // right ascension 198.38083, declination -7.78507, distance 0.99766 AU.
    Ephemeris e;
    e.Update(Utc(1992, 10, 12, 23, 58, 55.0), Place(0.0, 0.0), true);
    EXPECT_NEAR(e.centuriesTT, -0.072183436, 1e-9);
    EXPECT_NEAR(AngleDifference(Deg(e.sunEclipticLongitude), 199.90895), 0.0, 0.01);
    EXPECT_NEAR(AngleDifference(Deg(std::atan2(e.sunEquatorial.y, e.sunEquatorial.x)), 198.38083), 0.0, 0.01);
    EXPECT_NEAR(DeclinationDegrees(e.sunEquatorial), -7.78507, 0.01);
    EXPECT_NEAR(e.sunEcliptic.Length(), 0.99766, 1e-4);
}

TEST_F(EphemerisTest, SunInTheSkyAtTheLibraryDefaults)
{
    // 30 N 122 W at 12:00 PDT on 2011-08-22: the sun stands south-east, 65.39
    // degrees up with refraction, by an independent solar algorithm.
    Ephemeris e;
    e.Update(LocalTime(), Location(), true);
    EXPECT_NEAR(ElevationDegrees(e.sunHorizon), 65.389, 0.02);
    EXPECT_NEAR(AzimuthDegrees(e.sunHorizon), 134.275, 0.02);
    EXPECT_NEAR(e.sunHorizon.Length(), 1.0114, 1e-3);
}

// Sidereal time of published instants: 18h41m50.548s at J2000.0 and the
// almanac's 1987 April 10 examples. The series drops terms below 1e-5 degree
// over these spans.
TEST_F(EphemerisTest, SiderealTimeAtKnownInstants)
{
    struct Case {
        LocalTime time;
        double gmstDegrees;
    };
    const Case cases[] = {
        {Utc(2000, 1, 1, 12, 0), 280.46061837},
        {Utc(1987, 4, 10, 0, 0), 197.6931950},
        {Utc(1987, 4, 10, 19, 21), 128.7378734},
    };
    for (const Case& c : cases) {
        for (double longitude : {0.0, -122.0, 180.0, -180.0}) {
            Ephemeris e;
            e.Update(c.time, Place(45.0, longitude), true);
            EXPECT_NEAR(AngleDifference(Deg(e.gmst), c.gmstDegrees), 0.0, 5e-4);
            EXPECT_NEAR(AngleDifference(Deg(e.lst), c.gmstDegrees + longitude), 0.0, 5e-4);
        }
    }
}

// Highest and lowest sun over a solstice day, scanned by the minute without
// refraction: upper culmination at 90 - |latitude - declination| on the side
// of the declination, and for the midnight sun the lower culmination at
// |latitude + declination| - 90.
struct CulminationCase {
    const char* name;
    double latitude, longitude;
    bool juneSolstice;
};

TEST_F(EphemerisTest, CulminationsOnSolsticeDaysInBothHemispheres)
{
    RefractionOff();
    const CulminationCase cases[] = {
        {"London", 51.48, 0.0, true},
        {"Quito", -0.18, -78.47, true},
        {"Tromso midnight sun", 69.65, 18.96, true},
        {"Sydney", -33.87, 151.21, false},
        {"McMurdo midnight sun", -77.85, 166.67, false},
        {"Date line east", 10.0, 180.0, true},
        {"Date line west", 10.0, -180.0, true},
        {"Polar night", 80.0, 15.0, false},
    };
    for (const CulminationCase& c : cases) {
        const double declination = c.juneSolstice ? 23.44 : -23.44;
        LocalTime t = c.juneSolstice ? Utc(2000, 6, 21, 1, 48) : Utc(2000, 12, 21, 13, 37);
        t.AddSeconds(-12 * 3600);
        Ephemeris e;
        double highest = -90.0, lowest = 90.0;
        Vector3 atHighest, atLowest;
        for (int minute = 0; minute < 24 * 60; ++minute) {
            e.Update(t, Place(c.latitude, c.longitude), true);
            const double elevation = ElevationDegrees(e.sunHorizon);
            if (elevation > highest) {
                highest = elevation;
                atHighest = e.sunHorizon;
            }
            if (elevation < lowest) {
                lowest = elevation;
                atLowest = e.sunHorizon;
            }
            t.AddSeconds(60);
        }
        EXPECT_NEAR(highest, 90.0 - std::fabs(c.latitude - declination), 0.01) << c.name;
        const double expectedAzimuth = c.latitude > declination ? 180.0 : 0.0;
        EXPECT_NEAR(AngleDifference(AzimuthDegrees(atHighest), expectedAzimuth), 0.0, 1.0) << c.name;
        EXPECT_NEAR(lowest, -90.0 + std::fabs(c.latitude + declination), 0.01) << c.name;
        // Below, the sun crosses the meridian beyond the pole it circles.
        const double lowerAzimuth = c.latitude + declination > 0.0 ? 0.0 : 180.0;
        EXPECT_NEAR(AngleDifference(AzimuthDegrees(atLowest), lowerAzimuth), 0.0, 1.0) << c.name;
    }
}

TEST_F(EphemerisTest, AtThePolesTheSunCirclesAtItsDeclination)
{
    RefractionOff();
    for (double longitude : {0.0, 90.0, 180.0, -180.0, -45.0}) {
        for (int hour : {0, 6, 13, 20}) {
            // Within half a day of the June 2000 solstice the declination
            // stays within 0.002 degree of the obliquity.
            const LocalTime t = hour < 2 ? Utc(2000, 6, 21, hour, 0) : Utc(2000, 6, 20, hour, 0);
            Ephemeris north;
            north.Update(t, Place(90.0, longitude), true);
            EXPECT_NEAR(ElevationDegrees(north.sunHorizon), 23.439, 0.005) << longitude << " " << hour;
            Ephemeris south;
            south.Update(t, Place(-90.0, longitude), true);
            EXPECT_NEAR(ElevationDegrees(south.sunHorizon), -23.439, 0.005) << longitude << " " << hour;
        }
    }
}

TEST_F(EphemerisTest, AtAnEquinoxTheEquatorSeesTheSunOnTheEastWestLine)
{
    RefractionOff();
    struct Case {
        double longitude;
        bool east;
    };
    // 07:35 UT: morning at 0, afternoon at 90 E, evening at the date line,
    // the small hours at 90 W.
    const Case cases[] = {{0.0, true}, {90.0, false}, {180.0, false}, {-180.0, false}, {-90.0, true}};
    for (const Case& c : cases) {
        Ephemeris e;
        e.Update(Utc(2000, 3, 20, 7, 35), Place(0.0, c.longitude), true);
        Vector3 sun = e.sunHorizon;
        sun.Normalize();
        EXPECT_NEAR(sun.z, 0.0, std::sin(Rad(0.02))) << c.longitude;
        EXPECT_EQ(sun.x > 0.0, c.east) << c.longitude;
    }
}

TEST_F(EphemerisTest, TheSameInstantEitherSideOfTheDateLineAgrees)
{
    // 19:35 on the 20th at zone +12 and 19:35 on the 19th at zone -12 are
    // both 07:35 UT on the 20th; longitudes 180 and -180 are one meridian.
    LocalTime east = Utc(2000, 3, 20, 19, 35);
    east.SetTimeZone(12.0);
    LocalTime west = Utc(2000, 3, 19, 19, 35);
    west.SetTimeZone(-12.0);
    Ephemeris a, b;
    a.Update(east, Place(-17.0, 180.0), true);
    b.Update(west, Place(-17.0, -180.0), true);
    EXPECT_NEAR(a.epochDays, b.epochDays, 1e-9);
    ExpectNear(a.sunHorizon, b.sunHorizon, 1e-8);
    ExpectNear(a.moonHorizon, b.moonHorizon, 1e-6);
    EXPECT_NEAR(a.moonDistanceKm, b.moonDistanceKm, 1e-3);
    EXPECT_NEAR(a.moonAge, b.moonAge, 1e-9);
}

// Published new, full and quarter moon instants (UT, to the minute). The
// series' largest omitted longitude terms are about 0.015 degree each, and the
// moon gains 0.008 degree a minute on the sun: the age is good to 0.15 degree,
// which leaves the lit fraction within 1e-5 of 0 or 1.
struct PhaseCase {
    const char* name;
    int year, month, day, hour, minute;
    double ageDegrees;
};

TEST_F(EphemerisTest, MoonPhaseAtPublishedNewAndFullMoons)
{
    const PhaseCase cases[] = {
        {"new moon of the 1999 eclipse", 1999, 8, 11, 11, 8, 0.0},
        {"full moon of the 2000 eclipse", 2000, 1, 21, 4, 40, 180.0},
        {"first quarter 2011", 2011, 8, 6, 11, 8, 90.0},
        {"full moon 2011", 2011, 8, 13, 18, 57, 180.0},
        {"last quarter 2011", 2011, 8, 21, 21, 54, 270.0},
        {"new moon 2011", 2011, 8, 29, 3, 4, 0.0},
        {"new moon of the 2017 eclipse", 2017, 8, 21, 18, 30, 0.0},
        {"full moon of the 2018 eclipse", 2018, 7, 27, 20, 20, 180.0},
    };
    for (const PhaseCase& c : cases) {
        Ephemeris e;
        e.Update(Utc(c.year, c.month, c.day, c.hour, c.minute), Place(-33.9, 18.4), true);
        EXPECT_GE(e.moonAge, 0.0) << c.name;
        EXPECT_LE(e.moonAge, 2.0 * ExactPi) << c.name;
        EXPECT_NEAR(AngleDifference(Deg(e.moonAge), c.ageDegrees), 0.0, 0.15) << c.name;
        const double expectedFraction = (1.0 - std::cos(Rad(c.ageDegrees))) / 2.0;
        EXPECT_NEAR(e.moonIlluminatedFraction, expectedFraction, c.ageDegrees == 0.0 || c.ageDegrees == 180.0 ? 1e-5 : 3e-3)
            << c.name;
    }
}

TEST_F(EphemerisTest, MoonMatchesAlmanacWorkedExample)
{
    // 1992 April 12, 0h dynamical time: geometric longitude 133.162655 degrees,
    // latitude -3.229126, distance 368409.7 km between the centres. The
    // omitted terms reach about 0.1 degree together and some 500 km.
    Ephemeris e;
    e.Update(Utc(1992, 4, 11, 23, 58, 55.0), Place(0.0, 0.0), true);
    const Vector3& m = e.moonEcliptic;
    EXPECT_NEAR(AngleDifference(Deg(std::atan2(m.y, m.x)), 133.162655), 0.0, 0.1);
    EXPECT_NEAR(Deg(std::asin(m.z / m.Length())), -3.229126, 0.05);
    EXPECT_NEAR(m.Length() * 6378.137, 368409.7, 500.0);
}

TEST_F(EphemerisTest, MoonDistanceIsMeasuredFromTheObserver)
{
    // From the surface the moon is nearer by up to an Earth radius when high
    // and farther when below the horizon: the law of cosines with the
    // elevation, whichever way the stored z axis points.
    for (const char* flip : {"false", "true"}) {
        Configuration::Set("flip-ephemeris-z", flip);
        for (int hour = 0; hour < 24; hour += 3) {
            Ephemeris e;
            e.Update(Utc(2011, 8, 13, hour, 0), Place(30.0, -122.0), true);
            const double centre = e.moonHorizon.Length();
            const double sinElevation = e.moonHorizon.y / centre;
            const double expected = 6378.137 * std::sqrt(centre * centre + 1.0 - 2.0 * centre * sinElevation);
            EXPECT_NEAR(e.moonDistanceKm, expected, 1e-6) << flip << " " << hour;
            EXPECT_NEAR(e.moonHorizon.Length(), e.moonEcliptic.Length(), 1e-9);
        }
    }
}

// Places for the frame checks: both hemispheres, the poles and the date line.
const double FramePlaces[][2] = {{30.0, -122.0}, {-33.87, 151.21}, {90.0, 0.0},  {-90.0, 45.0},
                                 {0.0, 180.0},   {0.0, -180.0},    {64.1, -21.9}, {-54.8, -68.3}};

TEST_F(EphemerisTest, FrameRotationsAreOrthonormalAndMutuallyInverse)
{
    for (const auto& p : FramePlaces) {
        Ephemeris e;
        e.Update(Utc(2011, 8, 22, 19, 0), Place(p[0], p[1]), true);
        const std::string where = std::to_string(p[0]) + ", " + std::to_string(p[1]);
        const Matrix3* all[] = {&e.equatorialToHorizon,  &e.eclipticToHorizon,     &e.eclipticToEquatorial,
                                &e.equatorialToGeocentric, &e.horizonToEquatorial,  &e.horizonToGeocentric,
                                &e.geocentricToEquatorial, &e.geocentricToHorizon,  &e.horizonToEcliptic,
                                &e.precession};
        for (const Matrix3* m : all) {
            ExpectIdentity(*m * m->Transpose(), 1e-12, where);
            EXPECT_NEAR(Determinant(*m), 1.0, 1e-12) << where;
        }
        ExpectIdentity(e.horizonToEquatorial * e.equatorialToHorizon, 1e-12, where);
        ExpectIdentity(e.horizonToEcliptic * e.eclipticToHorizon, 1e-12, where);
        ExpectIdentity(e.horizonToGeocentric * e.geocentricToHorizon, 1e-12, where);
        ExpectIdentity(e.geocentricToEquatorial * e.equatorialToGeocentric, 1e-12, where);

        // A direction taken equatorial -> horizon -> equatorial comes back, and
        // the geocentric road to the horizon agrees with the direct one.
        const Vector3 v(0.3, -0.5, 0.81);
        ExpectNear(e.horizonToEquatorial * (e.equatorialToHorizon * v), v, 1e-12);
        ExpectNear(e.geocentricToHorizon * (e.equatorialToGeocentric * v), e.equatorialToHorizon * v, 1e-12);
        ExpectNear(e.horizonToGeocentric * (e.equatorialToHorizon * v), e.equatorialToGeocentric * v, 1e-12);
        // Ecliptic to horizon is the equatorial road without precession.
        ExpectNear(e.eclipticToHorizon * v,
                   e.equatorialToHorizon * (e.precession.Transpose() * (e.eclipticToEquatorial * v)), 1e-12);
    }
}

TEST_F(EphemerisTest, FramesPutTheZenithAndThePoleWhereTheyBelong)
{
    // At J2000 precession vanishes, so the observer's own radius in the
    // Earth-fixed frame is the zenith, and the celestial pole stands at the
    // latitude due north.
    for (const auto& p : FramePlaces) {
        Ephemeris e;
        e.Update(Utc(2000, 1, 1, 11, 58, 55.0), Place(p[0], p[1]), true);
        const double lat = Rad(p[0]), lon = Rad(p[1]);
        const Vector3 radius(std::cos(lat) * std::cos(lon), std::cos(lat) * std::sin(lon), std::sin(lat));
        const Vector3 zenith = e.ToStoredHorizon(e.geocentricToHorizon * radius);
        ExpectNear(zenith, Vector3(0.0, 1.0, 0.0), 1e-7);

        const Vector3 pole = e.ToStoredHorizon(e.equatorialToHorizon * Vector3(0.0, 0.0, 1.0));
        EXPECT_NEAR(pole.y, std::sin(lat), 1e-7) << p[0];
        EXPECT_NEAR(pole.x, 0.0, 1e-7) << p[0];
        EXPECT_NEAR(pole.z, -std::cos(lat), 1e-7) << p[0];
    }
}

TEST_F(EphemerisTest, SunAndMoonVectorsFollowTheFrames)
{
    RefractionOff();
    for (const auto& p : FramePlaces) {
        Ephemeris e;
        e.Update(Utc(2020, 12, 21, 2, 0), Place(p[0], p[1]), true);
        ExpectNear(e.sunEquatorial, e.eclipticToEquatorial * e.sunEcliptic, 1e-12);
        ExpectNear(e.sunGeocentric, e.equatorialToGeocentric * e.sunEquatorial, 1e-12);
        ExpectNear(e.sunHorizon, e.ToStoredHorizon(e.eclipticToHorizon * e.sunEcliptic), 1e-12);
        ExpectNear(e.moonGeocentric, e.equatorialToGeocentric * e.moonEquatorial, 1e-9);
        ExpectNear(e.moonHorizon, e.ToStoredHorizon(e.eclipticToHorizon * e.moonEcliptic), 1e-9);
        ExpectNear(e.ToStoredHorizon(e.geocentricToHorizon * e.sunGeocentric),
                   e.ToStoredHorizon(e.equatorialToHorizon * e.sunEquatorial), 1e-12);
    }
}

TEST_F(EphemerisTest, RefractionRaisesOnlyTheSunsElevation)
{
    Ephemeris plain;
    Configuration::Set("do-refraction", "false");
    plain.Update(Utc(2011, 8, 22, 13, 30), Place(30.0, -122.0), true); // just before sunrise
    Configuration::Set("do-refraction", "true");
    Ephemeris refracted;
    refracted.Update(Utc(2011, 8, 22, 13, 30), Place(30.0, -122.0), true);

    const double raw = std::asin(plain.sunHorizon.y / plain.sunHorizon.Length());
    EXPECT_LT(raw, 0.0);
    EXPECT_NEAR(refracted.sunHorizon.y, std::sin(Ephemeris::Refract(raw)) * plain.sunHorizon.Length(), 1e-15);
    EXPECT_EQ(refracted.sunHorizon.x, plain.sunHorizon.x);
    EXPECT_EQ(refracted.sunHorizon.z, plain.sunHorizon.z);
    ExpectNear(refracted.moonHorizon, plain.moonHorizon, 0.0);
}

TEST_F(EphemerisTest, RefractionTable)
{
    struct Case {
        double elevationDegrees;
        double arcseconds;
    };
    const double t5 = std::tan(Welkara::DegreesToRadians(5.0));
    const Case cases[] = {
        {90.0, 0.0},
        {85.5, 0.0},
        {45.0, 58.1 - 0.07 + 0.000086},
        {5.0, 58.1 / t5 - 0.07 / (t5 * t5 * t5) + 0.000086 / std::pow(t5, 5)},
        {0.0, 1735.0},
        {-0.5, 1735.0 + 259.1 + 25.85 + 1.59875 + 0.0444375},
        {-2.0, -20.774 / std::tan(Welkara::DegreesToRadians(-2.0))},
    };
    for (const Case& c : cases) {
        const double e = Welkara::DegreesToRadians(c.elevationDegrees);
        EXPECT_NEAR(Ephemeris::Refract(e), e + Welkara::DegreesToRadians(c.arcseconds / 3600.0), 1e-12)
            << c.elevationDegrees;
    }
    // The bands meet without a jump at -0.575 degree.
    const double below = Ephemeris::Refract(Welkara::DegreesToRadians(-0.57500001));
    const double above = Ephemeris::Refract(Welkara::DegreesToRadians(-0.575));
    EXPECT_NEAR(Deg(above - below) * 3600.0, 0.0, 0.5);
}

TEST_F(EphemerisTest, WrapTwoPiBringsAnglesIntoOneTurn)
{
    const double twoPi = Welkara::TwoPi();
    struct Case {
        double in, out;
    };
    const Case cases[] = {{0.0, 0.0}, {1.0, 1.0}, {twoPi, twoPi}, {twoPi + 1.0, 1.0}, {-1.0, twoPi - 1.0},
                          {7.0 * twoPi + 0.5, 0.5}, {-3.0 * twoPi - 0.5, twoPi - 0.5}};
    for (const Case& c : cases) {
        double a = c.in;
        Ephemeris::WrapTwoPi(a);
        EXPECT_NEAR(a, c.out, 1e-12) << c.in;
    }
    // Far-off and non-finite angles finish at once.
    double far = 1e15;
    Ephemeris::WrapTwoPi(far);
    EXPECT_GE(far, 0.0);
    EXPECT_LE(far, twoPi);
    double infinite = std::numeric_limits<double>::infinity();
    Ephemeris::WrapTwoPi(infinite);
    EXPECT_TRUE(std::isinf(infinite));
    double nan = std::numeric_limits<double>::quiet_NaN();
    Ephemeris::WrapTwoPi(nan);
    EXPECT_TRUE(std::isnan(nan));
}

TEST_F(EphemerisTest, StoredAxesFollowTheConfiguration)
{
    {
        Ephemeris e;
        EXPECT_TRUE(e.geocentricZIsUp);
        EXPECT_FALSE(e.zIsOnPrimeMeridian);
        EXPECT_FALSE(e.flipEphemerisZ);
        EXPECT_TRUE(e.dirty);
        ExpectNear(e.ToStoredGeocentric(Vector3(1, 2, 3), true), Vector3(1, 2, 3), 0.0);
        ExpectNear(e.ToStoredGeocentric(Vector3(1, 2, 3), false), Vector3(1, 2, -3), 0.0);
        ExpectNear(e.ToStoredHorizon(Vector3(1, 2, 3)), Vector3(2, 3, 1), 0.0);
    }
    Configuration::Set("geocentric-z-is-up", "false");
    Configuration::Set("z-is-on-prime-meridian", "true");
    Configuration::Set("flip-ephemeris-z", "true");
    {
        Ephemeris e;
        ExpectNear(e.ToStoredGeocentric(Vector3(1, 2, 3), true), Vector3(2, 3, 1), 0.0);
        ExpectNear(e.ToStoredGeocentric(Vector3(1, 2, 3), false), Vector3(2, 3, -1), 0.0);
        ExpectNear(e.ToStoredHorizon(Vector3(1, 2, 3)), Vector3(2, 3, -1), 0.0);
    }
    Configuration::Set("z-is-on-prime-meridian", "false");
    {
        Ephemeris e;
        ExpectNear(e.ToStoredGeocentric(Vector3(1, 2, 3), true), Vector3(1, 3, -2), 0.0);
        ExpectNear(e.ToStoredGeocentric(Vector3(1, 2, 3), false), Vector3(1, 3, 2), 0.0);

        // The stored vectors use the same mapping, the left-handed one too.
        e.Update(LocalTime(), Location(), false);
        const Vector3 g = e.equatorialToGeocentric * e.sunEquatorial;
        ExpectNear(e.sunGeocentric, Vector3(g.x, g.z, g.y), 1e-15);
        const Vector3 h = e.eclipticToHorizon * e.moonEcliptic;
        ExpectNear(e.moonHorizon, Vector3(h.y, h.z, -h.x), 1e-12);
    }
}

TEST_F(EphemerisTest, RecomputesOnlyWhenTimeOrPlaceChanges)
{
    Ephemeris e;
    const LocalTime time;
    const Location place;
    e.Update(time, place, true);
    EXPECT_FALSE(e.dirty);
    const Vector3 sentinel(7.0, 8.0, 9.0);

    e.sunHorizon = sentinel;
    e.Update(time, place, true);
    ExpectNear(e.sunHorizon, sentinel, 0.0);

    Location higher = place;
    higher.altitude += 1.0;
    e.Update(time, higher, true); // altitude alone is a change
    EXPECT_NE(e.sunHorizon, sentinel);

    e.sunHorizon = sentinel;
    LocalTime later = time;
    later.SetSeconds(0.5);
    e.Update(later, higher, true);
    EXPECT_NE(e.sunHorizon, sentinel);

    e.sunHorizon = sentinel;
    LocalTime otherZone = later;
    otherZone.SetDaylightSavingsTime(false);
    e.Update(otherZone, higher, true);
    EXPECT_NE(e.sunHorizon, sentinel);
    EXPECT_EQ(e.lastTime.GetDaylightSavingsTime(), false);
    EXPECT_EQ(e.lastLocation.altitude, higher.altitude);
}

// Right ascension (hours), declination and magnitude at the library defaults,
// from the 1990 elements; they match the August 2011 sky to about a degree.
// Venus, just past superior conjunction, has a phase angle of 2.5 degrees.
TEST_F(EphemerisTest, PlanetsAtTheLibraryDefaults)
{
    struct Case {
        int index;
        double raHours, decDegrees, magnitude;
    };
    const Case cases[] = {{0, 9.338, 12.07, -0.46}, {1, 10.221, 12.49, -3.84}, {3, 6.903, 23.43, 1.02},
                          {4, 2.522, 13.46, -2.63}, {5, 12.924, -3.42, 1.12}};
    Ephemeris e;
    e.Update(LocalTime(), Location(), true);
    for (const Case& c : cases) {
        double ra = 0, dec = 0, magnitude = 0;
        e.GetPlanet(c.index, &ra, &dec, &magnitude);
        EXPECT_NEAR(AngleDifference(Deg(ra), c.raHours * 15.0), 0.0, 0.02) << c.index;
        EXPECT_NEAR(Deg(dec), c.decDegrees, 0.01) << c.index;
        EXPECT_NEAR(magnitude, c.magnitude, 0.01) << c.index;
    }
    EXPECT_NEAR(e.earthRadiusVector, 1.0114, 1e-3);

    // The Earth has no record; indices outside the table touch nothing.
    double ra = -1, dec = -1, magnitude = -1;
    e.GetPlanet(2, &ra, &dec, &magnitude);
    EXPECT_EQ(ra, 0.0);
    ra = dec = magnitude = 42.0;
    e.GetPlanet(6, &ra, &dec, &magnitude);
    e.GetPlanet(-1, &ra, &dec, &magnitude);
    EXPECT_EQ(ra, 42.0);
    EXPECT_EQ(dec, 42.0);
    EXPECT_EQ(magnitude, 42.0);
}

TEST_F(EphemerisTest, PlanetsKeepToTheEclipticAndInnerPlanetsToTheSun)
{
    // Over two years: Mercury never strays beyond 28 degrees of the sun, Venus
    // beyond 47, and no planet beyond 9 degrees of the ecliptic. Venus and
    // Jupiter stay within their known brightness ranges, Venus dimming to
    // about -3 near inferior conjunction.
    LocalTime t = Utc(2010, 1, 1, 0, 0);
    for (int step = 0; step < 146; ++step, t.AddSeconds(5 * 86400)) {
        Ephemeris e;
        e.Update(t, Place(0.0, 0.0), true);
        Vector3 sun = e.sunEquatorial;
        sun.Normalize();
        for (int index : {0, 1, 3, 4, 5}) {
            double ra = 0, dec = 0, magnitude = 0;
            e.GetPlanet(index, &ra, &dec, &magnitude);
            const Vector3 p(std::cos(ra) * std::cos(dec), std::sin(ra) * std::cos(dec), std::sin(dec));
            const double eclipticLatitude =
                Deg(std::asin(std::sin(dec) * std::cos(e.obliquity) - std::cos(dec) * std::sin(e.obliquity) * std::sin(ra)));
            EXPECT_LT(std::fabs(eclipticLatitude), 9.0) << index << " step " << step;
            const double elongation = Deg(std::acos(Welkara::Clamp(p.Dot(sun), -1.0, 1.0)));
            if (index == 0) {
                EXPECT_LT(elongation, 28.5) << "step " << step;
            }
            if (index == 1) {
                EXPECT_LT(elongation, 47.5) << "step " << step;
                EXPECT_GT(magnitude, -5.0) << "step " << step;
                EXPECT_LT(magnitude, -2.8) << "step " << step;
            }
            if (index == 4) {
                EXPECT_GT(magnitude, -3.0);
                EXPECT_LT(magnitude, -1.6);
            }
        }
    }
}

TEST_F(EphemerisTest, PlanetsRefreshHourlyAndWhenTheClockGoesBack)
{
    auto venusRa = [](const Ephemeris& e) {
        double ra = 0, dec = 0, magnitude = 0;
        e.GetPlanet(1, &ra, &dec, &magnitude);
        return ra;
    };
    auto freshVenusRa = [&](const LocalTime& t) {
        Ephemeris e;
        e.Update(t, Place(0.0, 0.0), true);
        return venusRa(e);
    };

    Ephemeris e;
    LocalTime t = Utc(2011, 8, 22, 0, 0);
    e.Update(t, Place(0.0, 0.0), true);
    const double first = venusRa(e);
    EXPECT_EQ(first, freshVenusRa(t));

    t.AddSeconds(30 * 60); // within the hour: kept
    e.Update(t, Place(0.0, 0.0), true);
    EXPECT_EQ(venusRa(e), first);

    t.AddSeconds(31 * 60); // past the hour: refreshed
    e.Update(t, Place(0.0, 0.0), true);
    EXPECT_EQ(venusRa(e), freshVenusRa(t));
    EXPECT_NE(venusRa(e), first);

    // Set back by ten days: refreshed, not left stale.
    t.AddSeconds(-10 * 86400);
    e.Update(t, Place(0.0, 0.0), true);
    EXPECT_EQ(venusRa(e), freshVenusRa(t));

    // Dates before 1990 are computed as well.
    const LocalTime old = Utc(1987, 4, 10, 0, 0);
    e.Update(old, Place(0.0, 0.0), true);
    EXPECT_EQ(venusRa(e), freshVenusRa(old));
    EXPECT_NE(venusRa(e), 0.0);
}

} // namespace
