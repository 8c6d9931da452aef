#pragma once
// The shape and wake settings of one ship, handed to its WakeGenerator. The
// constructor fills the defaults, reading the keys that have one in
// "Marova.config". Lengths are in world units.
#include <Marova/BowSprayEmitter.h>
#include <Marova/MarovaAllocator.h>

#include <vector>

namespace Marova {

struct WakeGeneratorParameters {
    using EmitterList = std::vector<BowSprayEmitter, MarovaAllocator<BowSprayEmitter>>;

    WakeGeneratorParameters();

    bool spraysEnabled = false;
    double bowSprayOffset = 50.0;     // also the leeward dampener's bow point
    EmitterList bowSprayEmitters;     // one default emitter
    bool bowWaveEnabled = true;
    double bowOffset = 50.0;
    double bowWaveScale = 1.0;
    double bowWaveMaximum = -1.0;     // amplitude cap when above 0
    double bowSetbackMinimum = 0.0;   // above 0 also the bow sprays' particle size
    bool sternWaveEnabled = true;
    double sternOffset = -50.0;
    double length = 100.0;
    double beam = 20.0;
    double draft = 5.0;
    bool propWashEnabled = true;
    double propellerOffset = 0.0;
    double propWashWidthMultiplier = 1.5;
    double propWashFadeTime = 1000.0;
    int hullSprayCount = 0;           // per spray period
    double hullSprayStart = 40.0;     // hull sprays lie between start and end
    double hullSprayEnd = -50.0;
    double hullSprayVelocityScale = 0.5;
    double hullSprayArgument = 1.0;   // size factor
    double hullSprayHeight = 0.0;
    double bowWakeSizeMultiplier = 1.0;
    double sternWakeSizeMultiplier = 1.0;
    float hullWakeWidthScale = 0.0f;
    float hullWakeLengthScale = 0.0f;
    float maxFoamSpeed = 15.0f;
    float minFoamSpeed = 8.0f;
};

} // namespace Marova
