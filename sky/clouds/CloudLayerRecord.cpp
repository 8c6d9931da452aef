// A deck's record: the common part, the cloud block, files and the model
// export.
#include "CloudLayerRecord.h"

#include "CloudLayerLimits.h"
#include "CloudRecordIO.h"

#include <Welkara/Extension/Cloud.h>
#include <Welkara/Extension/CloudDeck.h>
#include <Welkara/Extension/CloudLayerTcsUserData.h>

#include <climits>
#include <cstdio>
#include <fstream>

namespace Welkara {

namespace {

// One precipitation entry: int32 type, double intensity.
constexpr std::size_t kPrecipitationEntryBytes = 12;

} // namespace

// The order of the fields is the format: Read takes them back in the same order and at the same
// widths, so a change here needs the same change there and a new kVersion. Nothing is checked
// here; Serialize asks the writer once at the end.
void CloudLayer::CommonRecord::Write(RecordWriter& writer) const
{
    writer.WriteInt32(kVersion);
    writer.WriteDouble(centerX);
    writer.WriteDouble(centerZ);
    writer.WriteDouble(baseLength);
    writer.WriteDouble(baseWidth);
    writer.WriteDouble(altitude);
    writer.WriteDouble(thickness);
    writer.WriteDouble(density);
    writer.WriteFlag(enabled);
    writer.WriteFlag(visible);
    writer.WriteFlag(wrapAroundCamera);
    writer.WriteDouble(driftX);
    writer.WriteDouble(driftZ);
    writer.WriteFlag(cloudWrapping);
    writer.WriteFlag(fadeEdges);
    writer.WriteDouble(visibleFraction);
    // The count goes ahead of the pairs so that Read knows where the table ends: two entries give
    // the number 2 and then 24 bytes.
    writer.WriteInt32(static_cast<std::int32_t>(precipitation.size()));
    for (const auto& entry : precipitation) {
        writer.WriteInt32(entry.first);
        writer.WriteDouble(entry.second);
    }
    writer.WriteFlag(curveTowardGround);
    writer.WriteDouble(alpha);
    writer.WriteFlag(highResolution);
}

// Apart from the version, the single reads go untested; one reader.Ok() at the end answers for
// them all.
bool CloudLayer::CommonRecord::Read(RecordReader& reader)
{
    std::int32_t version = 0;
    if (!reader.ReadInt32(&version) || version != kVersion) return false;
    reader.ReadDouble(&centerX);
    reader.ReadDouble(&centerZ);
    reader.ReadDouble(&baseLength);
    reader.ReadDouble(&baseWidth);
    reader.ReadDouble(&altitude);
    reader.ReadDouble(&thickness);
    reader.ReadDouble(&density);
    reader.ReadFlag(&enabled);
    reader.ReadFlag(&visible);
    reader.ReadFlag(&wrapAroundCamera);
    reader.ReadDouble(&driftX);
    reader.ReadDouble(&driftZ);
    reader.ReadFlag(&cloudWrapping);
    reader.ReadFlag(&fadeEdges);
    reader.ReadDouble(&visibleFraction);
    std::int32_t count = 0;
    // A record that is read into twice must not keep entries of the first reading.
    precipitation.clear();
    if (reader.ReadCount(&count, kPrecipitationEntryBytes, INT32_MAX)) {
        // Stops at the first failed read, so a count the input does not back
        // up costs no more than the input itself.
        for (std::int32_t i = 0; i < count && reader.Ok(); ++i) {
            std::int32_t kind = 0;
            double intensity = 0.0;
            // An entry is stored only when both halves were read. A type that comes twice keeps
            // its last intensity: 2 with 0.5 and then 2 with 0.8 leaves one entry of 0.8.
            if (reader.ReadInt32(&kind) && reader.ReadDouble(&intensity)) precipitation[kind] = intensity;
        }
    }
    reader.ReadFlag(&curveTowardGround);
    reader.ReadDouble(&alpha);
    reader.ReadFlag(&highResolution);
    // A complete input can still be refused here: a visible fraction of 1.5 reads well but fails
    // IsFraction. A NaN fails every one of these tests, as its comparisons are false.
    return reader.Ok() && DeckLimits::IsBaseSize(baseLength) && DeckLimits::IsBaseSize(baseWidth) &&
           DeckLimits::IsThickness(thickness) && DeckLimits::IsDensity(density) &&
           DeckLimits::IsFraction(visibleFraction) && DeckLimits::IsPlace(altitude) &&
           DeckLimits::IsPlace(centerX) && DeckLimits::IsPlace(centerZ) && DeckLimits::IsDrift(driftX) &&
           DeckLimits::IsDrift(driftZ) && DeckLimits::IsOpacity(alpha);
}

// Centre, altitude and visibility come from the stream's own data, all else from the deck itself.
// The data must not be null; both callers test it first.
void CloudLayer::StoreCommonRecord(CommonRecord* out, CloudLayerTcsUserData* data) const
{
    out->centerX = data->centerX;
    out->centerZ = data->centerZ;
    out->baseLength = baseLength;
    out->baseWidth = baseWidth;
    out->altitude = data->altitude;
    out->thickness = thickness;
    out->density = density;
    out->enabled = enabled;
    out->visible = data->visible;
    out->wrapAroundCamera = wrapAroundCamera;
    out->driftX = driftX;
    out->driftZ = driftZ;
    out->cloudWrapping = cloudWrapping;
    out->fadeEdges = fadeEdges;
    out->visibleFraction = visibleFraction;
    out->precipitation = precipitation;
    out->curveTowardGround = curveTowardGround;
    out->alpha = alpha;
    out->highResolution = highResolution;
}

// The mirror of StoreCommonRecord, without any checks, so the record must come from a Read that
// succeeded or from StoreCommonRecord. A field handled in only one of the two would not survive
// the way back in Unserialize.
void CloudLayer::ApplyCommonRecord(const CommonRecord& record, CloudLayerTcsUserData* data)
{
    data->centerX = record.centerX;
    data->centerZ = record.centerZ;
    baseLength = record.baseLength;
    baseWidth = record.baseWidth;
    data->altitude = record.altitude;
    thickness = record.thickness;
    density = record.density;
    enabled = record.enabled;
    data->visible = record.visible;
    wrapAroundCamera = record.wrapAroundCamera;
    driftX = record.driftX;
    driftZ = record.driftZ;
    cloudWrapping = record.cloudWrapping;
    fadeEdges = record.fadeEdges;
    visibleFraction = record.visibleFraction;
    // Effect ranges are not part of the record and stay as they are.
    precipitation = record.precipitation;
    curveTowardGround = record.curveTowardGround;
    alpha = record.alpha;
    highResolution = record.highResolution;
}

// Without data for the stream nothing is written at all. The cloud block follows on the same
// output, and only if the common part went through.
bool CloudLayer::Serialize(std::ostream& out, ThreadCameraStreamData* stream)
{
    ThreadCameraStreamData* s = ResolveStream(stream);
    CloudLayerTcsUserData* data = GetStreamData(s);
    if (!data) return false;
    CommonRecord record;
    StoreCommonRecord(&record, data);
    RecordWriter writer(out);
    record.Write(writer);
    return writer.Ok() && CloudDeck::Of(this)->SerializeClouds(out, s);
}

bool CloudDeck::SerializeClouds(std::ostream& out, ThreadCameraStreamData* stream)
{
    CloudLayerTcsUserData* data = GetStreamData(ResolveStream(stream));
    if (!data) return false;
    RecordWriter writer(out);
    writer.WriteInt32(static_cast<std::int32_t>(data->clouds.size()));
    // A cloud with no part of its own writes nothing and says so.
    for (Cloud* cloud : data->clouds) cloud->Serialize(out, data->stream);
    // The clouds write to the output directly and not through this writer, so the output's own
    // state is tested as well.
    return writer.Ok() && static_cast<bool>(out);
}

// The record is read whole into a local copy first, so a refused common part leaves the deck as it
// was, though the input has moved on.
bool CloudLayer::Unserialize(const FrameContext* context, std::istream& in, ThreadCameraStreamData* stream)
{
    ThreadCameraStreamData* s = ResolveStream(stream);
    CloudLayerTcsUserData* data = GetStreamData(s);
    if (!data) return false;
    RecordReader reader(in);
    CommonRecord record;
    if (!record.Read(reader)) return false;

    // The clouds are made from the new settings; should the deck's block be
    // refused, the old settings come back.
    CommonRecord previous;
    // This has to come before ApplyCommonRecord, which overwrites the very values kept here.
    StoreCommonRecord(&previous, data);
    // The frame is not in CommonRecord, so its three parts are kept separately for the way back.
    const Vector3 frameUp = data->frameUp;
    const Matrix3 frameBasis = data->frameBasis;
    const Matrix4 frameMatrix = data->frameMatrix;
    ApplyCommonRecord(record, data);
    CaptureFrame(data);
    if (CloudDeck::Of(this)->UnserializeClouds(context, in, s)) return true;
    ApplyCommonRecord(previous, data);
    data->frameUp = frameUp;
    data->frameBasis = frameBasis;
    data->frameMatrix = frameMatrix;
    return false;
}

// An existing file is emptied as it opens, before Serialize has written anything.
bool CloudLayer::SaveToFile(const char* path, ThreadCameraStreamData* stream)
{
    if (!path) return false;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out.is_open()) return false;
    if (!Serialize(out, stream)) return false;
    // Output still in the buffer could fail only when the file closes, where no one would see it;
    // flushing first brings such a failure into the result.
    out.flush();
    return static_cast<bool>(out);
}

// A file that does not open leaves the deck untouched; after that the result and the way back are
// those of Unserialize.
bool CloudLayer::RestoreFromFile(const FrameContext* context, const char* path, ThreadCameraStreamData* stream)
{
    if (!path) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open()) return false;
    return Unserialize(context, in, stream);
}

// Writes one file per cloud, named by its place in the list. A cloud that fails turns the result
// false but does not stop the rest, and a deck without clouds gives true.
bool CloudLayer::ExportToVRML(const char* directory, ThreadCameraStreamData* stream)
{
    if (!directory) return false;
    CloudLayerTcsUserData* data = GetStreamData(ResolveStream(stream));
    if (!data) return false;
    bool exported = true;
    for (std::size_t i = 0; i < data->clouds.size(); ++i) {
        char path[1024];
        // Three digits are the least, not the most: cloud 7 goes to 007.wrl and cloud 1000 to
        // 1000.wrl.
        const int length = std::snprintf(path, sizeof path, "%s/%03d.wrl", directory, static_cast<int>(i));
        // snprintf returns the length the whole path needs without its closing zero, so 1023 still
        // fits and 1024 means it was cut. A cut path would name another file, so that cloud is
        // skipped.
        if (length < 0 || static_cast<std::size_t>(length) >= sizeof path) {
            exported = false;
            continue;
        }
        if (!data->clouds[i]->ExportToVRML(path)) exported = false;
    }
    return exported;
}

} // namespace Welkara
