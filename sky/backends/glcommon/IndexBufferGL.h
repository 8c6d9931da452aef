#pragma once
// An index buffer of 32-bit indices (MirroredBufferGL).
#include "MirroredBufferGL.h"

namespace WelkaraGL {

class IndexBufferGL : public MirroredBufferGL<IndexBufferGL, unsigned> {
public:
    // The indices while locked, else null.
    unsigned* Indices() { return Locked(); }

private:
    friend class MirroredBufferGL<IndexBufferGL, unsigned>;
    IndexBufferGL() = default;
};

} // namespace WelkaraGL
