// The whole program over a copy of its data with one file missing or cut in
// half: each is named once, with what the program does instead, and only a
// file it cannot start without ends it. The sound copy says nothing alarming.
#include "support/ProgramRun.h"

#include <HalvanePlatform/Path.h>
#include <TestSupport/ScratchFolder.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <random>
#include <sstream>
#include <string>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// One row of the table below: how to damage a fresh copy of the data, which decks to ask for, and
// how the program must then end and what it must say.
struct DamageCase {
    const char* name;
    // Damages the run folder (its path, ending in '/').
    std::function<void(const std::string& run)> damage;
    // Handed to the program as HALVANE_DECKS. A row names a deck when its message depends on one,
    // as the halved sky settings do with cumulus.
    const char* decks;
    // Compared with whether the exit code is 0, so any other code counts as not starting.
    bool starts;
    // Said exactly once; "RUN/" stands for the run folder and "PROGRAM/" for
    // the program's own. Empty: nothing alarming is said.
    std::string message;
};

// Keeps the first size / 2 bytes, rounded down: 5 bytes leave 2. The ASSERT needs a void function
// and returns from this one alone, so after a failed read the test is marked failed but its body
// still runs on.
void Halve(const std::string& path)
{
    std::string bytes;
    ASSERT_TRUE(Platform::ReadWholeFile(path, bytes)) << path;
    TestSupport::WriteFile(path, bytes.substr(0, bytes.size() / 2));
}

// What a file damaged beyond reading holds.
void FillWithRandomBytes(const std::string& path)
{
    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 random(5);
    std::string bytes(4096, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(random() & 0xFF);
    TestSupport::WriteFile(path, bytes);
}

// Replaces the first occurrence only, which is enough because no message below holds the same
// placeholder twice. Text without the placeholder comes back unchanged.
std::string Replaced(std::string text, const std::string& what, const std::string& with)
{
    const std::size_t at = text.find(what);
    return at == std::string::npos ? text : text.replace(at, what.size(), with);
}

int Occurrences(const std::string& text, const std::string& fragment)
{
    int count = 0;
    // The search resumes one character after each match, so overlapping matches count too: "aa" is
    // found twice in "aaa".
    for (std::size_t at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + 1))
        ++count;
    return count;
}

// ProgramTest supplies the run folder and Run; the parameter supplies the row. Damage is done to
// copies, so one case cannot spoil the staged data for the next.
class DamagedData : public ProgramTest, public ::testing::WithParamInterface<DamageCase> {
protected:
    // Copies of the libraries' folders and the models, the terrain linked.
    void CopyResources() const
    {
        const auto options = fs::copy_options::recursive;
        // Copying a folder to a name that does not exist yet puts its contents directly under that
        // name, so sky/Welkara.config becomes Resources/Welkara.config, the path the rows damage.
        fs::copy(HALVANE_STAGED_RESOURCES "/sky", run.Path() + "Resources", options);
        fs::copy(HALVANE_STAGED_RESOURCES "/ocean", run.Path() + "MarovaResources", options);
        fs::copy(HALVANE_DEMO_DATA "/DemoResources", run.Path() + "DemoResources", options);
        // A link will do because no row changes the terrain. A row that did would write through it
        // into the shared data, so it would need a real copy first.
        ASSERT_EQ(symlink(HALVANE_DEMO_DATA "/terrain-olympic", (run.Path() + "terrain-olympic").c_str()), 0);
    }
};

TEST_P(DamagedData, IsNamedOnceWithWhatTheProgramDoesInstead)
{
    const DamageCase& c = GetParam();
    CopyResources();
    // The damage has to come after the copying, which supplies the files it removes or cuts, and
    // before the program reads them.
    c.damage(run.Path());
    RunResult result = Run({"N:3", "W:320", "H:240"}, {std::string("HALVANE_DECKS=") + c.decks});
    // Timeouts and signals are ruled out first, since the exit code only tells something about a
    // program that ended by itself.
    ASSERT_FALSE(result.timedOut) << result.output;
    ASSERT_TRUE(result.exited) << "signal " << result.signal << "\n" << result.output;
    EXPECT_EQ(result.exitCode == 0, c.starts) << result.output;

    // With no message expected, every line of output must be empty or start with "MAROVA: (INFO)";
    // any other line fails the test, however harmless it is.
    if (c.message.empty()) {
        std::istringstream lines(result.output);
        std::string line;
        while (std::getline(lines, line)) {
            const bool information = line.rfind("MAROVA: (INFO)", 0) == 0;
            EXPECT_TRUE(information || line.empty()) << line;
        }
        return;
    }
    const std::string program = HALVANE_PROGRAM;
    // The program's folder is its path up to and including the last slash: "/a/b/demo" gives
    // "/a/b/". Both placeholders end in a slash, as their replacements do, so the rest of the path
    // joins on correctly.
    const std::string message = Replaced(Replaced(c.message, "RUN/", run.Path()), "PROGRAM/",
        program.substr(0, program.rfind('/') + 1));
    // A count of 1 fails both when the damage goes unreported and when it is reported again, for
    // example on every frame.
    EXPECT_EQ(Occurrences(result.output, message), 1) << message << "\n" << result.output;
}

// Names become part of the test names, so they must be unique and hold only letters, digits and
// underscores. Messages are matched as fragments and may leave out what varies.
const DamageCase kCases[] = {
    {"SoundCopy", [](const std::string&) {}, "cumulus", true, ""},
    {"SkySettingsMissing", [](const std::string& run) { fs::remove(run + "Resources/Welkara.config"); }, "", false,
        "The sky's settings file \"RUN/Resources/Welkara.config\" is missing or cannot be read; Halvane cannot "
        "start without it."},
    {"SkySettingsCutInHalf", [](const std::string& run) { Halve(run + "Resources/Welkara.config"); }, "cumulus",
        true,
        "The sky's settings file \"RUN/Resources/Welkara.config\" lacks \"cumulus-congestus-voxel-dimension\", "
        "which the cumulus congestus deck needs; the scene goes without that deck."},
    {"SkySettingsOfRandomBytes", [](const std::string& run) { FillWithRandomBytes(run + "Resources/Welkara.config"); },
        "", false,
        "The sky's settings file \"RUN/Resources/Welkara.config\" holds no setting line (key=value): it is no "
        "settings file; Halvane cannot start without one."},
    {"CloudAtlasMissing", [](const std::string& run) { fs::remove(run + "Resources/CloudAtlas.tga"); }, "", true,
        "The sky's file \"RUN/Resources/CloudAtlas.tga\" is missing or damaged; the sky is drawn without it."},
    {"CloudAtlasCutInHalf", [](const std::string& run) { Halve(run + "Resources/CloudAtlas.tga"); }, "", true,
        "The sky's file \"RUN/Resources/CloudAtlas.tga\" is missing or damaged; the sky is drawn without it."},
    {"CirrusPictureCutInHalf",
        [](const std::string& run) {
            // The deck picks one of the two.
            Halve(run + "Resources/cirrus.tga");
            // Both are cut so that the deck meets a damaged picture whichever it picks. The
            // expected message leaves out the file's name for the same reason, and would be
            // counted twice if both were reported.
            Halve(run + "Resources/cirrus2.tga");
        },
        "cirrus", true, "is missing or damaged; the sky is drawn without it."},
    {"SkyShadersMissing", [](const std::string& run) { fs::remove_all(run + "Resources/Shaders"); }, "", true,
        "The sky's folder \"RUN/Resources/Shaders/\" is missing; the sky is drawn without the files it holds."},
    {"SkyRendererModuleMissing", [](const std::string& run) { fs::remove_all(run + "Resources/VC14"); }, "", false,
        "The sky's renderer module \"RUN/Resources/VC14/x64/WelkaraOpenGL-MT-DLL.so\" is missing or cannot be "
        "loaded; Halvane cannot start without it."},
    {"OceanSettingsCutInHalf", [](const std::string& run) { Halve(run + "MarovaResources/Marova.config"); }, "",
        true,
        "MAROVA: Marova.config ends part-way through a line, as a file cut short does; the settings it lacks take "
        "their built-in values."},
    {"OceanSettingsOfRandomBytes",
        [](const std::string& run) { FillWithRandomBytes(run + "MarovaResources/Marova.config"); }, "", true,
        "MAROVA: Marova.config holds no setting line (key=value): it is no settings file, so the ocean does not "
        "start on it."},
    {"ShipMaterialsCutInHalf", [](const std::string& run) { Halve(run + "DemoResources/Cargo_ship.mtl"); }, "",
        true,
        "Model DemoResources/Cargo_ship.obj: its material file \"DemoResources/Cargo_ship.mtl\" ends part-way "
        "through a line, as a file cut short does; what it does not describe is drawn untextured"},
    {"StartedFromASourceTree",
        [](const std::string& run) {
            // A folder whose "resources" holds the libraries' folders, as the
            // source tree's does.
            fs::create_directory(run + "resources");
            // The parent must be created first, because a rename does not make missing folders.
            // Moving rather than copying leaves nothing at the usual places, so the program cannot
            // start from there. "Resources" and "resources" are separate folders only where file
            // names are case-sensitive.
            fs::rename(run + "Resources", run + "resources/sky");
            fs::rename(run + "MarovaResources", run + "resources/ocean");
        },
        "", false,
        "The sky's settings file \"RUN/resources/Welkara.config\" is missing or cannot be read; Halvane cannot "
        "start without it. Halvane's own folder \"PROGRAM/\" holds its resources: start it from there."},
};

// Names each test after its row; without this they would be numbered by position, and adding a row
// in the middle would rename those after it.
INSTANTIATE_TEST_SUITE_P(Files, DamagedData, ::testing::ValuesIn(kCases),
    [](const ::testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

} // namespace
