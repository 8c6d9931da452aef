#pragma once
// Files for tests, written under this test program's own scratch folder.
#include <string>

namespace MarovaTest {

// An empty folder named after the running test, ending in '/'.
std::string FreshScratchFolder();

void WriteFile(const std::string& path, const std::string& contents);

} // namespace MarovaTest
