// The OpenCL module's shared clFFT set-up, counted through fake calls: made
// for the first user, undone by the last, undone at once at unload or exit,
// and never undone when it was never made.
#include "opencl/SharedSetup.h"

#include <gtest/gtest.h>

using Marova::OpenCL::SharedSetup;

namespace {

int g_setUps = 0;
int g_tearDowns = 0;
bool g_setUpSucceeds = true;

bool FakeSetUp()
{
    ++g_setUps;
    return g_setUpSucceeds;
}

void FakeTearDown() { ++g_tearDowns; }

class SharedSetupTest : public testing::Test {
protected:
    void SetUp() override
    {
        g_setUps = g_tearDowns = 0;
        g_setUpSucceeds = true;
    }

    SharedSetup setup_{{FakeSetUp, FakeTearDown}};
};

} // namespace

TEST_F(SharedSetupTest, TheFirstUserSetsUpAndTheLastTearsDown)
{
    ASSERT_TRUE(setup_.Acquire());
    ASSERT_TRUE(setup_.Acquire());
    EXPECT_EQ(g_setUps, 1);
    setup_.Release();
    EXPECT_EQ(g_tearDowns, 0) << "a user is left";
    setup_.Release();
    EXPECT_EQ(g_tearDowns, 1);
    setup_.Release();
    EXPECT_EQ(g_tearDowns, 1) << "a release without a user undoes nothing";

    ASSERT_TRUE(setup_.Acquire());
    EXPECT_EQ(g_setUps, 2) << "set up again after the last user went";
}

TEST_F(SharedSetupTest, TearingDownNowEndsEveryUse)
{
    ASSERT_TRUE(setup_.Acquire());
    ASSERT_TRUE(setup_.Acquire());
    setup_.TearDownNow();
    EXPECT_EQ(g_tearDowns, 1);
    EXPECT_EQ(setup_.Users(), 0);
    setup_.Release();
    setup_.TearDownNow();
    EXPECT_EQ(g_tearDowns, 1) << "nothing is left to tear down";
}

TEST_F(SharedSetupTest, AFailedSetUpGivesNoUserAndNothingToTearDown)
{
    g_setUpSucceeds = false;
    EXPECT_FALSE(setup_.Acquire());
    EXPECT_EQ(setup_.Users(), 0);
    setup_.Release();
    setup_.TearDownNow();
    EXPECT_EQ(g_tearDowns, 0);
    g_setUpSucceeds = true;
    EXPECT_TRUE(setup_.Acquire()) << "the next user tries again";
    EXPECT_EQ(g_setUps, 2);
}
