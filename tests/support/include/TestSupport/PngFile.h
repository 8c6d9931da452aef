#pragma once
// Saves a test's read-back as a PNG, to look at what a rendering test drew,
// and reads one back, for tests that compare with a picture kept beside them.
#include <cstdint>
#include <string>
#include <vector>

namespace TestSupport {

// rgba: width x height RGBA bytes, bottom row first (as glReadPixels gives
// them). False when the file cannot be written.
bool SavePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba);

// The picture as RGBA bytes, bottom row first (as SavePng takes them). False,
// with the outputs untouched, when the file cannot be read as a PNG.
bool LoadPng(const std::string& path, int* width, int* height, std::vector<std::uint8_t>* rgba);

} // namespace TestSupport
