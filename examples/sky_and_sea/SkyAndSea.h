#pragma once
// The sky, its clouds and the sea of a host, drawn on the OpenGL context
// current on the calling thread: a whole frame loop over both libraries.
#include <Marova/Marova.h>
#include <Welkara/Welkara.h>

struct SkyAndSea {
    Welkara::Atmosphere atmosphere;
    Marova::ResourceLoader oceanFiles;
    Marova::Environment environment;
    Marova::Ocean* ocean = nullptr;
    // Set when the time, the weather or the clouds change: the sky's
    // reflection on the water is drawn again.
    bool skyChanged = true;

    SkyAndSea();
    ~SkyAndSea();
    SkyAndSea(const SkyAndSea&) = delete;
    SkyAndSea& operator=(const SkyAndSea&) = delete;

    // The sky at 14:00 with a deck of fair-weather cumulus, and the sea under
    // an 8 m/s wind from 30 degrees that blows the clouds too. False when
    // either library cannot start; the reason went to standard error.
    bool Start();

    // One wind for the sky and the sea, so that the clouds (and the shadows
    // they cast) drift the way the waves run: the bearing it blows from
    // (0 from the north, 90 from the east; north is -z, east +x) and its
    // speed, 0 or more. Both libraries take that bearing, the sky in degrees
    // and the sea in radians. Called by Start after the environment starts.
    void SetWind(double fromDegrees, double metresPerSecond);

    // One frame. modelview and projection are OpenGL's column-major arrays
    // (glGetDoublev): both libraries take the same ones.
    void DrawFrame(double seconds, const double modelview[16], const double projection[16], int width, int height);
};
