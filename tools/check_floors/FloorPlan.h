#pragma once
// The floors of the project's libraries as the build lays them out: each
// library's folders grouped into floors, listed bottom to top, each floor
// standing on the floors right beneath it. Read from the plan the build
// writes (cmake/Floors.cmake), one statement a line:
//   library <name> <folder>           the library's source folder
//   root <name> <folder>              a folder its includes are written from
//   floor <name> <floor> <folders...> a floor and the folders it holds
//   on <name> <floor> <floors...>     the floors it stands on
// Folders are relative to the source tree and hold their subfolders too,
// unless a subfolder is a floor's of its own.
#include <istream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace FloorCheck {

struct Floor {
    std::string name;
    std::vector<std::string> folders;
    std::vector<std::string> on;    // as written
    std::set<std::string> beneath;  // every floor it stands on, however far down
};

struct Library {
    std::string name;
    std::string folder;
    std::vector<std::string> roots;
    std::vector<Floor> floors;  // bottom to top

    const Floor* FindFloor(const std::string& name) const;
    // The floor holding a file (a path relative to the source tree): the one
    // with the longest folder the path lies in; null when there is none.
    const Floor* FloorOf(const std::string& path) const;
};

struct FloorPlan {
    std::vector<Library> libraries;
};

// Reads a plan; what is malformed (an unknown statement, a floor standing on
// one not listed before it, a folder on two floors) goes into errors.
FloorPlan ReadFloorPlan(std::istream& in, std::vector<std::string>& errors);

// Whether path lies in folder (both relative to the source tree).
bool LiesIn(const std::string& path, const std::string& folder);

} // namespace FloorCheck
