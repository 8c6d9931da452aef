/*
 * Words the notices about the sky's missing or damaged files, each with the full path and what the
 * program does instead. The two free functions only return text for the caller to show, while the
 * class raises its alerts itself and remembers what it has named, so a repeat stays silent. The
 * folder is joined to each name with no separator between them, so it has to end in a slash, and
 * SetFolder has to come before the reports.
 */
#include "SkyFileNotices.h"

#include <HalvanePlatform/DebugOutput.h>
#include <HalvanePlatform/Path.h>
#include <Welkara/Atmosphere.h>
#include <Welkara/CloudType.h>

namespace {

const char kCaption[] = "Halvane";
const char kDriverFailure[] =
    "Couldn't initialize Welkara; please make sure you have the latest drivers installed from your 3D graphics "
    "card's manufacturer.";
const char kModuleFolder[] = "VC14/";

// A type not listed here becomes plain "cloud", so the sentence in ReportMissingSetting still
// reads.
const char* DeckName(int type)
{
    namespace Type = Welkara::CloudType;
    switch (type) {
    case Type::CirroCumulus: return "cirrocumulus";
    case Type::Cirrus: return "cirrus";
    case Type::Stratus: return "stratus";
    case Type::CumulusMediocris: return "cumulus mediocris";
    case Type::CumulusCongestus:
    case Type::CumulusCongestusHiRes: return "cumulus congestus";
    case Type::Cumulonimbus: return "cumulonimbus";
    case Type::Stratocumulus: return "stratocumulus";
    case Type::StratocumulusParticle: return "overcast stratocumulus";
    case Type::ToweringCumulus: return "towering cumulus";
    case Type::Sandstorm: return "sandstorm";
    default: return "cloud";
    }
}

// The folder part of a name relative to the sky's folder ("Shaders/"), empty
// for a file at its top.
std::string FolderOf(const std::string& name)
{
    // The last slash counts and is kept: "Shaders/Sky/a.fx" gives "Shaders/Sky/".
    const std::size_t slash = name.rfind('/');
    return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

} // namespace

std::string SkySettingsMissingMessage(const std::string& skyFolder)
{
    return "The sky's settings file \"" + skyFolder + "Welkara.config\" is missing or cannot be read; Halvane "
           "cannot start without it.";
}

std::string SkyStartFailureMessage(int result, const std::string& skyFolder,
    const std::vector<std::string>& unusableFiles)
{
    using Welkara::Atmosphere;
    if (result == Atmosphere::kConfigMissing || result == Atmosphere::kConfigLoadFailed)
        return SkySettingsMissingMessage(skyFolder);
    if (result == Atmosphere::kConfigHoldsNoSetting)
        return "The sky's settings file \"" + skyFolder + "Welkara.config\" holds no setting line (key=value): it "
               "is no settings file; Halvane cannot start without one.";
    if (result == Atmosphere::kNoRendererBackEnd) {
        // The first unusable name under the module folder is taken as the cause. With none there,
        // control falls through to the driver message.
        for (const std::string& name : unusableFiles)
            if (name.compare(0, sizeof kModuleFolder - 1, kModuleFolder) == 0)
                return "The sky's renderer module \"" + skyFolder + name +
                       "\" is missing or cannot be loaded; Halvane cannot start without it.";
    }
    return kDriverFailure;
}

void SkyFileNotices::ReportUnusableFiles(const std::vector<std::string>& unusableFiles)
{
    std::string text;
    for (const std::string& name : unusableFiles) {
        // A folder that is missing is named once for all its files.
        const std::string folder = FolderOf(name);
        const bool folderMissing = !folder.empty() && !Platform::DirectoryExists(m_folder + folder);
        const std::string named = folderMissing ? folder : name;
        // The set holds folders and files alike, so two files of a missing "Shaders/" give one
        // line, in this call and in later ones.
        if (!m_named.insert(named).second)
            continue;
        if (!text.empty())
            text += "\n";
        text += folderMissing
            ? "The sky's folder \"" + m_folder + folder + "\" is missing; the sky is drawn without the files it holds."
            : "The sky's file \"" + m_folder + name + "\" is missing or damaged; the sky is drawn without it.";
    }
    if (!text.empty())
        Platform::ShowAlert(kCaption, text);
}

void SkyFileNotices::ReportMissingSetting(int deckType, const char* key)
{
    // The key is tested first, so that a null one does not use up the deck type's single notice.
    if (!key || !m_deckTypes.insert(deckType).second)
        return;
    Platform::ShowAlert(kCaption, "The sky's settings file \"" + m_folder + "Welkara.config\" lacks \"" + key +
            "\", which the " + DeckName(deckType) + " deck needs; the scene goes without that deck.");
}
