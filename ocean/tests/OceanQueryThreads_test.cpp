// A host that deletes the ocean's environment on its drawing thread while
// another thread asks the ocean for heights. The queries read the grid, the
// environment and its default camera, which the environment's deletion takes
// away: each query must answer from the whole ocean or be refused, never read
// what is being deleted.
#include <Marova/Camera.h>
#include <Marova/Configuration.h>
#include <Marova/Environment.h>
#include <Marova/Ocean.h>
#include <Marova/ResourceLoader.h>

#include "support/ViewMatrices.h"

#include <TestSupport/MessageCapture.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

using namespace Marova;

namespace {

// Each query as the asking thread puts it: true when it answered (the camera
// stands 30 m above a sea it looks down on), false when refused.
struct Query {
    const char* name;
    bool (*ask)(Ocean& ocean);
};

const Query kQueries[] = {
    {"GetHeight",
     [](Ocean& ocean) {
         float height = NAN;
         Vector3 normal;
         const bool answered = ocean.GetHeight(Vector3(20, 5, 50), Vector3(0, 0, -1), height, normal, true, true,
                                               true, true, nullptr, false, nullptr);
         return answered && std::fabs(height) < 10.0f && std::fabs(normal.Length() - 1.0) < 1e-6;
     }},
    {"GetIntersection",
     [](Ocean& ocean) {
         Vector3 hit;
         return ocean.GetIntersection(Vector3(20, 5, 50), Vector3(0, 0, -1), hit, nullptr) &&
                std::fabs(hit.z) < 1e-9;
     }},
    {"IsCameraAboveWater", [](Ocean& ocean) { return ocean.IsCameraAboveWater(nullptr); }},
    {"ComputeReflectionMatrices",
     [](Ocean& ocean) {
         Matrix4 reflection;
         Matrix3 texture;
         return ocean.ComputeReflectionMatrices(reflection, texture, nullptr) &&
                std::fabs(reflection.elem[2][2] + 1.0) < 1e-12;
     }},
};

class OceanQueryThreads : public testing::TestWithParam<Query> {
protected:
    TestSupport::MessageCapture messages;
    ResourceLoader loader{HALVANE_RESOURCE_DIR "/ocean/"};
};

// Round n deletes the environment once the asking thread has had 20 + n
// answers, so the deletion falls at a different point of a query each round.
TEST_P(OceanQueryThreads, EachQueryAnswersFromTheWholeOceanOrIsRefused)
{
    const Query& query = GetParam();
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        Environment* environment = new Environment;
        ASSERT_EQ(environment->Initialize(FLAT_ZUP, NO_RENDERER, &loader, nullptr, false), SUCCEEDED);
        Configuration::Set("fft-force-cpu", "yes");
        const Matrix4 view = MarovaTest::LookAlong(Vector3(0, 0, 30), Vector3(1, 0, -0.2), Vector3(0, 0, 1));
        const Matrix4 projection = MarovaTest::Perspective(1.0, 1.5, 1.0, 100000.0);
        environment->GetDefaultCamera()->SetCameraMatrix(&view.elem[0][0]);
        environment->GetDefaultCamera()->SetProjectionMatrix(&projection.elem[0][0]);
        environment->SimulateSeaState(6.0, 0.3, false);
        Ocean* ocean = Ocean::Create(environment, JONSWAP, true, false, 0);
        ASSERT_NE(ocean, nullptr);
        ocean->UpdateSimulation(2.0, nullptr);
        messages.debug.clear();

        std::atomic<bool> deleted{false}, stop{false};
        std::atomic<int> answers{0}, refusals{0}, answersAfterDeletion{0};
        std::thread asker([&] {
            while (!stop) {
                const bool wasDeleted = deleted;
                if (query.ask(*ocean)) {
                    ++answers;
                    if (wasDeleted) ++answersAfterDeletion;
                } else {
                    ++refusals;
                }
            }
        });
        while (answers < 20 + round && refusals == 0) std::this_thread::yield();
        EXPECT_EQ(refusals, 0);
        delete environment;
        deleted = true;
        const int refusedBefore = refusals;
        while (refusals < refusedBefore + 5) std::this_thread::yield();
        stop = true;
        asker.join();

        EXPECT_GE(answers, 20 + round);
        EXPECT_EQ(answersAfterDeletion, 0);
        ASSERT_EQ(messages.debug.size(), 1u) << messages.DebugText();
        EXPECT_TRUE(messages.DebugContains("The ocean's environment was deleted before the ocean"));
        delete ocean;
    }
}

INSTANTIATE_TEST_SUITE_P(Queries, OceanQueryThreads, testing::ValuesIn(kQueries),
                         [](const testing::TestParamInfo<Query>& info) { return std::string(info.param.name); });

} // namespace
