/*
 * Fills a deck's growth and optics settings from the configuration and moves them to and from a
 * binary record. ReadSettings joins the type name to each key's suffix and converts lengths and
 * densities to world units on the way in. Write stores the converted values, so Read applies no
 * unit scale. The record carries no field names, so Write and Read must keep exactly the same
 * order and types. Read checks a whole record before any of it replaces the current values.
 */
#include "CumulusCloudParameters.h"

#include "clouds/CloudRecordIO.h"

#include <Welkara/Extension/Configuration.h>
#include <Welkara/UnitScale.h>

#include <string>

namespace Welkara {

namespace {

// An absent key leaves the value as it is.
void ReadKey(const std::string& prefix, const char* suffix, double& value)
{
    Configuration::GetDouble((prefix + suffix).c_str(), value);
}

void ReadKey(const std::string& prefix, const char* suffix, float& value)
{
    Configuration::GetFloat((prefix + suffix).c_str(), value);
}

void ReadKey(const std::string& prefix, const char* suffix, std::int32_t& value)
{
    // GetInt is given a plain int, started from the current value so that an absent key changes
    // nothing.
    int read = value;
    Configuration::GetInt((prefix + suffix).c_str(), read);
    value = read;
}

} // namespace

void CumulusCloudParameters::ReadSettings(const char* typeName)
{
    const std::string prefix = typeName;
    // The first eleven have no built-in value: the configuration file holds them.
    ReadKey(prefix, "-voxel-dimension", voxelDimension);
    // Scaled in place, straight after its key is read. In a fresh struct an absent key leaves 0,
    // which IsVoxelDimension refuses.
    voxelDimension *= UnitScale;
    ReadKey(prefix, "-extinction-probability", extinctionProbability);
    ReadKey(prefix, "-transition-probability", transitionProbability);
    ReadKey(prefix, "-vapor-probability", vaporProbability);
    ReadKey(prefix, "-initial-vapor-probability", initialVaporProbability);
    ReadKey(prefix, "-initial-evolve", initialEvolveSteps);
    ReadKey(prefix, "-time-step-interval", timeStepInterval);
    ReadKey(prefix, "-droplet-size", dropletSize);
    dropletSize *= UnitScale;
    ReadKey(prefix, "-water-content", waterContent);
    // An amount per volume is divided by the cube of the scale, where a length is multiplied by
    // the scale itself. At a scale of 10, one cubic metre is 1000 cubic units, so each unit holds
    // a thousandth.
    waterContent /= UnitScale * UnitScale * UnitScale;
    ReadKey(prefix, "-albedo", albedo);
    ReadKey(prefix, "-droplets-per-cubic-cm", dropletsPerCubicCm);
    dropletsPerCubicCm /= UnitScale * UnitScale * UnitScale;

    // From here each value is set to its default before its key is read, so an absent key gives
    // that default and not what an earlier call left.
    ambientScattering = 0.0f;
    ReadKey(prefix, "-ambient-scattering", ambientScattering);
    ambientScatteringHiRes = 0.0f;
    ReadKey(prefix, "-ambient-scattering-hi-res", ambientScatteringHiRes);
    attenuation = 0.0;
    ReadKey(prefix, "-attenuation", attenuation);
    // The default of 0 passes through the scaling unchanged, so it keeps its meaning of "use the
    // stream's default".
    attenuation *= UnitScale;
    attenuationHiRes = 0.0;
    ReadKey(prefix, "-attenuation-hi-res", attenuationHiRes);
    attenuationHiRes *= UnitScale;
    // A ratio, so it takes no unit scale.
    minimumCloudDistanceScale = 1.0;
    ReadKey(prefix, "-minimum-cloud-distance-scale", minimumCloudDistanceScale);
    verticalGradient = 0.0;
    ReadKey(prefix, "-vertical-gradient", verticalGradient);
}

// Seventeen doubles, two 32-bit integers and two floats come to 136 + 8 + 8 = 152 bytes, which is
// kRecordBytes. A field added here must also change that constant and Read.
void CumulusCloudParameters::Write(RecordWriter& writer) const
{
    writer.WriteDouble(width);
    writer.WriteDouble(height);
    writer.WriteDouble(depth);
    writer.WriteDouble(vaporProbability);
    writer.WriteDouble(transitionProbability);
    writer.WriteDouble(extinctionProbability);
    writer.WriteDouble(initialVaporProbability);
    writer.WriteDouble(voxelDimension);
    writer.WriteInt32(initialEvolveSteps);
    writer.WriteInt32(timeStepInterval);
    writer.WriteDouble(dropletSize);
    writer.WriteDouble(waterContent);
    writer.WriteDouble(albedo);
    writer.WriteDouble(dropletsPerCubicCm);
    writer.WriteDouble(maxSpinRate);
    writer.WriteFloat(ambientScattering);
    writer.WriteFloat(ambientScatteringHiRes);
    writer.WriteDouble(attenuation);
    writer.WriteDouble(attenuationHiRes);
    writer.WriteDouble(minimumCloudDistanceScale);
    writer.WriteDouble(verticalGradient);
}

bool CumulusCloudParameters::Read(RecordReader& reader)
{
    // Read into a local copy, so a refused record leaves this one untouched.
    CumulusCloudParameters p;
    reader.ReadDouble(&p.width);
    reader.ReadDouble(&p.height);
    reader.ReadDouble(&p.depth);
    reader.ReadDouble(&p.vaporProbability);
    reader.ReadDouble(&p.transitionProbability);
    reader.ReadDouble(&p.extinctionProbability);
    reader.ReadDouble(&p.initialVaporProbability);
    reader.ReadDouble(&p.voxelDimension);
    reader.ReadInt32(&p.initialEvolveSteps);
    reader.ReadInt32(&p.timeStepInterval);
    reader.ReadDouble(&p.dropletSize);
    reader.ReadDouble(&p.waterContent);
    reader.ReadDouble(&p.albedo);
    reader.ReadDouble(&p.dropletsPerCubicCm);
    reader.ReadDouble(&p.maxSpinRate);
    reader.ReadFloat(&p.ambientScattering);
    reader.ReadFloat(&p.ambientScatteringHiRes);
    reader.ReadDouble(&p.attenuation);
    reader.ReadDouble(&p.attenuationHiRes);
    reader.ReadDouble(&p.minimumCloudDistanceScale);
    reader.ReadDouble(&p.verticalGradient);
    // The reader's state is tested once, after all the fields, and before their values are
    // trusted. A NaN voxel dimension is refused as well, since both of its comparisons come out
    // false. A negative step count passes and means no steps.
    if (!reader.Ok() || !IsInitialEvolveCount(p.initialEvolveSteps) || !IsTimeStepInterval(p.timeStepInterval) ||
        !IsSpinRate(p.maxSpinRate) || !IsVoxelDimension(p.voxelDimension))
        return false;
    *this = p;
    return true;
}

} // namespace Welkara
