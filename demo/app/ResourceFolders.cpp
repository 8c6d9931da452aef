#include "ResourceFolders.h"

#include <HalvanePlatform/Path.h>

#include <unistd.h>

namespace {

const char kSkyFolder[] = ".\\Resources";
const char kOceanFolder[] = ".\\MarovaResources\\";
const char kOceanProbe[] = ".\\MarovaResources\\marova.config";

std::string ExistingFolder(const std::string& name)
{
    std::string found = Platform::ResolveExistingPath(name);
    if (found.empty() || !Platform::DirectoryExists(found))
        return "";
    return Platform::AsFolder(Platform::AbsolutePath(found));
}

bool Readable(const std::string& name)
{
    std::string found = Platform::ResolveExistingPath(name);
    return !found.empty() && access(found.c_str(), R_OK) == 0;
}

} // namespace

ResourceFolders ResourceFolders::Find(const std::string& fallbackOceanFolder)
{
    ResourceFolders folders;
    folders.sky = ExistingFolder(kSkyFolder);
    folders.ocean = Readable(kOceanProbe) ? ExistingFolder(kOceanFolder) : ExistingFolder(fallbackOceanFolder);
    return folders;
}

std::string ResourceFolders::MissingSkyMessage() const
{
    if (!sky.empty())
        return "";
    return "The sky's resource folder \"" + Platform::AbsolutePath(Platform::NormalizeSeparators(kSkyFolder)) +
           "\" is missing. Run Halvane from the folder that holds it.";
}

std::string ResourceFolders::NoWaterNotice() const
{
    if (!ocean.empty())
        return "";
    return "Halvane: the ocean's resource folder \"" +
           Platform::AbsolutePath(Platform::NormalizeSeparators(kOceanFolder)) +
           "\" is missing; the scene runs without water, reflections, ships, buoy and helicopter.";
}
