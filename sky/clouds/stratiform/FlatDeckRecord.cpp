/*
 * Checks a flat deck's stored cloud count, then hands over to the deck's own SeedClouds, whose
 * result becomes the result of the read.
 */
#include "FlatDeckRecord.h"

#include "clouds/CloudRecordIO.h"

#include <Welkara/Extension/CloudDeck.h>

#include <cstdint>

namespace Welkara {

bool ReadFlatDeckBlock(CloudLayer* deck, const FrameContext* context, std::istream& in, ThreadCameraStreamData* stream)
{
    RecordReader reader(in);
    std::int32_t count = 0;
    if (!reader.ReadInt32(&count) || count != 1) return false;
    return deck->SeedClouds(context, stream);
}

} // namespace Welkara
