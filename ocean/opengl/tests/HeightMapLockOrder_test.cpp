// A host that draws the sea on one thread and hands the terrain's height map
// over on another. The drawing roads read the environment's height maps while
// they hold the ocean's lock, and the environment hands a map to the ocean
// (Ocean::CopyHeightMap, which takes the ocean's lock) under the height maps'
// lock: a draw that took the ocean's lock alone deadlocked with a hand-over
// that came between its lock and its first read of the maps.
#include "support/OceanScene.h"

#include "opengl/base/EnvironmentOpenGL.h"
#include "base/MutexLock.h"
#include "opengl/base/OpenGLImmediateStream.h"

#include <Marova/Matrix4.h>

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <thread>

using namespace Marova;
using MarovaTest::OceanScene;

namespace {

// A square kilometre of terrain.
const Matrix4 kWorldToTexture(0.001, 0, 0, 0, 0, 0, 0, 0, 0, 0.001, 0, 0, 0.5, 1.0, 0, 1);

// At the first program a draw binds (inside the ocean's lock), another thread
// looks whether the height maps' lock is free and hands a height map over.
// A free lock means the draw holds the ocean's lock alone: that thread then
// hands nothing over, which would deadlock with the draw.
class HandOverStream : public OpenGLImmediateStream {
public:
    explicit HandOverStream(Environment& environment)
        : OpenGLImmediateStream(EnvironmentGL::Get(&environment)), environment_(environment)
    {
    }

    ~HandOverStream() override { Join(); }

    void UseProgram(unsigned program) override
    {
        if (!started_) HandOverFromAnotherThread();
        OpenGLImmediateStream::UseProgram(program);
    }

    // Waits for the hand-over; with the locks in one order it ends once the
    // draw has let them go.
    void Join()
    {
        if (handOver_.joinable()) handOver_.join();
    }

    bool started_ = false;
    bool heightMapsFree_ = false;
    bool handedOver_ = false;

private:
    void HandOverFromAnotherThread()
    {
        started_ = true;
        std::promise<void> looked;
        handOver_ = std::thread([this, &looked] {
            Platform::Mutex* heightMaps = environment_.GetHeightMapMutex()->mutex;
            heightMapsFree_ = heightMaps->TryLock();
            if (heightMapsFree_) heightMaps->Unlock();
            looked.set_value();
            if (heightMapsFree_) return;
            handedOver_ = environment_.SetHeightMap(0, &kWorldToTexture, nullptr, nullptr);
        });
        looked.get_future().wait();
    }

    Environment& environment_;
    std::thread handOver_;
};

struct DrawingRoad {
    const char* name;
    std::function<void(Ocean&, Stream*)> draw;
};

void PrintTo(const DrawingRoad& road, std::ostream* os) { *os << road.name; }

class HeightMapLockOrder : public testing::TestWithParam<DrawingRoad> {
protected:
    void SetUp() override
    {
        if (!scene_.CreateContext()) GTEST_SKIP() << scene_.Error();
        ASSERT_TRUE(scene_.InitializeEnvironment());
        ASSERT_TRUE(scene_.CreateOcean(true, true));
        ASSERT_TRUE(scene_.GetOcean()->IsThreadSafe());
    }

    OceanScene scene_;
};

TEST_P(HeightMapLockOrder, AHandOverDuringADrawWaitsForIt)
{
    Environment& environment = *scene_.GetEnvironment();
    // A map and a road once on this thread first: the camera's first height
    // map and first draw each register a listener with it, and the camera's
    // listeners belong to the host's drawing thread.
    const Matrix4 first;
    ASSERT_TRUE(environment.SetHeightMap(0, &first, nullptr, nullptr));
    OpenGLImmediateStream warmUp(EnvironmentGL::Get(&environment));
    GetParam().draw(*scene_.GetOcean(), &warmUp);

    HandOverStream stream(environment);
    GetParam().draw(*scene_.GetOcean(), &stream);
    stream.Join();

    ASSERT_TRUE(stream.started_) << "the road bound no program";
    ASSERT_FALSE(stream.heightMapsFree_)
        << "the road held the ocean's lock without the height maps': a hand-over meanwhile deadlocks";
    EXPECT_TRUE(stream.handedOver_);
    Matrix4 worldToTexture;
    environment.GetHeightMap(worldToTexture, nullptr);
    EXPECT_EQ(worldToTexture, kWorldToTexture);
}

INSTANTIATE_TEST_SUITE_P(
    Roads, HeightMapLockOrder,
    testing::Values(DrawingRoad{"Draw", [](Ocean& ocean, Stream* stream) {
                                    ocean.Draw(1.0, true, true, true, stream, nullptr);
                                }},
                    DrawingRoad{"PatchShader", [](Ocean& ocean, Stream* stream) {
                                    ocean.SetPatchShader(1.0, 12, 0, false, nullptr, false, stream, nullptr);
                                    ocean.UnsetPatchShader(1.0, nullptr, false, stream, nullptr);
                                }}),
    [](const testing::TestParamInfo<DrawingRoad>& info) { return std::string(info.param.name); });

} // namespace
