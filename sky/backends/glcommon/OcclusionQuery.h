#pragma once
// A samples-passed query (the lens flare's visibility test).
#include "GL.h"

namespace WelkaraGL {

class OcclusionQuery {
public:
    // Creates the query in *slot when the slot is empty, then begins it.
    static void Start(void** slot);
    static void End(void* query);
    // Samples that passed; waits for the result.
    static int Result(void* query);
};

} // namespace WelkaraGL
