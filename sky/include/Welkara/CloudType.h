#pragma once
// The kinds of cloud deck the factory makes; a deck keeps its kind as an int.

namespace Welkara {

namespace CloudType {

enum Value : int {
    CirroCumulus = 0,
    Cirrus = 1,
    Stratus = 2,
    CumulusMediocris = 3,
    CumulusCongestus = 4,
    CumulusCongestusHiRes = 5, // a congestus deck with high-resolution puffs
    Cumulonimbus = 6,
    Stratocumulus = 7,         // volumetric
    StratocumulusParticle = 8,
    ToweringCumulus = 9,
    Sandstorm = 10,            // a congestus deck shaped into low dust
};

constexpr int kCount = 11;

} // namespace CloudType

} // namespace Welkara
