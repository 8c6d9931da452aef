/*
 * Writes a picture only if the environment names a folder; an unset or empty variable makes the
 * call do nothing.
 */
#include "PngDump.h"

#include <TestSupport/PngFile.h>

#include <cstdlib>

namespace BackendTest {

void DumpPng(const std::string& name, int width, int height, const std::vector<std::uint8_t>& rgba)
{
    const char* folder = std::getenv("HALVANE_TEST_PNG_DIR");
    if (!folder || !*folder) return;
    TestSupport::SavePng(std::string(folder) + "/" + name + ".png", width, height, rgba);
}

} // namespace BackendTest
