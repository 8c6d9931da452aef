#pragma once
// What the demo says when the sky's files are missing or damaged. The sky
// reports nothing in text: it gives its start's result, names the files it
// could not use (Welkara::ResourceLoader) and the setting a deck lacks
// (Welkara::CloudLayer::GetMissingSetting). Each file, folder or deck kind is
// named once, on standard error and in an alert, with what the program does
// instead.
#include <set>
#include <string>
#include <vector>

// Why the sky did not start (Welkara::Atmosphere::Initialize's result):
// its settings file or renderer module named when one of them is the
// cause, the graphics drivers otherwise.
std::string SkyStartFailureMessage(int result, const std::string& skyFolder,
    const std::vector<std::string>& unusableFiles);
// The settings file missing or unreadable in the sky's folder.
std::string SkySettingsMissingMessage(const std::string& skyFolder);

class SkyFileNotices {
public:
    void SetFolder(const std::string& skyFolder) { m_folder = skyFolder; }
    // One alert for the sky's files not named yet: a file, or its folder
    // when that is missing.
    void ReportUnusableFiles(const std::vector<std::string>& unusableFiles);
    // The first time a deck of the kind (a Welkara::CloudType) lacks a
    // setting: the scene goes without it.
    void ReportMissingSetting(int deckType, const char* key);

private:
    std::string m_folder;
    std::set<std::string> m_named;
    std::set<int> m_deckTypes;
};
