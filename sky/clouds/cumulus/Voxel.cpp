/*
 * Gives a cumulus grid cell its optics and moves it to and from its saved record. Droplet size,
 * droplet count and path length yield an optical depth, and that yields the opacity. A restored
 * voxel skips this calculation and takes both values from its record. Write and Read must handle
 * the same fields in the same order, since the record carries no tags.
 */
#include "Voxel.h"

#include "clouds/CloudRecordIO.h"

#include <Welkara/Extension/MathFunctions.h>
#include <Welkara/RandomNumberGenerator.h>

#include <cmath>

namespace Welkara {

namespace {

void WriteColor(RecordWriter& writer, const Color& c)
{
    writer.WriteFloat(c.r);
    writer.WriteFloat(c.g);
    writer.WriteFloat(c.b);
    writer.WriteFloat(c.a);
}

void ReadColor(RecordReader& reader, Color* c)
{
    reader.ReadFloat(&c->r);
    reader.ReadFloat(&c->g);
    reader.ReadFloat(&c->b);
    reader.ReadFloat(&c->a);
}

} // namespace

// The bytes add up to kBytes: 4 for the depth, 4 flags, 8 for radius and spin rate, 24 for the
// position, 32 for the two colours and 1 for the atlas index, 73 in all. A change here needs the
// same change in Read and in kBytes.
void VoxelRecord::Write(RecordWriter& writer) const
{
    writer.WriteFloat(opticalDepth);
    writer.WriteFlag(cloud);
    writer.WriteFlag(vapor);
    writer.WriteFlag(activation);
    writer.WriteFlag(litByLightning);
    writer.WriteFloat(radius);
    writer.WriteFloat(maxSpinRate);
    for (double p : position) writer.WriteDouble(p);
    WriteColor(writer, litColor);
    WriteColor(writer, billboardColor);
    writer.WriteByte(atlasIndex);
}

bool VoxelRecord::Read(RecordReader& reader)
{
    reader.ReadFloat(&opticalDepth);
    reader.ReadFlag(&cloud);
    reader.ReadFlag(&vapor);
    reader.ReadFlag(&activation);
    reader.ReadFlag(&litByLightning);
    reader.ReadFloat(&radius);
    reader.ReadFloat(&maxSpinRate);
    for (double& p : position) reader.ReadDouble(&p);
    ReadColor(reader, &litColor);
    ReadColor(reader, &billboardColor);
    reader.ReadByte(&atlasIndex);
    // The single reads are not checked one by one; the reader's state answers for all of them, so
    // the fields are to be used only after true.
    return reader.Ok();
}

// Optical depth is pi r^2 x path x droplets per cubic metre, with dropletSize as r in metres. For
// r = 0.00001, a path of 100 and 100 droplets per cubic centimetre (10^8 per cubic metre) it is
// about 3.14, and the opacity 1 - exp(-3.14) is about 0.96.
void Voxel::SetOptics(double path, double dropletSize, double dropletsPerCubicCm)
{
    const double perCubicMetre = dropletsPerCubicCm * 100.0 * 100.0 * 100.0;
    opticalDepth = static_cast<float>(Pi() * dropletSize * dropletSize * path * perCubicMetre);
    SetOpacity(1.0 - std::exp(-static_cast<double>(opticalDepth)));
}

Voxel::Voxel(double voxelSize, double dropletSize, double dropletsPerCubicCm)
{
    SetOptics(voxelSize, dropletSize, dropletsPerCubicCm);
}

Voxel::Voxel(float radius, double dropletSize, double dropletsPerCubicCm, float maxSpinRate,
             std::uint8_t atlasIndex, float spinAngle, float spinRate, bool shaderLayout,
             const BillboardBufferSlot& slot)
{
    SetOptics(radius, dropletSize, dropletsPerCubicCm);
    Initialize(radius * kDiagonal, maxSpinRate, atlasIndex, spinAngle, spinRate, shaderLayout, slot);
}

Voxel::Voxel(const VoxelRecord& record, RandomNumberGenerator* random, bool shaderLayout,
             const BillboardBufferSlot& slot)
{
    opticalDepth = record.opticalDepth;
    Set(kCloud, record.cloud);
    Set(kVapor, record.vapor);
    Set(kActivation, record.activation);
    Set(kLitByLightning, record.litByLightning);
    // The spin angle is not in the record: cells that spin draw a new one, the others keep this
    // epsilon for angle and rate.
    float angle = GetEpsilon(), rate = GetEpsilon();
    const std::uint8_t atlas = record.atlasIndex;
    if (atlas == 0 || atlas == 9 || atlas == 13) RandomSpinAngleAndRate(random, record.maxSpinRate, &angle, &rate);
    // The saved radius already includes the diagonal. Multiplying by kDiagonal again, as the
    // constructor above does, would enlarge the puff with each save and restore.
    Initialize(record.radius, record.maxSpinRate, atlas, angle, rate, shaderLayout, slot);
    const float position[3] = {static_cast<float>(record.position[0]), static_cast<float>(record.position[1]),
                               static_cast<float>(record.position[2])};
    SetPosition(position);
    SetLitColor(record.litColor.r, record.litColor.g, record.litColor.b);
    // A restored cloud keeps the density it was saved with.
    SetOpacity(record.litColor.a);
    SetColor(record.billboardColor);
}

// kVanishing has no field in the record, so a restored voxel does not carry it. The positions are
// floats widened to double, which the restoring constructor narrows back without loss.
VoxelRecord Voxel::ToRecord() const
{
    VoxelRecord record;
    record.opticalDepth = opticalDepth;
    record.cloud = Has(kCloud);
    record.vapor = Has(kVapor);
    record.activation = Has(kActivation);
    record.litByLightning = Has(kLitByLightning);
    record.radius = GetRadius();
    record.maxSpinRate = GetMaxSpinRate();
    float p[3];
    GetPosition(p);
    for (int i = 0; i < 3; ++i) record.position[i] = p[i];
    record.litColor = GetLitColor();
    GetColor(&record.billboardColor);
    record.atlasIndex = GetAtlasIndex();
    return record;
}

} // namespace Welkara
