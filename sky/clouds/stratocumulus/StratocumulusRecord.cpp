// The volumetric stratocumulus deck's record: its own block (settings, the
// stream's light and box, the volume) before the common part. A block is
// read whole and checked before anything of the deck changes.
#include "StratocumulusCloudLayer.h"

#include "StratocumulusCloudLayerTcsUserData.h"
#include "clouds/CloudRecordIO.h"

#include <Welkara/Extension/IndexBuffer.h>
#include <Welkara/Extension/VertexBuffer.h>
#include <Welkara/RandomNumberGenerator.h>

#include <algorithm>

namespace Welkara {

namespace {

// Sizes the field lists of both WriteVertex and ReadVertex. A list with more entries does not
// compile, but one with fewer is padded with zeros, which in ReadVertex means null pointers, so
// change the number and both lists together.
constexpr int kFloatsPerVertex = 12;

void WriteVector(RecordWriter& writer, const Vector3& v)
{
    writer.WriteDouble(v.x);
    writer.WriteDouble(v.y);
    writer.WriteDouble(v.z);
}

// Stops at the first component that fails, so v may be left partly filled.
bool ReadVector(RecordReader& reader, Vector3* v)
{
    return reader.ReadDouble(&v->x) && reader.ReadDouble(&v->y) && reader.ReadDouble(&v->z);
}

// The order of the fields is the record's format and must stay the same as in ReadVertex.
void WriteVertex(RecordWriter& writer, const Vertex& v)
{
    const float fields[kFloatsPerVertex] = {v.x, v.y, v.z, v.w, v.r, v.g, v.b, v.a, v.u, v.v, v.angle, v.fadeRate};
    for (float f : fields) writer.WriteFloat(f);
}

bool ReadVertex(RecordReader& reader, Vertex* v)
{
    float* fields[kFloatsPerVertex] = {&v->x, &v->y, &v->z, &v->w, &v->r,     &v->g,
                                       &v->b, &v->a, &v->u, &v->v, &v->angle, &v->fadeRate};
    for (float* f : fields)
        if (!reader.ReadFloat(f)) return false;
    return true;
}

} // namespace

// A staging copy of everything the deck's own part of the record holds. Serialize fills it from
// the deck and the stream's record and writes it out; Unserialize reads into it first, so a bad
// input is thrown away with the block and the deck keeps its values.
struct StratocumulusCloudLayer::Block {
    double voxelDimension = 0.0, lightSamplingDistance = 0.0, multipleScatteringTerm = 0.0, dropletSize = 0.0,
           skylightTerm = 0.0, dropletDensity = 0.0, albedo = 0.0, extinctionProbability = 0.0,
           transitionProbability = 0.0, vaporProbability = 0.0, jitter = 0.0, maxSize = 0.0;
    std::int32_t initialEvolutionSteps = 0, gridX = 0, gridZ = 0, gridY = 0;
    double inscatteringTerm = 0.0;
    Vector3 originShift, noiseOffset;
    Color lightColor;
    Vector3 worldLightDirection, objectLightDirection, originTexCoords;
    // Either empty or the full box, and the same holds for the indices; Read refuses other counts.
    WkVector<Vertex> vertices;
    WkVector<std::uint32_t> indices;
    // Two bytes for each voxel of the grid.
    WkVector<std::uint8_t> volume;

    bool Read(RecordReader& reader);
    void Write(RecordWriter& writer) const;
};

// Values go out with no names or tags, so their order alone tells Read what they are: a value
// added, dropped or moved here needs the same change there. The vertices and indices are preceded
// by their counts.
void StratocumulusCloudLayer::Block::Write(RecordWriter& writer) const
{
    for (double d : {voxelDimension, lightSamplingDistance, multipleScatteringTerm, dropletSize, skylightTerm,
                     dropletDensity, albedo, extinctionProbability, transitionProbability, vaporProbability, jitter,
                     maxSize})
        writer.WriteDouble(d);
    // The grid goes out as X, Z, Y, with the height last.
    for (std::int32_t i : {initialEvolutionSteps, gridX, gridZ, gridY}) writer.WriteInt32(i);
    writer.WriteDouble(inscatteringTerm);
    WriteVector(writer, originShift);
    WriteVector(writer, noiseOffset);
    for (float f : {lightColor.r, lightColor.g, lightColor.b, lightColor.a}) writer.WriteFloat(f);
    WriteVector(writer, worldLightDirection);
    WriteVector(writer, objectLightDirection);
    WriteVector(writer, originTexCoords);
    writer.WriteInt32(static_cast<std::int32_t>(vertices.size()));
    for (const Vertex& v : vertices) WriteVertex(writer, v);
    writer.WriteInt32(static_cast<std::int32_t>(indices.size()));
    for (std::uint32_t i : indices) writer.WriteInt32(static_cast<std::int32_t>(i));
    // No length is written before the volume, since Read works it out from the grid. The volume
    // must therefore hold exactly gridX * gridZ * gridY * 2 bytes, or whatever follows in the
    // stream is read from the wrong place.
    writer.WriteBytes(volume.data(), volume.size());
}

// Reads in the order of Write and returns false on input it cannot accept. The block may be half
// filled by then, so a caller must not use it after a failure.
bool StratocumulusCloudLayer::Block::Read(RecordReader& reader)
{
    // The results of these plain reads are not looked at one by one; the reader.Ok() in the last
    // return covers them.
    for (double* d : {&voxelDimension, &lightSamplingDistance, &multipleScatteringTerm, &dropletSize, &skylightTerm,
                      &dropletDensity, &albedo, &extinctionProbability, &transitionProbability, &vaporProbability,
                      &jitter, &maxSize})
        reader.ReadDouble(d);
    for (std::int32_t* i : {&initialEvolutionSteps, &gridX, &gridZ, &gridY}) reader.ReadInt32(i);
    reader.ReadDouble(&inscatteringTerm);
    ReadVector(reader, &originShift);
    ReadVector(reader, &noiseOffset);
    for (float* f : {&lightColor.r, &lightColor.g, &lightColor.b, &lightColor.a}) reader.ReadFloat(f);
    ReadVector(reader, &worldLightDirection);
    ReadVector(reader, &objectLightDirection);
    ReadVector(reader, &originTexCoords);

    // The box has eight corners and 48 indices into them, or none when its
    // buffers could not be read while saving.
    std::int32_t count = 0;
    // The count is checked before the resize, so a damaged record cannot ask for a huge
    // allocation.
    if (!reader.ReadInt32(&count) || (count != 0 && count != StratocumulusCloudLayerTcsUserData::kBoxVertexCount))
        return false;
    vertices.resize(static_cast<std::size_t>(count));
    for (Vertex& v : vertices)
        if (!ReadVertex(reader, &v)) return false;
    if (!reader.ReadInt32(&count) || (count != 0 && count != StratocumulusCloudLayerTcsUserData::kBoxIndexCount))
        return false;
    indices.resize(static_cast<std::size_t>(count));
    for (std::uint32_t& index : indices) {
        std::int32_t value = 0;
        // With eight corners, 0 to 7 pass and -1 or 8 fails. The range is checked against the
        // constant and not against the vertices read, so indices are accepted even when the vertex
        // list is empty.
        if (!reader.ReadInt32(&value) || value < 0 || value >= StratocumulusCloudLayerTcsUserData::kBoxVertexCount)
            return false;
        index = static_cast<std::uint32_t>(value);
    }

    // No grid, or one the deck may hold whose volume the input carries.
    const bool empty = gridX == 0 && gridZ == 0 && gridY == 0;
    // Only a grid of three zeros counts as empty: 64 by 64 by 0 is refused, as is a negative side.
    if (!empty && (gridX <= 0 || gridZ <= 0 || gridY <= 0)) return false;
    unsigned long long voxels = 0;
    // Both checks come before the resize: the grid must stay within kMaxVoxels and the input must
    // be able to supply the bytes. A grid of 64 by 64 by 16 has 65536 voxels and so needs 131072
    // bytes.
    if (!GridCells(gridX, gridZ, gridY, static_cast<unsigned long long>(kMaxVoxels), &voxels) ||
        !reader.Expect(voxels * 2))
        return false;
    volume.resize(static_cast<std::size_t>(voxels) * 2);
    return reader.ReadBytes(volume.data(), volume.size()) && reader.Ok();
}

// Gathers the settings and the stream's state into a block, writes it and then lets the base class
// add the common part. Without a stream record it returns false before anything is written.
bool StratocumulusCloudLayer::Serialize(std::ostream& out, ThreadCameraStreamData* stream)
{
    ThreadCameraStreamData* s = ResolveStream(stream);
    StratocumulusCloudLayerTcsUserData* record = GetStreamRecord(s);
    if (!record) return false;
    Block block;
    block.voxelDimension = voxelDimension;
    block.lightSamplingDistance = lightSamplingDistance;
    block.multipleScatteringTerm = multipleScatteringTerm;
    block.dropletSize = dropletSize;
    block.skylightTerm = skylightTerm;
    block.dropletDensity = dropletDensity;
    block.albedo = albedo;
    block.extinctionProbability = extinctionProbability;
    block.transitionProbability = transitionProbability;
    block.vaporProbability = vaporProbability;
    block.jitter = jitter;
    block.maxSize = maxSize;
    block.initialEvolutionSteps = initialEvolutionSteps;
    block.gridX = gridX;
    block.gridZ = gridZ;
    block.gridY = gridY;
    block.inscatteringTerm = inscatteringTerm;
    block.originShift = originShift;
    block.noiseOffset = noiseOffset;
    block.lightColor = record->lightColor;
    block.worldLightDirection = record->worldLightDirection;
    block.objectLightDirection = record->objectLightDirection;
    block.originTexCoords = record->originTexCoords;
    // The box is copied out of its buffer while that is locked. If there is no buffer, or the lock
    // or the pointer fails, the list stays empty and is saved with a count of 0, which Read
    // accepts; saving goes on.
    if (record->boxVertices && record->boxVertices->Lock()) {
        const Vertex* v = record->boxVertices->GetVertices();
        if (v) block.vertices.assign(v, v + StratocumulusCloudLayerTcsUserData::kBoxVertexCount);
        record->boxVertices->Unlock();
    }
    if (record->boxIndices && record->boxIndices->Lock()) {
        const unsigned* i = record->boxIndices->GetIndices();
        if (i) block.indices.assign(i, i + StratocumulusCloudLayerTcsUserData::kBoxIndexCount);
        record->boxIndices->Unlock();
    }
    // A stream that was never seeded holds no volume: it saves a clear one.
    const std::size_t bytes = static_cast<std::size_t>(gridX) * gridZ * gridY * 2;
    // A volume whose size does not match the grid is replaced as well, because Read takes the
    // length from the grid alone. The zeros keep the record readable.
    block.volume = record->volume.size() == bytes ? record->volume : WkVector<std::uint8_t>(bytes, 0);

    RecordWriter writer(out);
    block.Write(writer);
    // The common part is written only if the block went out whole.
    return writer.Ok() && CloudLayer::Serialize(out, s);
}

// Works in three stages: read and check the block, restore the common part, then copy the block
// into the deck and the stream's record. A failure in the first stage leaves the deck alone,
// though the input has already been read past.
bool StratocumulusCloudLayer::Unserialize(const FrameContext* context, std::istream& in, ThreadCameraStreamData* stream)
{
    ThreadCameraStreamData* s = ResolveStream(stream);
    if (!s) return false;
    RecordReader reader(in);
    Block block;
    if (!block.Read(reader)) return false;
    // Asked with the block's grid, as the deck still holds its old one here.
    if (!FitsRenderer(s, block.gridX, block.gridZ, block.gridY, nullptr)) return false;
    // The common part last: a refused one leaves everything as it was.
    if (!CloudLayer::Unserialize(context, in, s)) return false;

    voxelDimension = block.voxelDimension;
    lightSamplingDistance = block.lightSamplingDistance;
    multipleScatteringTerm = block.multipleScatteringTerm;
    dropletSize = block.dropletSize;
    skylightTerm = block.skylightTerm;
    dropletDensity = block.dropletDensity;
    albedo = block.albedo;
    extinctionProbability = block.extinctionProbability;
    transitionProbability = block.transitionProbability;
    vaporProbability = block.vaporProbability;
    jitter = block.jitter;
    maxSize = block.maxSize;
    initialEvolutionSteps = block.initialEvolutionSteps;
    gridX = block.gridX;
    gridZ = block.gridZ;
    gridY = block.gridY;
    inscatteringTerm = block.inscatteringTerm;
    originShift = block.originShift;
    noiseOffset = block.noiseOffset;

    // A record made here relights at its first draw; an existing one keeps
    // the file's light until the light moves.
    StratocumulusCloudLayerTcsUserData* record = GetStreamRecord(s);
    if (!record) return false;
    record->lightColor = block.lightColor;
    record->worldLightDirection = block.worldLightDirection;
    record->objectLightDirection = block.objectLightDirection;
    record->originTexCoords = block.originTexCoords;
    record->relightCounter = 0;
    // An empty list leaves the box already in the buffer as it is. Otherwise Read has made sure
    // there are exactly kBoxVertexCount vertices to copy.
    if (!block.vertices.empty() && record->boxVertices && record->boxVertices->Lock()) {
        if (Vertex* v = record->boxVertices->GetVertices()) std::copy(block.vertices.begin(), block.vertices.end(), v);
        record->boxVertices->Unlock();
    }
    if (!block.indices.empty() && record->boxIndices && record->boxIndices->Lock()) {
        if (unsigned* i = record->boxIndices->GetIndices()) std::copy(block.indices.begin(), block.indices.end(), i);
        record->boxIndices->Unlock();
    }
    // Swapping saves copying the volume. The block now holds the old one and frees it on return,
    // so the code below must use record->volume.
    record->volume.swap(block.volume);
    // The same record restores the same light.
    RestartRandom();
    // The modulation is not part of the record; it is drawn again from the restarted generator.
    // The restart has to come before the first draw, and the values must be drawn one per voxel in
    // the same order, or a restored deck would be lit differently each time.
    RandomNumberGenerator* random = GetRandomNumberGenerator();
    // One entry per voxel, hence half the volume's bytes: 131072 bytes give 65536 entries.
    record->lightModulation.resize(record->volume.size() / 2);
    for (std::uint8_t& m : record->lightModulation)
        m = StratocumulusCloudLayerTcsUserData::ModulationOf(random->UniformRandomFloat());
    // Comes last because it works from the record, whose volume and modulation must both be in
    // place by then.
    LoadVolumeTextures(record, "Welkara::Stratocumulus Cloud Layer Cloud Texture Data");
    return true;
}

} // namespace Welkara
