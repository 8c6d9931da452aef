#pragma once
// Base of a cloud deck's record in one camera stream, kept in the stream's
// cloud-layer map; the deck creates and removes it.
#include <Welkara/MemObject.h>

namespace Welkara {

class CloudLayerTcsUserData : public MemObject {
public:
    virtual ~CloudLayerTcsUserData() = default;
};

} // namespace Welkara
