#pragma once
// The scene's wind in each library's terms. The scene states a wind as its
// dialogs and its tour do: a heading in degrees, which the sky takes as it
// is, and a speed in metres per second, which blows the other way when
// negative. The sea takes the same heading in radians, and no negative
// speed: it takes the opposite heading instead.
#include <Marova/WindFetch.h>
#include <Welkara/Matrix4.h>
#include <Welkara/WindVolume.h>

// The sky's wind: one band from the ground to 100 km.
Welkara::WindVolume SkyWind(double heading, double speed);

// The sea's wind: one fetch, 100 km long.
Marova::WindFetch SeaWind(double heading, double speed);

// The scene's heading of a wind in the sea's direction (radians).
double HeadingFromSea(double direction);

// The cloud shadow map's world-to-texture matrix the given seconds after the
// map was made, under the wind: the shadows go with the clouds, which the
// sky blows toward the heading opposite the one the wind comes from (a wind
// from the east carries them west, toward -x).
Welkara::Matrix4 DriftedShadowMatrix(const Welkara::Matrix4& shadowMatrix, double heading, double speed,
    double seconds);
