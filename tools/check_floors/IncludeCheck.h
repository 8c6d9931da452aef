#pragma once
// Holds each library's #include lines against its floors: an include may
// reach its own floor or one its floor stands on, never a floor above or
// beside; and no files may include each other in a circle. Test folders are
// left out: tests reach into every floor.
#include "FloorPlan.h"

#include <filesystem>
#include <string>
#include <vector>

namespace FloorCheck {

struct CheckResult {
    std::vector<std::string> problems;  // one line each, "path:line: what"
    int files = 0;
    int includes = 0;  // those that reach a file of the same library
};

CheckResult CheckIncludes(const std::filesystem::path& sourceRoot, const FloorPlan& plan);

} // namespace FloorCheck
