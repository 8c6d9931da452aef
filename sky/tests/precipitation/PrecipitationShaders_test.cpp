// The programs of rain, snow and sleet in a stream: which files load, in
// which order, and the instanced programs' constant locations.
#include "support/WeatherFixture.h"

#include "clouds/precipitation/PrecipitationShaders.h"

#include <Welkara/ThreadCameraStreamData.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks which shader programs get loaded, by reading the fake device's call log and its count of
// live shaders. Each test sets what the device supports or refuses, empties the log and then has
// the PrecipitationShaders made, since the loading happens while it is made. One test goes through
// the stream, which keeps its object; the other builds its own to see it destroyed.
class PrecipitationShadersTest : public WelkaraTest::WeatherFixture {
protected:
    std::vector<std::string> LoadedFiles() const
    {
        std::vector<std::string> files;
        // Searching backwards from position 0 matches only a call that begins with the prefix. The
        // prefix is 19 characters long, so the path runs from there to the first comma.
        for (const std::string& call : control_->calls)
            if (call.rfind("LoadShaderFromFile(", 0) == 0) files.push_back(call.substr(19, call.find(',') - 19));
        return files;
    }
};

TEST_F(PrecipitationShadersTest, WithoutBindlessInstancingOnlyThePlainProgramLoads)
{
    control_->results["Has64BitSupport"] = 0;
    // Must come before the first request, which is what triggers the loading.
    control_->calls.clear();
    Welkara::PrecipitationShaders* shaders = Stream()->GetPrecipitationShaders();
    EXPECT_EQ(LoadedFiles(), std::vector<std::string>{"Shaders/Particle.cg"});
    EXPECT_NE(shaders->GetParticleShader(), nullptr);
    for (const auto* locations :
         {&shaders->GetRainLocations(), &shaders->GetSnowLocations(), &shaders->GetSleetLocations()}) {
        EXPECT_EQ(locations->GetProgram(), nullptr);
        // All seven locations stay at -1 when there is no program to look them up in.
        EXPECT_EQ(std::vector<int>(locations->GetLocations(), locations->GetLocations() + 7), std::vector<int>(7, -1));
    }
    EXPECT_EQ(Stream()->GetPrecipitationShaders(), shaders) << "made once per stream";
}

TEST_F(PrecipitationShadersTest, WithBindlessInstancingTheThreeInstancedProgramsLoadFirst)
{
    // The sleet program is second of four, so the log shows that a failed load does not stop those
    // after it.
    control_->failingShaders = {"Shaders/Particle-instanced-sleet.cg"};
    control_->calls.clear();
    // The fixture's stream may hold shaders already, so the counts below are relative to this one.
    const int live = control_->liveShaders;
    {
        Welkara::PrecipitationShaders shaders(Stream()->GetRenderer());
        EXPECT_EQ(LoadedFiles(), (std::vector<std::string>{"Shaders/Particle-instanced.cg",
                                                           "Shaders/Particle-instanced-sleet.cg",
                                                           "Shaders/Particle-instanced-snow.cg",
                                                           "Shaders/Particle.cg"}));
        EXPECT_NE(shaders.GetRainShader(), nullptr);
        EXPECT_EQ(shaders.GetSleetShader(), nullptr) << "its kind draws particle by particle";
        EXPECT_NE(shaders.GetSnowShader(), nullptr);
        EXPECT_GE(shaders.GetRainLocations().Get(Welkara::PrecipitationShaderConstantLocations::kLightingColor), 0);
        // Four loads were tried and one failed, which leaves three.
        EXPECT_EQ(control_->liveShaders, live + 3);
    }
    EXPECT_EQ(control_->liveShaders, live) << "the three programs that loaded are freed with the wrapper";
}

} // namespace
