#pragma once
// One cell of a cumulus cloud's grid: a puff whose flags hold the growth
// automaton's states and whose opacity follows from the droplet optics.
#include "Metaball.h"

#include <cstddef>
#include <cstdint>

namespace Welkara {

class RandomNumberGenerator;
class RecordReader;
class RecordWriter;

// A voxel in a cloud record: 73 bytes, little-endian, packed.
struct VoxelRecord {
    float opticalDepth = 0.0f;
    bool cloud = false;
    bool vapor = false;
    bool activation = false;
    bool litByLightning = false;
    float radius = 0.0f; // the puff's, already times the diagonal
    float maxSpinRate = 0.0f;
    double position[3] = {0.0, 0.0, 0.0}; // from the cloud's origin
    Color litColor;      // alpha: opacity
    Color billboardColor;
    std::uint8_t atlasIndex = 0;

    static constexpr std::size_t kBytes = 73;
    void Write(RecordWriter& writer) const;
    // State bytes other than 0 and 1 are refused.
    bool Read(RecordReader& reader);
};

class Voxel : public Metaball {
public:
    enum Flag : std::uint8_t {
        kCloud = 1,
        kVapor = 2,
        kActivation = 4,
        kLitByLightning = 8,
        kVanishing = 32, // just lost the cloud state; drawn while it fades out
    };

    // A voxel without a billboard, whose optical depth is that of a cell of
    // voxelSize; the billboard comes when it first turns to cloud.
    Voxel(double voxelSize, double dropletSize, double dropletsPerCubicCm);
    // A voxel with its billboard in the slot: a puff of radius x the diagonal,
    // whose optical depth is that of the radius.
    Voxel(float radius, double dropletSize, double dropletsPerCubicCm, float maxSpinRate, std::uint8_t atlasIndex,
          float spinAngle, float spinRate, bool shaderLayout, const BillboardBufferSlot& slot);
    // A restored voxel. Atlas cells 0, 9 and 13 spin at random; the opacity
    // is the record's.
    Voxel(const VoxelRecord& record, RandomNumberGenerator* random, bool shaderLayout,
          const BillboardBufferSlot& slot);

    VoxelRecord ToRecord() const;

    bool Has(std::uint8_t flag) const { return (flags & flag) != 0; }
    void Set(std::uint8_t flag, bool on) { flags = on ? (flags | flag) : (flags & ~flag); }

    std::uint8_t flags = 0;
    float opticalDepth = 0.0f;

private:
    void SetOptics(double path, double dropletSize, double dropletsPerCubicCm);
};

} // namespace Welkara
