// Stands in for a vendor run-time library (the CUDA run-time, CUFFT) in the
// probe tests: each time the module is really loaded it adds one to the
// process environment's MAROVA_FAKE_RUNTIME_LOADS, which outlives unloading.
#include <cstdio>
#include <cstdlib>

__attribute__((constructor)) static void CountLoad()
{
    const char* value = std::getenv("MAROVA_FAKE_RUNTIME_LOADS");
    char text[16];
    std::snprintf(text, sizeof(text), "%d", (value ? std::atoi(value) : 0) + 1);
    setenv("MAROVA_FAKE_RUNTIME_LOADS", text, 1);
}
