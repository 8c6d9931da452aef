#pragma once
// Pictures of what a rendering test drew, for looking at them: when the
// environment variable HALVANE_TEST_PNG_DIR names a folder, DumpPng writes
// the RGBA bytes there as <name>.png; otherwise it does nothing.
#include <cstdint>
#include <string>
#include <vector>

namespace BackendTest {

// rgba: width x height pixels, bottom row first (as OpenGL reads them back).
void DumpPng(const std::string& name, int width, int height, const std::vector<std::uint8_t>& rgba);

} // namespace BackendTest
