#pragma once
// The arrow keys' flight, apart from the view that times it so that the
// frame benchmark flies the same way: the camera moves along the axes of the
// view drawn last, and only the user's flight is kept over the land.
#include "scene/Scene.h"

// Units (metres) a second of the view's clock.
constexpr double kFlightSpeed = 1000.0;

struct FlightKeys {
    bool left = false;
    bool right = false;
    bool forward = false;
    bool back = false;

    bool Any() const { return left || right || forward || back; }
};

// Moves the scene's camera by distance for each key held, along the axes of
// the modelview the last frame left (OpenGL's column order). In interactive
// mode, with the terrain clamp on, the scene then keeps a moving camera over
// the ground and under its cloud decks.
void FlyCamera(Scene& scene, const double modelview[16], const FlightKeys& keys, double distance, bool clamp);
