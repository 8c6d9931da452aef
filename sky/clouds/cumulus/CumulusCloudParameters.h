#pragma once
// The growth and optics settings of a cumulus deck, read from the sky
// configuration under the deck's type name and copied into every cloud it
// makes. The record keeps them (after the unit conversions) in this order.
#include <Welkara/Extension/CloudDeck.h>
#include <Welkara/UnitScale.h>

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace Welkara {

class RecordReader;
class RecordWriter;

struct CumulusCloudParameters {
    // Set per cloud before it is made (local x, y, z).
    double width = 0.0;
    double height = 0.0;
    double depth = 0.0;
    // The growth automaton's probabilities.
    double vaporProbability = 0.0;
    double transitionProbability = 0.0;
    double extinctionProbability = 0.0;
    double initialVaporProbability = 0.0;
    // Edge of one voxel, world units.
    double voxelDimension = 0.0;
    std::int32_t initialEvolveSteps = 0;
    std::int32_t timeStepInterval = 0; // seconds
    // Droplet radius (world units), water content, albedo and droplets per
    // cubic centimetre give each voxel its optical depth.
    double dropletSize = 0.0;
    double waterContent = 0.0;
    double albedo = 0.0;
    double dropletsPerCubicCm = 0.0;
    double maxSpinRate = 0.0;
    float ambientScattering = 0.0f;
    float ambientScatteringHiRes = 0.0f;
    // Light attenuation length inside the cloud, world units; 0 uses the
    // stream's default.
    double attenuation = 0.0;
    double attenuationHiRes = 0.0;
    double minimumCloudDistanceScale = 1.0;
    double verticalGradient = 0.0;

    static constexpr std::size_t kRecordBytes = 152;

    // What the deck's growth setter takes, and so a record: seeding runs the
    // initial steps on every cloud it makes (the shipped decks run 8 to 30),
    // and a cloud's fade times its growth step in 32-bit milliseconds.
    static constexpr std::int32_t kMaxInitialEvolveSteps = 100;
    static constexpr std::int32_t kMaxTimeStepInterval = 4294967;
    // 0 or fewer steps: none.
    static bool IsInitialEvolveCount(std::int32_t steps) { return steps <= kMaxInitialEvolveSteps; }
    static bool IsTimeStepInterval(std::int32_t seconds) { return seconds >= 0 && seconds <= kMaxTimeStepInterval; }
    // Every puff's spin would be NaN.
    static bool IsSpinRate(double rate) { return std::isfinite(rate); }
    // A puff of a metre at least (a deck of smaller ones holds only the few
    // clouds its budget of cells allows) and no wider than a deck.
    static constexpr double kMinVoxelDimension = 1.0 * UnitScale;
    static bool IsVoxelDimension(double size)
    {
        return size >= kMinVoxelDimension && size <= CloudLayer::kMaxBaseSize;
    }

    // The suffixes of the keys that have no built-in value: the
    // configuration file must hold them.
    static constexpr const char* kRequiredKeys[] = {
        "-voxel-dimension", "-extinction-probability", "-transition-probability", "-vapor-probability",
        "-initial-vapor-probability", "-initial-evolve", "-time-step-interval", "-droplet-size",
        "-water-content", "-albedo", "-droplets-per-cubic-cm"};

    // Reads the keys "<typeName>-voxel-dimension" onward.
    void ReadSettings(const char* typeName);
    void Write(RecordWriter& writer) const;
    // False (this record unchanged) when the input is short or holds a
    // growth setting the setter refuses or a voxel dimension out of bounds.
    bool Read(RecordReader& reader);
};

} // namespace Welkara
