#pragma once
// The common part of a deck's record, version 15, as it travels: the deck's
// shape and switches with the stream record's position, altitude and
// visibility. The deck's own block follows it.
#include <Welkara/Extension/CloudDeck.h>

namespace Welkara {

class RecordReader;
class RecordWriter;

struct CloudLayer::CommonRecord {
    static constexpr int kVersion = 15;

    // False, with the record partly filled, for another version, a short or
    // damaged input, a size, place or amount the deck's setters refuse, a
    // drift faster than any wind or an opacity outside 0 to 1.
    bool Read(RecordReader& reader);
    void Write(RecordWriter& writer) const;

    double centerX = 0.0;
    double centerZ = 0.0;
    double baseLength = 0.0;
    double baseWidth = 0.0;
    double altitude = 0.0;
    double thickness = 0.0;
    double density = 0.0;
    bool enabled = true;
    bool visible = true;
    bool wrapAroundCamera = false;
    double driftX = 0.0;
    double driftZ = 0.0;
    bool cloudWrapping = false;
    bool fadeEdges = false;
    double visibleFraction = 1.0;
    PrecipitationTable precipitation;
    bool curveTowardGround = false;
    double alpha = 0.0;
    bool highResolution = false;
};

} // namespace Welkara
