// A cumulus cloud and its files: the cloud record of the deck's record, the
// VRML export of its voxels and the loading of pre-made clouds.
#include "CumulusCloud.h"

#include "PremadeCloudFiles.h"
#include "Voxel.h"
#include "clouds/CloudRecordIO.h"
#include "clouds/FixedFigure.h"

#include <Welkara/Extension/CloudDeck.h>
#include <Welkara/Extension/BillboardBufferProvider.h>
#include <Welkara/Extension/MathFunctions.h>
#include <Welkara/RandomNumberGenerator.h>
#include <Welkara/ThreadCameraStreamData.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <istream>
#include <ostream>
#include <string>

namespace Welkara {

namespace {

// The bytes of a cloud record before its voxel records.
constexpr std::size_t kCloudHeaderBytes = 188;

// The largest grid a cloud record may give: past it a cloud would take
// gigabytes, and no deck comes near it (a 100 km storm of 400 m voxels has
// 2.3 million).
constexpr unsigned long long kMaxVoxels = 1ull << 24;

void WriteVector(RecordWriter& writer, const Vector3& v)
{
    writer.WriteDouble(v.x);
    writer.WriteDouble(v.y);
    writer.WriteDouble(v.z);
}

// Reads in the order WriteVector writes: x, y, z. Results are not checked here; the caller asks
// the reader's Ok() once the whole header is read.
void ReadVector(RecordReader& reader, Vector3* v)
{
    reader.ReadDouble(&v->x);
    reader.ReadDouble(&v->y);
    reader.ReadDouble(&v->z);
}

bool IsFinite(const Vector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// A length a cloud may have: finite and not below 0.
bool IsLength(double length)
{
    // NaN fails the first comparison and positive infinity the second test.
    return length >= 0.0 && std::isfinite(length);
}

// C's "%f", whatever the process locale.
std::string Fixed(double value)
{
    return FixedFigure(value, 6);
}

} // namespace

// Field order and widths are the format, and Unserialize must read the same sequence. The header
// is 19 doubles, 3 integers and 6 floats: 152 + 12 + 24 = 188 bytes, which is kCloudHeaderBytes.
// Adding or reordering a field here alone would shift everything read after it.
bool CumulusCloud::Serialize(std::ostream& out, ThreadCameraStreamData* s)
{
    RecordWriter writer(out);
    Vector3 position;
    GetWorldPosition(&position, s);
    WriteVector(writer, position);
    writer.WriteInt32(nx);
    writer.WriteInt32(ny);
    writer.WriteInt32(nz);
    WriteVector(writer, layerOffset);
    writer.WriteDouble(parameters.vaporProbability);
    writer.WriteDouble(parameters.transitionProbability);
    writer.WriteDouble(parameters.extinctionProbability);
    writer.WriteDouble(parameters.initialVaporProbability);
    writer.WriteDouble(parameters.albedo);
    writer.WriteDouble(parameters.dropletsPerCubicCm);
    writer.WriteDouble(parameters.attenuation);
    writer.WriteDouble(parameters.attenuationHiRes);
    writer.WriteFloat(parameters.ambientScattering);
    writer.WriteFloat(parameters.ambientScatteringHiRes);
    writer.WriteDouble(voxelSize);
    writer.WriteDouble(parameters.verticalGradient);
    // Unserialize reads these four floats and drops them, but they hold 16 bytes of the header, so
    // the width that follows starts at byte 164.
    for (float value : {0.0f, 0.0f, 0.0f, 1.0f}) writer.WriteFloat(value);
    writer.WriteDouble(width);
    writer.WriteDouble(height);
    writer.WriteDouble(depth);
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < nz; ++j)
            for (int k = 0; k < ny; ++k) {
                // An empty cell still writes a default record, so the count is nx * ny * nz and
                // needs no storing. Unserialize fills its list by running number, so this loop
                // must visit the cells in the order in which Index numbers them.
                const Voxel* voxel = voxels[Index(i, j, k)];
                (voxel ? voxel->ToRecord() : VoxelRecord()).Write(writer);
            }
    return writer.Ok();
}

// Reads everything into locals and replaces the cloud's grid, sizes and parameters only once the
// last record has arrived. A false return leaves those as they were, though the input has been
// read part of the way.
bool CumulusCloud::Unserialize(std::istream& in, RandomNumberGenerator* random, BillboardBufferProvider* provider,
                               ThreadCameraStreamData*)
{
    RecordReader reader(in);
    Vector3 position, offset;
    std::int32_t counts[3] = {0, 0, 0};
    // Starting from the current parameters keeps those the record does not hold, such as the
    // droplet size and the largest spin rate.
    CumulusCloudParameters p = parameters;
    double size = 0.0, w = 0.0, h = 0.0, d = 0.0;
    ReadVector(reader, &position);
    for (std::int32_t& count : counts) reader.ReadInt32(&count);
    ReadVector(reader, &offset);
    reader.ReadDouble(&p.vaporProbability);
    reader.ReadDouble(&p.transitionProbability);
    reader.ReadDouble(&p.extinctionProbability);
    reader.ReadDouble(&p.initialVaporProbability);
    reader.ReadDouble(&p.albedo);
    reader.ReadDouble(&p.dropletsPerCubicCm);
    reader.ReadDouble(&p.attenuation);
    reader.ReadDouble(&p.attenuationHiRes);
    reader.ReadFloat(&p.ambientScattering);
    reader.ReadFloat(&p.ambientScatteringHiRes);
    reader.ReadDouble(&size);
    reader.ReadDouble(&p.verticalGradient);
    for (int i = 0; i < 4; ++i) {
        float ignored = 0.0f;
        reader.ReadFloat(&ignored);
    }
    reader.ReadDouble(&w);
    reader.ReadDouble(&h);
    reader.ReadDouble(&d);
    // The voxel records must all be there before any is made.
    unsigned long long voxelCount = 0;
    // The order matters: the values mean something only if the reads succeeded, and GridCells must
    // set voxelCount, within 16,777,216 cells, before Expect is asked for that many records.
    if (!reader.Ok() || !IsFinite(position) || !IsFinite(offset) || !IsLength(size) || !IsLength(w) ||
        !IsLength(h) || !IsLength(d) || !GridCells(counts[0], counts[1], counts[2], kMaxVoxels, &voxelCount) ||
        !reader.Expect(voxelCount * VoxelRecord::kBytes))
        return false;

    // Voxels are made as their records arrive, so a count the input does not
    // back costs no more than the input.
    WkVector<Voxel*> read;
    bool ok = true;
    for (unsigned long long n = 0; n < voxelCount && ok; ++n) {
        VoxelRecord record;
        ok = record.Read(reader);
        if (!ok) break;
        // A voxel that was not there saved no puff and no state.
        const bool none = !(record.radius > 0.0f) && !record.cloud && !record.vapor && !record.activation &&
                          !record.litByLightning;
        // The null entry keeps the cell's place; skipping it would move each later voxel into a
        // wrong cell. New voxels start with an empty billboard slot, as AttachBillboards runs only
        // after the whole grid is accepted.
        read.push_back(none ? nullptr : new Voxel(record, random, shaderLayout, BillboardBufferSlot()));
    }
    if (!ok) {
        // The list holds plain pointers, so the voxels made before the failed record must be
        // deleted by hand.
        for (Voxel* voxel : read) delete voxel;
        return false;
    }

    // This has to come before the swap, after which voxels holds the newly read ones.
    DeleteVoxels();
    nx = counts[0];
    ny = counts[1];
    nz = counts[2];
    voxels.swap(read);
    SetWorldPosition(position);
    layerOffset = offset;
    parameters = p;
    voxelSize = size;
    width = w;
    height = h;
    depth = d;
    // Makes the next UpdateForPass drop the visible list, whose pointers belong to the deleted
    // voxels, and build it anew.
    voxelsChanged = true;
    AttachBillboards(provider);
    return true;
}

// Writes one sphere for each voxel that has kCloud; those that are only vanishing are left out,
// though the visible list includes them. Positions are the voxels' own, without the cloud's world
// position, and the spheres share voxelSize as their radius.
bool CumulusCloud::ExportToVRML(const char* path)
{
    if (!path) return false;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out.is_open()) return false;
    out << "#VRML V2.0 utf8\n\n";
    int n = 0;
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < nz; ++j)
            for (int k = 0; k < ny; ++k) {
                const Voxel* voxel = voxels[Index(i, j, k)];
                if (!voxel || !voxel->Has(Voxel::kCloud)) continue;
                float p[3];
                voxel->GetPosition(p);
                out << "DEF Sphere" << ++n << " Transform {\n"
                    << "  translation " << Fixed(p[0]) << ' ' << Fixed(p[1]) << ' ' << Fixed(p[2]) << '\n'
                    << "  children [\n"
                    << "    Shape {\n"
                    << "      geometry Sphere { radius " << Fixed(voxelSize) << " }\n"
                    << "    }\n"
                    << "  ]\n"
                    << "}\n\n";
            }
    // Flushing first lets a failed write of buffered text show in the returned state.
    out.flush();
    return static_cast<bool>(out);
}

// Fills the cloud from a file of puffs instead of a simulated grid. The cloud must belong to a
// layer, whose random generator is used. If no puff is read it returns false, with the parameters
// already copied.
bool CumulusCloud::LoadPremade(const CumulusCloudParameters& p, std::istream& in, std::istream* rotationFlags,
                               bool vrml, const FrameContext& context, double scale, ThreadCameraStreamData* s)
{
    voxelsChanged = true;
    CopyParameters(p);
    RandomNumberGenerator* random = layer->GetRandomNumberGenerator();
    WkVector<PremadePuff> puffs;
    if (vrml) ReadPremadeVrmlFile(in, &puffs, &voxelSize, scale);
    else ReadPremadeDatFile(in, &puffs, &voxelSize, random, scale);
    WkVector<std::int32_t> flags;
    // Without a flag stream, or if reading it fails, flagged is false and each puff spins.
    const bool flagged = rotationFlags && ReadRotationFlags(*rotationFlags, &flags);
    if (puffs.empty()) return false;

    // The origin becomes the centre of the cloud's base.
    double lo[3] = {puffs[0].x, puffs[0].y, puffs[0].z}, hi[3] = {lo[0], lo[1], lo[2]};
    for (const PremadePuff& puff : puffs) {
        const double xyz[3] = {puff.x, puff.y, puff.z};
        for (int a = 0; a < 3; ++a) {
            lo[a] = std::min(lo[a], xyz[a]);
            hi[a] = std::max(hi[a], xyz[a]);
        }
    }
    // x and z are centred while y starts at the lowest puff centre. With x from -200 to 600 the
    // shift is 200, giving -400 to 400; a lowest y of 50 becomes 0.
    const double shift[3] = {(lo[0] + hi[0]) * 0.5, lo[1], (lo[2] + hi[2]) * 0.5};

    // The puffs lie on no regular grid, so they take a single row of cells and voxels[q] is puff
    // q.
    AllocateGrid(static_cast<int>(puffs.size()), 1, 1);
    const float maxSpin = static_cast<float>(p.maxSpinRate);
    for (std::size_t q = 0; q < puffs.size(); ++q) {
        const PremadePuff& puff = puffs[q];
        // A puff spins unless the flag of its file texture index says no;
        // puffs of no atlas cell, or of one the list does not reach, spin.
        bool spin = true;
        if (flagged) {
            const std::int32_t fileIndex = MapAtlasIndex(puff.atlasIndex);
            // File indices count from 1: index 1 reads flags[0], and with 8 flags an index of 9
            // leaves the puff spinning.
            if (fileIndex >= 1 && fileIndex <= static_cast<std::int32_t>(flags.size()))
                spin = flags[static_cast<std::size_t>(fileIndex - 1)] != 0;
        }
        // A puff that does not spin keeps GetEpsilon() as its angle and rate, and takes no spin
        // values from the random generator.
        float angle = GetEpsilon(), rate = GetEpsilon();
        if (spin) RandomSpinAngleAndRate(random, maxSpin, &angle, &rate);
        auto* voxel = new Voxel(puff.size, p.dropletSize, p.dropletsPerCubicCm, maxSpin,
                                static_cast<std::uint8_t>(puff.atlasIndex), angle, rate, shaderLayout,
                                BillboardBufferSlot());
        if (!voxel) continue;
        // Subtracting in double before narrowing keeps the detail of puffs whose file coordinates
        // lie far from the origin.
        const float position[3] = {static_cast<float>(puff.x - shift[0]), static_cast<float>(puff.y - shift[1]),
                                   static_cast<float>(puff.z - shift[2])};
        voxel->SetPosition(position);
        // Without this flag RebuildVisibleList and the VRML export would pass over the puff.
        voxel->Set(Voxel::kCloud, true);
        voxels[q] = voxel;
    }
    // Has to follow the loop, since the extent comes from the voxels placed there.
    ComputeExtentFromVoxels();
    return true;
}

} // namespace Welkara
