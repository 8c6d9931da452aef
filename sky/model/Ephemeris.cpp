/*
 * Computes the positions of the sun, moon and planets for a time and place from short series and
 * orbital elements, and the rotations between the ecliptic, equatorial, horizon and geocentric
 * frames. Update drives it all and returns early when neither the inputs nor the dirty flag ask
 * for work. The order inside it is fixed by shared members: the frames come first, the moon needs
 * the sun's longitude, and the planets need the Earth's longitude and radius. Sun, moon and Earth
 * are redone on every recomputation, a planet only after an hour of simulated time.
 */
#include <Welkara/Extension/Ephemeris.h>

#include "RadiansToDegrees.h"

#include <Welkara/Extension/Configuration.h>
#include <Welkara/Extension/MathFunctions.h>

#include <cmath>
#include <limits>

namespace Welkara {

namespace {

constexpr double EarthRadiusKm = 6378.137;
constexpr double DaysPerTropicalYear = 365.242191;
// Planets move little in an hour of simulated time.
constexpr double PlanetRefreshDays = 1.0 / 24.0;

// Orbital elements at the 1990 epoch; angles in degrees.
struct OrbitalElements {
    double periodYears;
    double longitudeAtEpoch;
    double longitudeOfPerihelion;
    double eccentricity;
    double semiMajorAxis;
    double inclination;
    double ascendingNode;
    double angularDiameterArcsec;
    double magnitudeAt1AU;
};

const OrbitalElements ElementsInDegrees[Ephemeris::PlanetCount] = {
    {0.240852, 60.750646, 77.299833, 0.205633, 0.387099, 7.00454, 48.21274, 6.74, -0.42},       // Mercury
    {0.615211, 88.455855, 131.430236, 0.006778, 0.723332, 3.394535, 76.58982, 16.92, -4.4},     // Venus
    {1.00004, 99.403308, 102.768413, 0.016713, 1.0, 0.0, 0.0, 0.0, 0.0},                        // Earth
    {1.880932, 240.739474, 335.874939, 0.093396, 1.523688, 1.849736, 49.480308, 9.36, -1.52},   // Mars
    {11.863075, 90.638185, 14.170747, 0.048482, 5.202561, 1.303613, 100.353142, 196.74, -9.4},  // Jupiter
    {29.471362, 287.690033, 92.861407, 0.055581, 9.554747, 2.48898, 113.576139, 165.6, -8.88},  // Saturn
};

// Holds the elements with their angles in radians, converted once so that the orbit functions can
// pass them straight to sin and cos.
struct OrbitTable {
    OrbitalElements planet[Ephemeris::PlanetCount];

    OrbitTable()
    {
        for (int i = 0; i < Ephemeris::PlanetCount; ++i) {
            OrbitalElements e = ElementsInDegrees[i];
            e.longitudeAtEpoch = DegreesToRadians(e.longitudeAtEpoch);
            e.longitudeOfPerihelion = DegreesToRadians(e.longitudeOfPerihelion);
            e.inclination = DegreesToRadians(e.inclination);
            e.ascendingNode = DegreesToRadians(e.ascendingNode);
            planet[i] = e;
        }
    }
};

const OrbitalElements& Elements(int index)
{
    // Built on the first call, so it does not depend on the order in which static objects are
    // initialized. The index is not checked; it must be below PlanetCount.
    static const OrbitTable table;
    return table.planet[index];
}

// Heliocentric ecliptic longitude on the orbit (radians, wrapped) for a day
// count since the epoch.
double HeliocentricLongitude(const OrbitalElements& e, double epochDays)
{
    // The angle swept since the epoch at constant speed. The sine term then adds the first-order
    // correction for the ellipse: for the Earth at day 0 the mean anomaly is 99.40 - 102.77 =
    // -3.37 degrees, the correction about -0.11 degrees and the longitude 99.29.
    double meanAnomalyBase = TwoPi() / DaysPerTropicalYear * epochDays / e.periodYears;
    Ephemeris::WrapTwoPi(meanAnomalyBase);
    double longitude = meanAnomalyBase +
                       2.0 * e.eccentricity * std::sin(meanAnomalyBase + e.longitudeAtEpoch - e.longitudeOfPerihelion) +
                       e.longitudeAtEpoch;
    Ephemeris::WrapTwoPi(longitude);
    return longitude;
}

// Distance from the sun by the ellipse equation, in the unit of the semi-major axis. Mars ranges
// from 1.523688 * (1 - 0.093396), about 1.38, at perihelion to about 1.67 on the far side.
double RadiusVector(const OrbitalElements& e, double longitude)
{
    return e.semiMajorAxis * (1.0 - e.eccentricity * e.eccentricity) /
           (1.0 + e.eccentricity * std::cos(longitude - e.longitudeOfPerihelion));
}

} // namespace

Ephemeris::Ephemeris()
{
    for (Planet& planet : planets) {
        // Minus infinity makes the first time difference infinite, so every planet is computed on
        // the first update.
        planet.lastEpochDay = -std::numeric_limits<double>::infinity();
        planet.rightAscension = 0.0;
        planet.declination = 0.0;
        planet.visualMagnitude = 0.0;
    }
    // These axis settings are read once per object, unlike do-refraction, which ComputeSun reads
    // each time it runs.
    Configuration::GetBool("geocentric-z-is-up", geocentricZIsUp);
    Configuration::GetBool("z-is-on-prime-meridian", zIsOnPrimeMeridian);
    Configuration::GetBool("flip-ephemeris-z", flipEphemerisZ);
}

// A bad index leaves the outputs untouched, so callers should set them beforehand. Update skips
// the Earth, whose entry keeps the zeros from the constructor.
void Ephemeris::GetPlanet(int index, double* rightAscension, double* declination, double* magnitude) const
{
    if (index < 0 || index >= PlanetCount) return;
    *rightAscension = planets[index].rightAscension;
    *declination = planets[index].declination;
    *magnitude = planets[index].visualMagnitude;
}

void Ephemeris::WrapTwoPi(double& angle)
{
    // fmod rather than repeated subtraction: a far-off date must not spin
    // for millions of turns, nor an infinite one for ever.
    if (!std::isfinite(angle)) return;
    // An angle of exactly one turn is kept, so the result can be 2 pi as well as 0. fmod keeps the
    // sign, hence the added turn: -pi/2 becomes 3 pi/2.
    if (angle > TwoPi() || angle < 0.0) {
        angle = std::fmod(angle, TwoPi());
        if (angle < 0.0) angle += TwoPi();
    }
}

// Adds the bending of light by the air to a true elevation, in radians. At 0 the polynomial gives
// 1735 arcseconds, about 0.48 degrees; at 10 degrees the lift is only about 317 arcseconds. At
// -0.575 degrees it is about 0.575 degrees, which puts the body on the apparent horizon.
double Ephemeris::Refract(double elevation)
{
    // Bands compared in radians, so that an elevation made by DegreesToRadians
    // from a band's edge falls in the band that starts there.
    double arcseconds = 0.0;
    if (elevation > DegreesToRadians(85.0)) {
        arcseconds = 0.0;
    } else if (elevation >= DegreesToRadians(5.0)) {
        const double t = std::tan(elevation);
        arcseconds = 58.1 / t - 0.07 / (t * t * t) + 0.000086 / (t * t * t * t * t);
    } else if (elevation >= DegreesToRadians(-0.575)) {
        const double e = RadiansToDegrees(elevation);
        arcseconds = 1735.0 - 518.2 * e + 103.4 * e * e - 12.79 * e * e * e + 0.711 * e * e * e * e;
    } else {
        // The tangent is negative here, so the correction stays positive and shrinks as the body
        // sinks.
        arcseconds = -20.774 / std::tan(elevation);
    }
    return elevation + DegreesToRadians(arcseconds / 3600.0);
}

// The computed axes are x south, y east, z up; stored they become x east, y up, z south, or z
// north when flipped. Code that takes y as the sine of the elevation relies on this.
Vector3 Ephemeris::ToStoredHorizon(const Vector3& h) const
{
    Vector3 stored(h.y, h.z, h.x);
    if (flipEphemerisZ) stored.z = -stored.z;
    return stored;
}

// The input has the pole on z and the prime meridian on x. Each of the three layouts is a pure
// rotation, so negating one axis at the end is what makes the result left-handed.
Vector3 Ephemeris::ToStoredGeocentric(const Vector3& g, bool rightHanded) const
{
    Vector3 stored;
    if (geocentricZIsUp) {
        stored = g;
    } else if (zIsOnPrimeMeridian) {
        stored = Vector3(g.y, g.z, g.x);
    } else {
        stored = Vector3(g.x, g.z, -g.y);
    }
    if (!rightHanded) stored.z = -stored.z;
    return stored;
}

// Stores the inputs as well as comparing them, and Update computes from the stored copies. A NaN
// coordinate counts as changed on every call.
bool Ephemeris::TakeInputs(const LocalTime& time, const Location& location)
{
    const bool changed =
        time.GetSeconds() != lastTime.GetSeconds() || time.GetMinute() != lastTime.GetMinute() ||
        time.GetYear() != lastTime.GetYear() || time.GetMonth() != lastTime.GetMonth() ||
        time.GetDay() != lastTime.GetDay() || time.GetHour() != lastTime.GetHour() ||
        time.GetTimeZone() != lastTime.GetTimeZone() ||
        time.GetDaylightSavingsTime() != lastTime.GetDaylightSavingsTime() ||
        location.latitude != lastLocation.latitude || location.longitude != lastLocation.longitude ||
        location.altitude != lastLocation.altitude;
    if (changed) {
        lastTime = time;
        lastLocation = location;
    }
    return changed;
}

void Ephemeris::Update(const LocalTime& time, const Location& location, bool rightHanded)
{
    // TakeInputs has to stand first: with the operands swapped, a set dirty flag would skip it and
    // the update would run on the old time and place.
    if (!TakeInputs(time, location) && !dirty) return;
    dirty = false;

    // The TT count drives the sun and moon series, the UT count the Earth's rotation, and the 1990
    // day count the planets' elements.
    centuriesTT = lastTime.GetEpoch2000Centuries(true);
    centuriesUT = lastTime.GetEpoch2000Centuries(false);
    epochDays = lastTime.GetEpoch1990Days(false);

    const double t = centuriesTT;
    precession = Matrix3::FromRz(0.01118 * t) * Matrix3::FromRy(-0.00972 * t) * Matrix3::FromRz(0.01118 * t);

    ComputeFrames(lastLocation.longitude, lastLocation.latitude);
    ComputeSun(rightHanded);
    ComputeMoon(rightHanded);
    ComputeEarth();
    for (int i = 0; i < PlanetCount; ++i) {
        if (i != EarthIndex) ComputePlanet(i);
    }
}

// Matrices act on column vectors, so the rightmost factor applies first. Precession is part of
// equatorialToHorizon, but not of eclipticToHorizon, which carries the sun and moon.
void Ephemeris::ComputeFrames(double longitudeDegrees, double latitudeDegrees)
{
    gmst = 4.894961 + 230121.675315 * centuriesUT;
    lst = gmst + DegreesToRadians(longitudeDegrees);
    obliquity = 0.409093 - 0.000227 * centuriesTT;

    // Turning by -LST puts the local meridian on x; tilting by the colatitude
    // then brings the pole up to the latitude: x south, y east, z up.
    const Matrix3 siderealToHorizon =
        Matrix3::FromRy(DegreesToRadians(latitudeDegrees) - Pi() / 2.0) * Matrix3::FromRz(-lst);

    eclipticToEquatorial = Matrix3::FromRx(obliquity);
    equatorialToHorizon = siderealToHorizon * precession;
    eclipticToHorizon = siderealToHorizon * eclipticToEquatorial;
    equatorialToGeocentric = Matrix3::FromRz(-gmst);
    // A transpose inverts only a pure rotation, so the matrices transposed here must stay free of
    // scale.
    horizonToEquatorial = equatorialToHorizon.Transpose();
    horizonToGeocentric = equatorialToGeocentric * horizonToEquatorial;
    geocentricToEquatorial = equatorialToGeocentric.Transpose();
    geocentricToHorizon = equatorialToHorizon * geocentricToEquatorial;
    horizonToEcliptic = eclipticToHorizon.Inverse();
}

void Ephemeris::ComputeSun(bool rightHanded)
{
    const double t = centuriesTT;
    const double m = 6.24 + 628.302 * t;
    const double lambda = 4.895048 + 628.331951 * t + (0.033417 - 0.000084 * t) * std::sin(m) +
                          0.000351 * std::sin(2.0 * m);
    const double r = 1.00014 - (0.016708 - 0.000042 * t) * std::cos(m) - 0.000141 * std::cos(2.0 * m);
    // Kept unwrapped; ComputeMoon wraps its own copy.
    sunEclipticLongitude = lambda;

    sunEcliptic = Vector3(r * std::cos(lambda), r * std::sin(lambda), 0.0);
    sunEquatorial = eclipticToEquatorial * sunEcliptic;
    sunGeocentric = ToStoredGeocentric(equatorialToGeocentric * sunEquatorial, rightHanded);
    sunHorizon = ToStoredHorizon(eclipticToHorizon * sunEcliptic);

    bool refraction = true;
    Configuration::GetBool("do-refraction", refraction);
    // Only sunHorizon is refracted; the equatorial and geocentric positions stay geometric.
    // Changing y alone keeps the azimuth but alters the length slightly, so users of the direction
    // should normalize it.
    if (refraction) {
        const double length = sunHorizon.Length();
        if (length > 0.0) {
            const double elevation = Refract(std::asin(Clamp(sunHorizon.y / length, -1.0, 1.0)));
            sunHorizon.y = std::sin(elevation) * length;
        }
    }
}

// The series give longitude, latitude and parallax in radians. The inverse of the parallax is the
// distance in Earth radii, about 60.3 for the leading term, and the moon's vectors are in that
// unit.
void Ephemeris::ComputeMoon(bool rightHanded)
{
    const double t = centuriesTT;
    const double d = 5.1985 + 7771.3772 * t;
    const double m = 6.23 + 628.3019 * t;
    const double mp = 2.3554 + 8328.6911 * t;
    const double f = 1.628 + 8433.4663 * t;

    double lambda = 3.8104 + 8399.7091 * t + 0.1098 * std::sin(mp) + 0.0222 * std::sin(2.0 * d - mp) +
                    0.0115 * std::sin(2.0 * d) + 0.0037 * std::sin(2.0 * mp) - 0.0032 * std::sin(m) -
                    0.002 * std::sin(2.0 * f) + 0.001 * std::sin(2.0 * d - 2.0 * mp) +
                    0.001 * std::sin(2.0 * d - m - mp) + 0.0009 * std::sin(2.0 * d + mp) +
                    0.0008 * std::sin(2.0 * d - m) + 0.0007 * std::sin(mp - m) - 0.0006 * std::sin(d) -
                    0.0005 * std::sin(mp + m);
    const double beta = 0.0895 * std::sin(f) + 0.0049 * std::sin(mp + f) + 0.0048 * std::sin(mp - f) +
                        0.003 * std::sin(2.0 * d - f) + 0.001 * std::sin(2.0 * d + f - mp) +
                        0.0008 * std::sin(2.0 * d - f - mp) + 0.0006 * std::sin(2.0 * d + f);
    const double parallax = 0.016593 + 0.000904 * std::cos(mp) + 0.000166 * std::cos(2.0 * d - mp) +
                            0.000137 * std::cos(2.0 * d) + 0.000049 * std::cos(2.0 * mp) +
                            0.000015 * std::cos(2.0 * d + mp) + 0.000009 * std::cos(2.0 * d - m);
    const double r = 1.0 / parallax;

    moonEcliptic = Vector3(r * std::cos(beta) * std::cos(lambda), r * std::cos(beta) * std::sin(lambda),
                           r * std::sin(beta));
    moonEquatorial = eclipticToEquatorial * moonEcliptic;
    moonGeocentric = ToStoredGeocentric(equatorialToGeocentric * moonEquatorial, rightHanded);
    moonHorizon = ToStoredHorizon(eclipticToHorizon * moonEcliptic);

    // The observer stands one Earth radius up from the centre: the stored
    // horizon axes have y up, whatever the flip of z.
    moonDistanceKm = EarthRadiusKm * (moonHorizon - Vector3(0.0, 1.0, 0.0)).Length();

    double sunLongitude = sunEclipticLongitude;
    WrapTwoPi(lambda);
    WrapTwoPi(sunLongitude);
    // The angle by which the moon leads the sun: 0 at new moon, pi at full. The lit fraction
    // follows from it, 0.5 at pi/2.
    moonAge = lambda - sunLongitude;
    WrapTwoPi(moonAge);
    moonIlluminatedFraction = (1.0 - std::cos(moonAge)) / 2.0;
}

void Ephemeris::ComputeEarth()
{
    const OrbitalElements& earth = Elements(EarthIndex);
    earthHeliocentricLongitude = HeliocentricLongitude(earth, epochDays);
    earthRadiusVector = RadiusVector(earth, earthHeliocentricLongitude);
}

void Ephemeris::ComputePlanet(int index)
{
    Planet& planet = planets[index];
    // Either way: a clock set back must refresh the planets as well.
    if (!(std::fabs(epochDays - planet.lastEpochDay) >= PlanetRefreshDays)) return;
    planet.lastEpochDay = epochDays;

    const OrbitalElements& e = Elements(index);
    const double l = HeliocentricLongitude(e, epochDays);
    const double r = RadiusVector(e, l);
    // Latitude above the ecliptic as seen from the sun. Wrapping it does not alter the cosine and
    // tangent taken below.
    double psi = std::asin(std::sin(l - e.ascendingNode) * std::sin(e.inclination));
    WrapTwoPi(psi);
    const double lProjected =
        std::atan2(std::sin(l - e.ascendingNode) * std::cos(e.inclination), std::cos(l - e.ascendingNode)) +
        e.ascendingNode;
    const double rProjected = r * std::cos(psi);

    const double earthL = earthHeliocentricLongitude;
    const double earthR = earthRadiusVector;
    double lambda = 0.0;
    // The split keeps each denominator positive, so atan needs no quadrant fix: Mercury and Venus
    // stay nearer the sun than the Earth does, the others farther out.
    if (e.semiMajorAxis < 1.0) {
        lambda = std::atan(rProjected * std::sin(earthL - lProjected) /
                           (earthR - rProjected * std::cos(earthL - lProjected))) +
                 earthL + Pi();
    } else {
        lambda = std::atan(earthR * std::sin(lProjected - earthL) /
                           (rProjected - earthR * std::cos(lProjected - earthL))) +
                 lProjected;
    }
    WrapTwoPi(lambda);
    const double beta = std::atan(rProjected * std::tan(psi) * std::sin(lambda - lProjected) /
                                  (earthR * std::sin(lProjected - earthL)));

    planet.rightAscension = std::atan2(std::sin(lambda) * std::cos(obliquity) - std::tan(beta) * std::sin(obliquity),
                                       std::cos(lambda));
    planet.declination = std::asin(std::cos(beta) * std::sin(obliquity) * std::sin(lambda) +
                                   std::sin(beta) * std::cos(obliquity));

    // Distance from the Earth by the law of cosines, with the angle taken between the two
    // longitudes.
    const double rho = std::sqrt(earthR * earthR + r * r - 2.0 * earthR * r * std::cos(l - earthL));
    if (index == 1) {
        // The phase angle: lambda - l folded into [0, 180] degrees. Unfolded,
        // the cubic term sends Venus tens of magnitudes too bright.
        double phase = lambda - l;
        WrapTwoPi(phase);
        if (phase > Pi()) phase = TwoPi() - phase;
        const double u = RadiansToDegrees(phase);
        planet.visualMagnitude = 5.0 * std::log10(rho * r) - 4.34 + 0.013 * u + 4.2e-7 * u * u * u;
    } else {
        // The root is 1 for a fully lit disc; at half phase it is about 0.71, which makes the
        // planet 0.75 magnitudes fainter.
        planet.visualMagnitude =
            5.0 * std::log10(rho * r / std::sqrt((1.0 + std::cos(lambda - l)) / 2.0)) + e.magnitudeAt1AU;
    }
}

} // namespace Welkara
