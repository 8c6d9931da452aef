#pragma once
// A deck for tests of the cloud-layer base: its clouds are boxes of a given
// size at given offsets from the deck's centre and base, it records the draw
// passes it brackets and the clouds it lights and queues, and its cloud block
// is, as for the flat decks, the cloud count, read back by reseeding.
#include <Welkara/Extension/CloudDeck.h>
#include <Welkara/CloudType.h>
#include <Welkara/Extension/Cloud.h>
#include <Welkara/Extension/CloudLayerTcsUserData.h>
#include <Welkara/Extension/CloudPass.h>
#include <Welkara/Matrix3.h>
#include <Welkara/ThreadCameraStreamData.h>

#include <TestSupport/ThreadCount.h>

#include <cstdint>
#include <istream>
#include <string>
#include <thread>
#include <vector>

namespace WelkaraTest {

class BoxCloud : public Welkara::Cloud {
public:
    BoxCloud(Welkara::CloudDeck* layer, double randomValue, const Welkara::Vector3& size)
        : Cloud(layer, randomValue), size_(size)
    {
        ++Live();
    }
    ~BoxCloud() override { --Live(); }
    static int& Live()
    {
        static int live = 0;
        return live;
    }

    bool IsCulled(Welkara::Camera*, Welkara::ThreadCameraStreamData*) override { return culled; }
    bool UpdateForPass(int pass, const Welkara::Vector3* lightPosition, const Welkara::Vector3*,
                       const Welkara::Color* lightColor, bool, Welkara::Sky*, bool, Welkara::Camera*,
                       Welkara::ThreadCameraStreamData*) override
    {
        (pass == 0 ? lit : queued) += 1;
        if (pass == 0 && layer && layer->DefersLighting()) deferred = true;
        lastLightPosition = *lightPosition;
        lastLightColor = *lightColor;
        return true;
    }
    void GetSize(double* x, double* z, double* y) const override
    {
        *x = size_.x;
        *z = size_.z;
        *y = size_.y;
    }
    void Draw(const Welkara::FrameContext*, Welkara::Camera*, Welkara::Camera*, Welkara::BillboardMatrixSource*,
              Welkara::ViewPositionSource*, bool, Welkara::ThreadCameraStreamData*) override
    {
    }
    bool UpdateGrowth(unsigned, bool, Welkara::RandomNumberGenerator*, Welkara::BillboardBufferProvider*,
                      Welkara::ThreadCameraStreamData*) override
    {
        ++growthSteps;
        return grows;
    }
    bool LightDeferred() override
    {
        if (!deferred) return false;
        deferred = false;
        ++deferredLightings;
        lightingThread = std::this_thread::get_id();
        if (countThreads) threadsWhileLit = TestSupport::ProcessThreadCount();
        return true;
    }
    void Show(Welkara::MillisecondTimer*, const Welkara::FrameContext*) override { visibilityState = kShown; }
    void Hide(Welkara::MillisecondTimer*, const Welkara::FrameContext*) override { visibilityState = kHidden; }

    bool culled = false;
    bool grows = true;
    int growthSteps = 0;
    int lit = 0;
    int queued = 0;
    // Pass 0 left its lighting while the deck deferred it; how often and on
    // which thread the deck ran it, and, when asked, how many threads the
    // process ran then.
    bool deferred = false;
    int deferredLightings = 0;
    std::thread::id lightingThread;
    bool countThreads = false;
    int threadsWhileLit = 0;
    Welkara::Vector3 lastLightPosition;
    Welkara::Color lastLightColor;

private:
    Welkara::Vector3 size_;
};

class TestCloudLayer : public Welkara::CloudDeck {
public:
    struct Seed {
        Welkara::Vector3 offset; // from the deck's centre and base, local frame
        Welkara::Vector3 size;   // x, y (height), z
        double randomValue;
    };

    explicit TestCloudLayer(const Welkara::FrameContext* context = nullptr, int deckType = Welkara::CloudType::Cirrus)
        : CloudDeck(context)
    {
        type = deckType;
    }

    // Replaces the stream's clouds by the seeds.
    bool SeedClouds(const Welkara::FrameContext*, Welkara::ThreadCameraStreamData* stream) override
    {
        if (!seedResult) return false;
        Welkara::ThreadCameraStreamData* s = ResolveStream(stream);
        Welkara::CloudLayerTcsUserData* data = GetStreamData(s);
        if (!data) return false;
        DeleteClouds(s);
        const Welkara::Matrix3& basis = s->GetCamera()->GetBasis3x3();
        for (const Seed& seed : seeds) {
            auto* cloud = new BoxCloud(this, seed.randomValue, seed.size);
            cloud->layerOffset = seed.offset;
            const Welkara::Vector3 local(data->centerX + seed.offset.x, data->altitude + seed.offset.y,
                                         data->centerZ + seed.offset.z);
            cloud->SetWorldPosition(local * basis);
            AddCloud(cloud, s);
        }
        return true;
    }

    BoxCloud* CloudAt(std::size_t i, Welkara::ThreadCameraStreamData* stream)
    {
        return static_cast<BoxCloud*>(GetStreamData(ResolveStream(stream))->clouds.at(i));
    }
    void SetType(int deckType) { type = deckType; }
    void SetGrowth(bool on) { growthAnimation = on; }
    void SetDrift(double x, double z)
    {
        driftX = x;
        driftZ = z;
    }
    double EdgeFadeThreshold() const { return edgeFadeThreshold; }
    using CloudDeck::ApplyEarthCurvature;
    using CloudDeck::ApplyGeocentricAdjustment;

    std::vector<Seed> seeds;
    bool seedResult = true;
    bool setupResult = true;
    std::vector<std::string> passes;

protected:
    bool SetupDrawState(int pass, const Welkara::Vector3*, const Welkara::Color*,
                        Welkara::ThreadCameraStreamData*) override
    {
        passes.push_back("setup " + std::to_string(pass));
        return setupResult;
    }
    bool FinishDrawState(int pass) override
    {
        passes.push_back("finish " + std::to_string(pass));
        return true;
    }
    bool UnserializeClouds(const Welkara::FrameContext* context, std::istream& in,
                           Welkara::ThreadCameraStreamData* stream) override
    {
        unsigned char bytes[4];
        if (!in.read(reinterpret_cast<char*>(bytes), 4)) return false;
        const std::uint32_t count = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | std::uint32_t(bytes[3]) << 24;
        return count == seeds.size() && SeedClouds(context, stream);
    }
};

} // namespace WelkaraTest
