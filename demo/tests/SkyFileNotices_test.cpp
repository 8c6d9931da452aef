// What the demo says of the sky's files: why the sky did not start, the files
// it could not use (each, or its missing folder, once), the decks whose
// settings the configuration lacks (each kind once).
#include "scene/SkyFileNotices.h"

#include <TestSupport/MessageCapture.h>
#include <TestSupport/ScratchFolder.h>
#include <Welkara/Atmosphere.h>
#include <Welkara/CloudType.h>

#include <gtest/gtest.h>

namespace {

// Checks the wording and the number of messages about unusable sky files. The start-failure table
// passes a result code and a list of unusable files to SkyStartFailureMessage and compares the
// returned text whole. The two notice tests instead give one SkyFileNotices object several reports
// in a row and read the resulting alerts from a MessageCapture. That object remembers what it has
// already named, so the order of the reports within a test matters, and SetFolder comes first
// because the alerts put the folder before each file name.
const char kDrivers[] = "Couldn't initialize Welkara; please make sure you have the latest drivers installed from "
                        "your 3D graphics card's manufacturer.";

TEST(SkyStartFailure, AMissingFileIsNamedAndOnlyADriverFailureBlamesTheDrivers)
{
    using Welkara::Atmosphere;
    const std::string settings = "The sky's settings file \"/run/Resources/Welkara.config\" is missing or cannot be "
                                 "read; Halvane cannot start without it.";
    const std::string module = "The sky's renderer module \"/run/Resources/VC14/x64/WelkaraOpenGL-MT-DLL.so\" is "
                               "missing or cannot be loaded; Halvane cannot start without it.";
    // Names are relative to the folder, as the sky lists them. The module stands second, so the
    // message has to pick it out of the list and not simply take the first entry.
    const std::vector<std::string> noModule = {"CloudAtlas.tga", "VC14/x64/WelkaraOpenGL-MT-DLL.so"};
    const struct {
        int result;
        std::vector<std::string> unusable;
        std::string message;
    } cases[] = {{Atmosphere::kConfigMissing, {}, settings},
                 {Atmosphere::kConfigLoadFailed, {}, settings},
                 {Atmosphere::kConfigHoldsNoSetting, {},
                  "The sky's settings file \"/run/Resources/Welkara.config\" holds no setting line (key=value): it "
                  "is no settings file; Halvane cannot start without one."},
                 {Atmosphere::kNoRendererBackEnd, noModule, module},
                 // No module was looked for: the type is one the sky has none for.
                 {Atmosphere::kNoRendererBackEnd, {}, kDrivers},
                 {Atmosphere::kRendererRefused, noModule, kDrivers},
                 {Atmosphere::kCloudTexturesFailed, {}, kDrivers},
                 {Atmosphere::kSkyUnavailable, {}, kDrivers},
                 {-1, {}, kDrivers}};
    // The same list gives the module text for kNoRendererBackEnd but the driver text for
    // kRendererRefused, so the result code decides first and the list only afterwards. The -1 row
    // expects the driver text too.
    for (const auto& c : cases)
        EXPECT_EQ(SkyStartFailureMessage(c.result, "/run/Resources/", c.unusable), c.message) << c.result;
}

TEST(SkyFileNoticesTest, EachFileOrMissingFolderIsNamedOnceInOneAlertPerReport)
{
    TestSupport::ScratchFolder sky("sky");
    // The folder rain exists but is empty, while Shaders is never made. So the rain texture is
    // named as a file, and the two shaders share one line naming their folder: four names give
    // three lines in one alert.
    sky.MakeFolder("rain");
    TestSupport::MessageCapture messages;
    SkyFileNotices notices;
    notices.SetFolder(sky.Path());
    notices.ReportUnusableFiles({"CloudAtlas.tga", "Shaders/Sky.glsl", "Shaders/Stars.glsl", "rain/cv0_osc0.TGA"});
    // An assertion, because the lines below index the alert and would read past the end of an
    // empty list.
    ASSERT_EQ(messages.alerts.size(), 1u);
    EXPECT_EQ(messages.alerts[0].first, "Halvane");
    EXPECT_EQ(messages.alerts[0].second,
        "The sky's file \"" + sky.Path() + "CloudAtlas.tga\" is missing or damaged; the sky is drawn without it.\n"
        "The sky's folder \"" + sky.Path() + "Shaders/\" is missing; the sky is drawn without the files it holds.\n"
        "The sky's file \"" + sky.Path() + "rain/cv0_osc0.TGA\" is missing or damaged; the sky is drawn without it.");

    // The same list again says nothing; a file found later is said alone.
    notices.ReportUnusableFiles({"CloudAtlas.tga", "Shaders/Sky.glsl", "Shaders/Stars.glsl", "rain/cv0_osc0.TGA"});
    // Particle.glsl is new to the notices, but its folder was already named, so only sun.tga is
    // left to tell. A total of two alerts also proves that the repeated list before this one
    // raised none.
    notices.ReportUnusableFiles({"CloudAtlas.tga", "Shaders/Sky.glsl", "Shaders/Particle.glsl", "sun.tga"});
    ASSERT_EQ(messages.alerts.size(), 2u);
    EXPECT_EQ(messages.alerts[1].second,
        "The sky's file \"" + sky.Path() + "sun.tga\" is missing or damaged; the sky is drawn without it.");
}

TEST(SkyFileNoticesTest, ADeckKindWithoutItsSettingsIsNamedOnce)
{
    TestSupport::MessageCapture messages;
    SkyFileNotices notices;
    notices.SetFolder("/run/Resources/");
    notices.ReportMissingSetting(Welkara::CloudType::CumulusCongestus, "cumulus-congestus-voxel-dimension");
    notices.ReportMissingSetting(Welkara::CloudType::CumulusCongestus, "cumulus-congestus-voxel-dimension");
    // Another kind still gets its own alert after the repeat was swallowed: three reports, two
    // alerts.
    notices.ReportMissingSetting(Welkara::CloudType::Cumulonimbus, "cumulonimbus-albedo");
    ASSERT_EQ(messages.alerts.size(), 2u);
    EXPECT_EQ(messages.alerts[0].second,
        "The sky's settings file \"/run/Resources/Welkara.config\" lacks \"cumulus-congestus-voxel-dimension\", "
        "which the cumulus congestus deck needs; the scene goes without that deck.");
    EXPECT_NE(messages.alerts[1].second.find("the cumulonimbus deck"), std::string::npos);
}

} // namespace
