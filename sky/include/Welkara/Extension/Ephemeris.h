#pragma once
// Extension API (decks, sky models, effects, renderer back-ends); hosts include <Welkara/Welkara.h>.
// Positions of the sun, the moon and five planets for the simulated local time
// and place, the moon's phase and distance, sidereal time and the rotations
// between the ecliptic, equatorial, geocentric and horizon frames.
//
// Low-precision analytic series: the sun to about 0.01 degree, the moon to a
// few tenths of a degree, the planets to about a degree. Angles in radians.
//
// Frames: ecliptic and equatorial are geocentric, x toward the equinox. The
// geocentric frame turns with the Earth: x on the prime meridian, z to the
// north pole. The matrices' horizon frame has x south, y east, z up; the
// horizon vectors below are stored in the library's local axes instead
// (x east, y up, z south), and the geocentric vectors in the axes the
// configuration picks. The sky and its effects read the fields directly.
#include <Welkara/LocalTime.h>
#include <Welkara/Location.h>
#include <Welkara/Matrix3.h>
#include <Welkara/MemObject.h>
#include <Welkara/Vector3.h>

namespace Welkara {

class Ephemeris : public MemObject {
public:
    struct Planet {
        // -infinity until first computed.
        double lastEpochDay;
        double rightAscension;
        double declination;
        double visualMagnitude;
    };

    static constexpr int PlanetCount = 6;
    // Index of the Earth in the planet table; its record is never filled.
    static constexpr int EarthIndex = 2;

    // Reads "geocentric-z-is-up" (true), "z-is-on-prime-meridian" (false) and
    // "flip-ephemeris-z" (false); the first Update always computes.
    Ephemeris();

    // Recomputes everything when the time or the place differs from the last
    // call's (or on the first call). rightHanded is the renderer's handedness:
    // a left-handed renderer gets the geocentric vectors' last axis negated.
    void Update(const LocalTime& time, const Location& location, bool rightHanded);

    // Right ascension, declination (radians, equator of date) and visual
    // magnitude of planet 0 to 5 (0 Mercury, 1 Venus, 3 Mars, 4 Jupiter,
    // 5 Saturn); any other index leaves the outputs untouched.
    void GetPlanet(int index, double* rightAscension, double* declination, double* magnitude) const;

    // Brings an angle into [0, 2 pi]. Non-finite angles are left as they are.
    static void WrapTwoPi(double& angle);

    // The elevation seen through a standard atmosphere.
    static double Refract(double elevation);

    // A matrix-frame horizon vector in the stored horizon axes.
    Vector3 ToStoredHorizon(const Vector3& horizon) const;
    // A geocentric vector in the stored geocentric axes.
    Vector3 ToStoredGeocentric(const Vector3& geocentric, bool rightHanded) const;

    Matrix3 equatorialToHorizon;
    Matrix3 eclipticToHorizon;
    Matrix3 eclipticToEquatorial;
    Matrix3 equatorialToGeocentric;
    Matrix3 horizonToEquatorial;
    Matrix3 horizonToGeocentric;
    Matrix3 geocentricToEquatorial;
    Matrix3 geocentricToHorizon;
    Matrix3 horizonToEcliptic;

    // As computed by the series, not wrapped.
    double sunEclipticLongitude = 0.0;
    double moonIlluminatedFraction = 0.0;
    // Moon minus sun longitude in [0, 2 pi]: 0 new, pi full.
    double moonAge = 0.0;
    // From the observer, not from the Earth's centre.
    double moonDistanceKm = 0.0;
    // Greenwich and local mean sidereal time, not wrapped.
    double gmst = 0.0;
    double lst = 0.0;
    Matrix3 precession;
    // Julian centuries since J2000.0 in terrestrial and universal time.
    double centuriesTT = 0.0;
    double centuriesUT = 0.0;
    // Days since Julian date 2447891.5, universal time.
    double epochDays = 0.0;

    // Moon in Earth radii, sun in astronomical units.
    Vector3 moonEquatorial;
    Vector3 sunEquatorial;
    Vector3 moonEcliptic;
    Vector3 sunEcliptic;
    // Stored horizon axes; the sun's elevation includes refraction when
    // "do-refraction" (true) is on.
    Vector3 sunHorizon;
    Vector3 moonHorizon;
    Vector3 moonGeocentric;
    Vector3 sunGeocentric;

    bool geocentricZIsUp = true;
    bool zIsOnPrimeMeridian = false;
    bool flipEphemerisZ = false;

    double earthRadiusVector = 0.0;
    double earthHeliocentricLongitude = 0.0;
    double obliquity = 0.0;

    LocalTime lastTime;
    Location lastLocation;
    bool dirty = true;

    Planet planets[PlanetCount];

private:
    bool TakeInputs(const LocalTime& time, const Location& location);
    void ComputeFrames(double longitudeDegrees, double latitudeDegrees);
    void ComputeSun(bool rightHanded);
    void ComputeMoon(bool rightHanded);
    void ComputeEarth();
    void ComputePlanet(int index);
};

} // namespace Welkara
