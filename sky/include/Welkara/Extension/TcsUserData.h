#pragma once
// Extension API (decks, sky models, effects, renderer back-ends); hosts include <Welkara/Welkara.h>.
// Base of the records that objects keep per camera stream, under their own
// address, in the stream's user-data map; the stream deletes what is left.
#include <Welkara/MemObject.h>

namespace Welkara {

class TcsUserData : public MemObject {
public:
    virtual ~TcsUserData() = default;
};

} // namespace Welkara
