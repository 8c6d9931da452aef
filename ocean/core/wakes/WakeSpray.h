#pragma once
// A queued spray request of the wake sources, and the per-kind settings the
// wake manager starts its particle systems with.
#include <Marova/Vector3.h>

namespace Marova {

// Spray kinds index the wake manager's spray settings.
enum WakeSprayKind { WAKE_SPRAY = 0, BOW_SPRAY = 1 };

constexpr int kWakeSprayKindCount = 2;

struct WakeSpray {
    Vector3 position;
    bool hasVelocity = false;
    Vector3 velocity;
    double speed = 0.0;
    double time = 0.0;
    double size = 0.0;
    float transparency = 0.0f;
    double positionVariation = 0.0;
    double sizeFactor = 1.0;
    int kind = WAKE_SPRAY;
};

struct WakeSpraySettings {
    double velocityVariation = 0.2;
    double positionVariation = 2.0;   // world units
    double particleSize = 5.0;        // world units
    double sizeVariation = 0.2;
    double directionVariation = 0.2;
    double transparency = 0.5;
    double elevation = 0.0;
    double maximumLifetime = 0.7;
    double velocityScale = 0.7;
};

} // namespace Marova
