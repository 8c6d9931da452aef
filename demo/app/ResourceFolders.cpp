/*
 * Finds the run-time folders and words the messages about those that are missing. Find fills the
 * names once, with an empty string for a folder not found, and the two message methods choose
 * their text from them. Both resolve relative names again, so the current folder must stay the
 * same from Find until they have run.
 */
#include "ResourceFolders.h"

#include "scene/SkyFileNotices.h"

#include <HalvanePlatform/Path.h>

#include <climits>
#include <unistd.h>

namespace {

const char kSkyFolder[] = ".\\Resources";
const char kOceanFolder[] = ".\\MarovaResources\\";
const char kOceanProbe[] = ".\\MarovaResources\\marova.config";
const char kSkyProbe[] = "Welkara.config";

std::string ExistingFolder(const std::string& name)
{
    std::string found = Platform::ResolveExistingPath(name);
    // A plain file of that name counts as missing too.
    if (found.empty() || !Platform::DirectoryExists(found))
        return "";
    return Platform::AsFolder(Platform::AbsolutePath(found));
}

bool Readable(const std::string& name)
{
    std::string found = Platform::ResolveExistingPath(name);
    return !found.empty() && access(found.c_str(), R_OK) == 0;
}

std::string ProgramFolder()
{
    char path[PATH_MAX];
    // readlink adds no terminator, so the string below is built from the returned length.
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return "";
    const std::string program(path, static_cast<std::size_t>(length));
    // The + 1 keeps the slash: "/opt/halvane/demo" gives "/opt/halvane/".
    return program.substr(0, program.rfind('/') + 1);
}

} // namespace

ResourceFolders ResourceFolders::Find(const std::string& fallbackOceanFolder)
{
    ResourceFolders folders;
    folders.sky = ExistingFolder(kSkyFolder);
    folders.ocean = ExistingFolder(kOceanFolder);
    // A folder without a readable marova.config is given up as well. If the fallback is missing
    // too, ocean ends empty and oceanFromBuild stays false.
    if (!Readable(kOceanProbe) || folders.ocean.empty()) {
        folders.ocean = ExistingFolder(fallbackOceanFolder);
        folders.oceanFromBuild = !folders.ocean.empty();
    }
    folders.program = ProgramFolder();
    return folders;
}

std::string ResourceFolders::MissingSkyMessage() const
{
    std::string message;
    if (sky.empty())
        message = "The sky's resource folder \"" +
                  Platform::AbsolutePath(Platform::NormalizeSeparators(kSkyFolder)) + "\" is missing.";
    else if (!Readable(sky + kSkyProbe))
        message = SkySettingsMissingMessage(sky);
    else
        return "";
    // Started from another folder: the program's own may hold what it needs.
    const std::string own = program.empty() ? "" : Platform::AsFolder(Platform::AbsolutePath(program));
    // The hint is left out when the program's folder is the current one, which has just failed the
    // check.
    if (!own.empty() && own != Platform::AsFolder(Platform::AbsolutePath(".")) &&
        Readable(own + "Resources/" + kSkyProbe))
        return message + " Halvane's own folder \"" + own + "\" holds its resources: start it from there.";
    return message + " Run Halvane from the folder that holds it.";
}

std::string ResourceFolders::OceanNotice() const
{
    const std::string own = Platform::AbsolutePath(Platform::NormalizeSeparators(kOceanFolder));
    // Tested first, because ocean is filled in this case as well.
    if (oceanFromBuild)
        return "Halvane: the ocean's resource folder \"" + own +
               "\" is missing or holds no readable marova.config; the ocean's files come from the build's \"" +
               ocean + "\".";
    if (!ocean.empty())
        return "";
    return "Halvane: the ocean's resource folder \"" + own +
           "\" is missing; the scene runs without water, reflections, ships, buoy and helicopter.";
}
