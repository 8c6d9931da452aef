#pragma once
// The cloud block of the flat decks (cirrus, cirrocumulus, stratus) in a
// deck's record: the int32 count of their clouds, always 1, and nothing of
// the cloud itself; the base writes it.
#include <iosfwd>

namespace Welkara {

class CloudLayer;
struct FrameContext;
class ThreadCameraStreamData;

// Reads the count; a count of 1 makes the deck's cloud anew from its
// settings (SeedClouds). Any other count, or a short block, is refused with
// false before the clouds are touched.
bool ReadFlatDeckBlock(CloudLayer* deck, const FrameContext* context, std::istream& in, ThreadCameraStreamData* stream);

} // namespace Welkara
