// The sky's sizes and counts read from its settings, over the recording
// back-end: a value past what memory, time or the renderer take is refused
// with one line naming the key, its range and the default, which is used.
#include "stratiform/DeckFixture.h"

#include "clouds/cumulus/CloudDistributor.h"
#include "clouds/precipitation/Rain.h"
#include "clouds/precipitation/Sleet.h"
#include "clouds/precipitation/Snow.h"
#include "clouds/stratiform/CirriformCloud.h"
#include "clouds/stratocumulus/StratocumulusParticleCloudLayer.h"
#include "model/AnalyticSky.h"
#include "model/GlareResources.h"
#include "model/effects/AtmosphereSegment.h"
#include "model/effects/AtmosphereShell.h"
#include "model/effects/CrepuscularRaysEffect.h"
#include "model/effects/CubeEnvironmentMap.h"
#include "support/ScriptedGenerator.h"

#include <TestSupport/MessageCapture.h>

#include <Welkara/CloudType.h>
#include <Welkara/DefaultRandomNumberGenerator.h>
#include <Welkara/Extension/Cloud.h>
#include <Welkara/Extension/Renderer.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Welkara::Vector3;

// A cloud of a fixed size that does nothing else.
class SizedCloud : public Welkara::Cloud {
public:
    SizedCloud() : Cloud(nullptr, 0.5) {}
    bool IsCulled(Welkara::Camera*, Welkara::ThreadCameraStreamData*) override { return false; }
    bool UpdateForPass(int, const Vector3*, const Vector3*, const Welkara::Color*, bool, Welkara::Sky*, bool,
                       Welkara::Camera*, Welkara::ThreadCameraStreamData*) override
    {
        return true;
    }
    void GetSize(double* w, double* d, double* h) const override { *w = *d = *h = 400.0; }
    void Draw(const Welkara::FrameContext*, Welkara::Camera*, Welkara::Camera*, Welkara::BillboardMatrixSource*,
              Welkara::ViewPositionSource*, bool, Welkara::ThreadCameraStreamData*) override
    {
    }
};

class SizeSettingsTest : public WelkaraTest::DeckFixture {
protected:
    const Welkara::FrameContext* Context() const { return atmosphere_.GetFrameContext(); }
};

TEST_F(SizeSettingsTest, ASizeOrCountPastItsRangeIsRefusedOnceAndTheDefaultUsed)
{
    // Each value ended, hung or swamped a host: textures of 2147483647
    // texels a side aborted it (46341 left GL_INVALID_VALUE), 2147483647
    // samples, lines, automaton steps, tries or quad blocks never ended,
    // 2147483647 atmosphere segments took 15 GB and a crash, a cirrus grid
    // of 46341 a side overflowed its count and crashed, and 2147483647
    // particles escaped as bad_alloc.
    struct Row {
        const char* key;
        int smallest, largest, fallback;
        // Makes what reads the key and answers the value it took.
        std::function<int()> used;
    };
    const auto calls = [this](const std::string& start) {
        const int n = CountCalls(start);
        Control()->calls.clear();
        return n;
    };
    const Row rows[] = {
        {"environment-map-size", 1, 2048, 256, [&] { return Welkara::CubeEnvironmentMap(Stream()).GetSize(); }},
        {"crepuscular-rays-texsize", 1, 4096, 512,
         [&] { return Welkara::CrepuscularRaysEffect(Stream()).textureSize; }},
        {"shadow-map-texture-size", 1, 8192, 1024,
         [&] {
             Stream()->CreateSkyObjects(Context());
             return Stream()->GetShadowMapTextureSize();
         }},
        {"shadow-map-dimension", 1, 4096, 512,
         [&] {
             calls("");
             Make(Welkara::CloudType::CumulusMediocris)->SeedClouds(Context(), nullptr);
             return calls("CreateLuminanceTexture(512,512,") == 1 ? 512 : -1;
         }},
        {"average-horizon-color-num-samples", 1, 256, 8,
         [&] { return Welkara::AnalyticSky(Context(), Stream()).horizonColorSamples; }},
        {"flare-lines", 0, 3600, 360,
         [&] {
             calls("");
             Welkara::DefaultRandomNumberGenerator random;
             Welkara::GlareResources lines(&random, Stream()->GetRenderer(), nullptr, nullptr);
             lines.ReleaseTextures();
             // Two images of the lines.
             return calls("DrawAALine(") / 2;
         }},
        {"atmosphere-segment-lateral-resolution", 0, 128, 10,
         [&] {
             Welkara::AtmosphereShell shell(Context(), Stream());
             shell.CreateSegments();
             return shell.GetSegments().front()->GetVertexBuffer()->GetCount() / 10;
         }},
        {"atmosphere-segment-vertical-resolution", 0, 128, 10,
         [&] {
             Welkara::AtmosphereShell shell(Context(), Stream());
             shell.CreateSegments();
             return shell.GetSegments().front()->GetVertexBuffer()->GetCount() / 10;
         }},
        {"num-atmosphere-segments", 0, 64, 20,
         [&] {
             Welkara::AtmosphereShell shell(Context(), Stream());
             shell.CreateSegments();
             return static_cast<int>(shell.GetSegments().size());
         }},
        {"cirrus-grid-dimension", 0, 1024, 10,
         [&] {
             Welkara::CloudLayer* deck = Make(Welkara::CloudType::Cirrus);
             deck->SetBaseLength(100000.0);
             deck->SetBaseWidth(100000.0);
             deck->SeedClouds(Context(), nullptr);
             return CloudOf<Welkara::CirriformCloud>(deck)->gridDimension;
         }},
        {"stratocumulus-particle-quad-size", 1, 1000, 10,
         [&] {
             // Blocks of 10 voxels of 1 km over a deck 40 km on a side.
             auto* deck = static_cast<Welkara::StratocumulusParticleCloudLayer*>(
                 Make(Welkara::CloudType::StratocumulusParticle));
             deck->SetBaseLength(40000.0);
             deck->SetBaseWidth(40000.0);
             deck->SeedClouds(Context(), nullptr);
             return deck->GetStreamRecord(Stream())->clouds.size() == 16 ? 10 : -1;
         }},
        {"stratocumulus-initial-evolve", 0, 100, 0,
         [&] {
             // A deck of no voxel size grows nothing: made, it reads the key.
             Make(Welkara::CloudType::Stratocumulus);
             return 0;
         }},
        {"max-cloud-position-retries", 0, 1000, 20,
         [&] {
             // Every candidate is the box's middle: the second cloud tries
             // them all, three draws each, and takes the last.
             Welkara::CloudDistributorRandomFast spheres;
             spheres.Initialize(Vector3(-1000, 500, -1000), Vector3(1000, 700, 1000), 100.0);
             SizedCloud first, second;
             WelkaraTest::ScriptedGenerator random;
             spheres.PlaceCloud(&first, 1.0, &random, Stream());
             random.draws = 0;
             spheres.PlaceCloud(&second, 1.0, &random, Stream());
             return random.draws / 3;
         }},
        {"rain-max-particles", 0, 1048576, 100000,
         [&] { return Welkara::Rain(Context(), Vector3(), Stream()).GetMaxParticles(); }},
        {"sleet-max-particles", 0, 1048576, 100000,
         [&] { return Welkara::Sleet(Context(), Vector3(), Stream()).GetMaxParticles(); }},
        {"snow-max-particles", 0, 1048576, 100000,
         [&] { return Welkara::Snow(Context(), Vector3(), Stream()).GetMaxParticles(); }},
    };
    folder_.Write("stratus.tga", std::string("\0\0\3\0\0\0\0\0\0\0\0\0\1\0\1\0\x08\0\x80", 19));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        EXPECT_EQ(row.used(), row.fallback) << "the default as it stands";
        const std::string range = std::to_string(row.smallest) + " to " + std::to_string(row.largest);
        for (const std::string& value :
             {std::to_string(row.smallest - 1), std::to_string(row.largest + 1), std::string("2147483647")}) {
            SCOPED_TRACE(value);
            Welkara::Configuration::Set(row.key, value.c_str());
            TestSupport::MessageCapture messages;
            EXPECT_EQ(row.used(), row.fallback);
            // Read again as another stream or deck would: said once.
            row.used();
            EXPECT_EQ(messages.debug, std::vector<std::string>{"Welkara: " + std::string(row.key) + " must be from " +
                                                               range + " (got " + value + "); using " +
                                                               std::to_string(row.fallback) + ".\n"});
        }
        Welkara::Configuration::Set(row.key, std::to_string(row.fallback).c_str());
    }
}

} // namespace
