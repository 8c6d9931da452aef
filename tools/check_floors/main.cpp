// check_floors: fails when an #include of sky/, ocean/ or demo/ runs up a
// floor, reaches across to a floor it does not stand on, or closes a circle.
//
// Usage: check_floors <source-folder> <floor-plan>
// The plan is the one the build writes from cmake/Floors.cmake.
#include "IncludeCheck.h"

#include <cstdio>
#include <fstream>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: check_floors <source-folder> <floor-plan>\n");
        return 2;
    }
    std::ifstream in(argv[2]);
    if (!in) {
        std::fprintf(stderr, "check_floors: cannot read the floor plan %s\n", argv[2]);
        return 2;
    }
    std::vector<std::string> errors;
    const FloorCheck::FloorPlan plan = FloorCheck::ReadFloorPlan(in, errors);
    for (const std::string& error : errors) std::fprintf(stderr, "%s\n", error.c_str());
    if (!errors.empty()) return 2;

    const FloorCheck::CheckResult result = FloorCheck::CheckIncludes(argv[1], plan);
    for (const std::string& problem : result.problems) std::printf("%s\n", problem.c_str());
    std::printf("check_floors: %d files, %d includes within their library, %zu problems\n", result.files,
                result.includes, result.problems.size());
    return result.problems.empty() ? 0 : 1;
}
