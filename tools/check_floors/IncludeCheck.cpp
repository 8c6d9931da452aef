/*
 * Checks that the includes inside each library follow its floors: a file may include files of its
 * own floor and of floors beneath it. For each library it collects the sources outside tests,
 * reads their include lines, resolves them to files of the library and compares the two floors.
 * The same includes form a graph, which is then searched for circles. Problems are gathered as
 * text and do not stop the check.
 */
#include "IncludeCheck.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <regex>

namespace FloorCheck {

namespace fs = std::filesystem;

namespace {

bool IsSource(const fs::path& path)
{
    static const std::set<std::string> extensions = {".h", ".hpp", ".inc", ".c", ".cpp", ".cc", ".cu", ".cuh"};
    return extensions.count(path.extension().string()) > 0;
}

bool InTests(const std::string& path)
{
    // Searching backwards from position 0 can match only at the start, so the first half asks
    // whether the path begins with "tests/".
    return path.rfind("tests/", 0) == 0 || path.find("/tests/") != std::string::npos;
}

struct Include {
    int line;
    std::string target;  // relative to the source tree
};

// The folder of this library an include names, as the compiler finds it: a
// quoted name beside the including file first, then the library's roots in
// order. Empty when it names no file of the library.
std::string Resolve(const fs::path& sourceRoot, const Library& library, const std::string& file,
                    const std::string& name, bool quoted)
{
    std::vector<fs::path> candidates;
    if (quoted) candidates.push_back(fs::path(file).parent_path() / name);
    for (const std::string& root : library.roots) candidates.push_back(fs::path(root) / name);
    // The first candidate that exists decides, even when it lies outside the library: the answer
    // is then empty, and later roots are not tried.
    for (const fs::path& candidate : candidates) {
        // Folds "a/../b/x.h" into "b/x.h", so a file has one name in the graph and can be matched
        // against the plan's folders.
        const std::string path = candidate.lexically_normal().generic_string();
        if (fs::is_regular_file(sourceRoot / path)) return LiesIn(path, library.folder) ? path : std::string();
    }
    return {};
}

std::vector<Include> ReadIncludes(const fs::path& sourceRoot, const Library& library, const std::string& file)
{
    // Group 1 is the opening mark, which tells quoted from angled, and group 2 the name. Lines are
    // matched as text and conditions are not weighed, so an include under a false #if counts too.
    static const std::regex directive(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    std::vector<Include> includes;
    std::ifstream in(sourceRoot / file);
    std::string text;
    for (int line = 1; std::getline(in, text); ++line) {
        std::smatch match;
        if (!std::regex_search(text, match, directive)) continue;
        const std::string target = Resolve(sourceRoot, library, file, match[2].str(), match[1].str() == "\"");
        if (!target.empty()) includes.push_back({line, target});
    }
    return includes;
}

// Files that include each other in a loop: each strongly connected set of
// the include graph with more than one file (or a file that includes itself),
// told as one loop through it.
void FindCircles(const std::map<std::string, std::vector<Include>>& graph, std::vector<std::string>& problems)
{
    // Tarjan's algorithm: index is the order in which files are first met, low the smallest index
    // known to be reachable through files still on the stack. If a and b include each other, they
    // get 0 and 1, b's low drops to 0, and both leave the stack together when a is finished.
    std::map<std::string, int> index, low;
    std::vector<std::string> stack;
    std::set<std::string> onStack;
    int next = 0;
    std::function<void(const std::string&)> visit = [&](const std::string& file) {
        index[file] = low[file] = next++;
        stack.push_back(file);
        onStack.insert(file);
        auto found = graph.find(file);
        if (found != graph.end())
            for (const Include& include : found->second) {
                if (!index.count(include.target)) {
                    visit(include.target);
                    low[file] = std::min(low[file], low[include.target]);
                } else if (onStack.count(include.target)) {
                    low[file] = std::min(low[file], index[include.target]);
                }
            }
        // A file that reaches an earlier one is not the head of its set; it stays on the stack for
        // that one to collect.
        if (low[file] != index[file]) return;
        std::set<std::string> component;
        std::string member;
        do {
            member = stack.back();
            stack.pop_back();
            onStack.erase(member);
            component.insert(member);
        } while (member != file);
        // A loop through the component, from its first file back to it.
        const std::string& start = *component.begin();
        std::vector<std::string> path{start};
        std::set<std::string> seen{start};
        std::function<bool(const std::string&)> walk = [&](const std::string& at) {
            auto edges = graph.find(at);
            if (edges == graph.end()) return false;
            for (const Include& include : edges->second) {
                if (include.target == start) return true;
                // Leaving the set could never lead back to start. A file once tried stays in seen
                // even after it is taken off path, which keeps the walk from going round in
                // smaller loops.
                if (!component.count(include.target) || seen.count(include.target)) continue;
                seen.insert(include.target);
                path.push_back(include.target);
                if (walk(include.target)) return true;
                path.pop_back();
            }
            return false;
        };
        // In a set of several files each reaches the others, so the walk finds a way back.
        if (!walk(start)) return;  // a single file that does not include itself
        std::string loop;
        for (const std::string& step : path) loop += step + " -> ";
        problems.push_back(start + ": closes a circle: " + loop + start);
    };
    for (const auto& entry : graph)
        if (!index.count(entry.first)) visit(entry.first);
}

} // namespace

CheckResult CheckIncludes(const fs::path& sourceRoot, const FloorPlan& plan)
{
    CheckResult result;
    for (const Library& library : plan.libraries) {
        for (const Floor& floor : library.floors)
            for (const std::string& folder : floor.folders)
                if (!fs::is_directory(sourceRoot / folder))
                    result.problems.push_back(folder + ": floor " + floor.name + " of " + library.name +
                                              " names this folder, which does not exist");
        std::vector<std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(sourceRoot / library.folder)) {
            if (!entry.is_regular_file() || !IsSource(entry.path())) continue;
            // Made relative to the source tree, the form in which the plan writes its folders.
            const std::string path = entry.path().lexically_relative(sourceRoot).generic_string();
            if (!InTests(path)) files.push_back(path);
        }
        // Directory order is not fixed; sorting keeps the problems in the same order from run to
        // run.
        std::sort(files.begin(), files.end());

        std::map<std::string, std::vector<Include>> graph;
        for (const std::string& file : files) {
            ++result.files;
            const Floor* floor = library.FloorOf(file);
            if (!floor) {
                result.problems.push_back(file + ": stands on no floor of " + library.name);
                // The file is counted, but its includes are not read, and in the graph it can only
                // be an end point.
                continue;
            }
            std::vector<Include>& includes = graph[file];
            includes = ReadIncludes(sourceRoot, library, file);
            for (const Include& include : includes) {
                ++result.includes;
                const std::string where = file + ":" + std::to_string(include.line) + ": includes " + include.target;
                // A test file counts as being on no floor even when a floor's folder holds it, so
                // including one is a problem.
                const Floor* target = InTests(include.target) ? nullptr : library.FloorOf(include.target);
                if (!target) {
                    result.problems.push_back(where + ", which stands on no floor");
                } else if (target != floor && !floor->beneath.count(target->name)) {
                    // With B and C both standing on A, an include from A to B runs up, and one
                    // from B to C reaches across, as neither stands on the other.
                    const bool up = target->beneath.count(floor->name) > 0;
                    result.problems.push_back(where + (up ? ", which runs up from floor " : ", which reaches across from floor ") +
                                              floor->name + " to floor " + target->name);
                }
            }
        }
        // Runs once per library, on a graph holding just that library's files, so a circle through
        // two libraries is not looked for.
        FindCircles(graph, result.problems);
    }
    return result;
}

} // namespace FloorCheck
