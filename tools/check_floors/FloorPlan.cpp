/*
 * Reads the floor plan line by line into libraries and their floors, and answers which floor a
 * file belongs to. Each statement builds on earlier ones: a library must be described before its
 * roots and floors, and a floor listed before an "on" line names it. A malformed line adds an
 * error with its line number and reading goes on, so one run tells them all. The position of a
 * floor in its library's vector is its height.
 */
#include "FloorPlan.h"

#include <sstream>

namespace FloorCheck {

bool LiesIn(const std::string& path, const std::string& folder)
{
    // The slash test keeps "src/ab/x.h" out of "src/a". The size test comes first, so the index
    // stays within path, and a folder does not lie in itself.
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

// The pointer goes into floors, so it holds only until a floor is added.
const Floor* Library::FindFloor(const std::string& floorName) const
{
    for (const Floor& floor : floors)
        if (floor.name == floorName) return &floor;
    return nullptr;
}

const Floor* Library::FloorOf(const std::string& path) const
{
    const Floor* best = nullptr;
    size_t bestLength = 0;
    for (const Floor& floor : floors)
        for (const std::string& folder : floor.folders)
            if (LiesIn(path, folder) && folder.size() > bestLength) {
                best = &floor;
                bestLength = folder.size();
            }
    return best;
}

namespace {

Library* FindLibrary(FloorPlan& plan, const std::string& name)
{
    for (Library& library : plan.libraries)
        if (library.name == name) return &library;
    return nullptr;
}

} // namespace

FloorPlan ReadFloorPlan(std::istream& in, std::vector<std::string>& errors)
{
    FloorPlan plan;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Blank lines and remarks count too, so the number matches the one an editor shows.
        ++number;
        std::istringstream words(line);
        std::string statement, name;
        if (!(words >> statement) || statement[0] == '#') continue;
        const std::string where = "plan line " + std::to_string(number) + ": ";
        std::vector<std::string> rest;
        words >> name;
        for (std::string word; words >> word;) rest.push_back(word);
        if (name.empty() || rest.empty()) {
            errors.push_back(where + "'" + statement + "' wants a library and what it says of it");
            continue;
        }
        if (statement == "library") {
            if (FindLibrary(plan, name)) {
                errors.push_back(where + "library " + name + " is described twice");
                continue;
            }
            plan.libraries.push_back(Library{name, rest[0], {}, {}});
            continue;
        }
        Library* library = FindLibrary(plan, name);
        if (!library) {
            errors.push_back(where + "library " + name + " is not described before its " + statement);
            continue;
        }
        if (statement == "root") {
            library->roots.insert(library->roots.end(), rest.begin(), rest.end());
        } else if (statement == "floor") {
            if (library->FindFloor(rest[0])) {
                errors.push_back(where + "floor " + rest[0] + " of " + name + " is listed twice");
                continue;
            }
            // The first word is the floor's name, the others its folders; a floor may have none.
            Floor floor{rest[0], std::vector<std::string>(rest.begin() + 1, rest.end()), {}, {}};
            for (const std::string& folder : floor.folders)
                for (const Floor& other : library->floors)
                    for (const std::string& taken : other.folders)
                        if (taken == folder)
                            errors.push_back(where + "folder " + folder + " is on floors " + other.name + " and " +
                                             floor.name);
            // The floor is kept even when a folder of it was taken, so later lines that name it
            // raise no further errors.
            library->floors.push_back(floor);
        } else if (statement == "on") {
            Floor* floor = const_cast<Floor*>(library->FindFloor(rest[0]));
            if (!floor) {
                errors.push_back(where + "floor " + rest[0] + " of " + name + " is not listed");
                continue;
            }
            for (size_t i = 1; i < rest.size(); ++i) {
                const Floor* below = library->FindFloor(rest[i]);
                // Listed bottom to top: what a floor stands on comes before it.
                if (!below || below >= floor) {
                    errors.push_back(where + "floor " + rest[0] + " stands on " + rest[i] +
                                     ", which is not listed beneath it");
                    continue;
                }
                floor->on.push_back(rest[i]);
                floor->beneath.insert(rest[i]);
                // Takes over what the lower floor has gathered so far: after "on" lines for B on A
                // and then C on B, C has both B and A beneath it. The lower floor's line must come
                // first, or A would be missing from C.
                floor->beneath.insert(below->beneath.begin(), below->beneath.end());
            }
        } else {
            errors.push_back(where + "unknown statement '" + statement + "'");
        }
    }
    return plan;
}

} // namespace FloorCheck
