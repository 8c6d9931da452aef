/*
 * Stores one process-wide generator pointer, null until set; it is neither owned nor freed here.
 */
#include <Welkara/RandomNumberGenerator.h>

namespace Welkara {

namespace {
RandomNumberGenerator* g_processGenerator = nullptr;
}

RandomNumberGenerator* GetProcessRandomNumberGenerator()
{
    return g_processGenerator;
}

void SetProcessRandomNumberGenerator(RandomNumberGenerator* generator)
{
    g_processGenerator = generator;
}

} // namespace Welkara
