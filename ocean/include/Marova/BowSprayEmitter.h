#pragma once
// One spray emitter at a ship's bow.

namespace Marova {

struct BowSprayEmitter {
    int count = 0;              // sprays per spray period
    float offsetSide = 0.0f;    // along the local east vector
    float offsetForward = 0.0f; // along the heading
    float offsetUp = 0.0f;      // along the local up vector
    double velocityScale = 1.0; // spray speed = this * ship speed
    double sprayArgument = 1.0; // size factor
};

} // namespace Marova
