/*
 * Gathers the material files and material names that an OBJ file mentions, then reads each of
 * those files for the materials it defines, and reports the first problem met. Files are checked
 * before names, so a missing or cut file is reported as such and not as a lacking material. The
 * two passes share one line matcher.
 */
#include "ObjMaterials.h"

#include <HalvaneCommon/ConfigText.h>
#include <HalvanePlatform/Path.h>

#include <set>
#include <sstream>
#include <vector>

#include <strings.h>

namespace {

// The rest of a line that starts with the keyword and a blank, without the
// blanks around it; false for any other line.
bool Statement(const std::string& line, const char* keyword, std::string& rest)
{
    // The keyword must start the line and be followed by a blank, so "usemtlx" does not match. The
    // length test comes first and keeps the index inside the line.
    const std::string word = keyword;
    if (line.compare(0, word.size(), word) != 0 || line.size() <= word.size() ||
        (line[word.size()] != ' ' && line[word.size()] != '\t'))
        return false;
    // Blanks inside the rest stay, so "usemtl dark red" gives "dark red". The closing "\r" of a
    // Windows line is cut off.
    const std::size_t first = line.find_first_not_of(" \t", word.size());
    const std::size_t last = line.find_last_not_of(" \t\r");
    rest = first == std::string::npos ? std::string() : line.substr(first, last - first + 1);
    return !rest.empty();
}

} // namespace

std::string CheckObjMaterials(const std::string& objPath)
{
    const std::size_t dot = objPath.rfind('.');
    if (dot == std::string::npos || strcasecmp(objPath.c_str() + dot, ".obj") != 0)
        return "";
    std::string model;
    if (!Platform::ReadWholeFile(objPath, model))
        return "";
    std::vector<std::string> files;
    std::set<std::string> used;
    std::istringstream lines(model);
    std::string line, rest;
    while (std::getline(lines, line)) {
        if (Statement(line, "mtllib", rest))
            files.push_back(rest);
        else if (Statement(line, "usemtl", rest))
            used.insert(rest);
    }

    // The folder keeps its slash: "ships/hull.obj" gives "ships/", and a bare "hull.obj" gives an
    // empty folder.
    const std::string slashed = Platform::NormalizeSeparators(objPath);
    const std::size_t slash = slashed.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : slashed.substr(0, slash + 1);
    std::set<std::string> defined;
    for (const std::string& name : files) {
        const std::string path = folder + name;
        const std::string found = Platform::ResolveExistingPath(path);
        std::string text;
        if (found.empty() || !Platform::ReadWholeFile(found, text))
            return "its material file \"" + path + "\" is missing or cannot be read";
        if (HalvaneCommon::ConfigText::EndsPartWay(text.c_str()))
            return "its material file \"" + found + "\" ends part-way through a line, as a file cut short does";
        std::istringstream materials(text);
        while (std::getline(materials, line))
            if (Statement(line, "newmtl", rest))
                defined.insert(rest);
    }
    // Definitions from all the files count together. The set is sorted, so the first lacking name
    // in that order is reported; the hint names the first file listed.
    for (const std::string& material : used)
        if (!defined.count(material))
            return "its material files lack the material \"" + material + "\"" +
                   (files.empty() ? std::string() : " (\"" + folder + files.front() + "\" is damaged)");
    return "";
}
