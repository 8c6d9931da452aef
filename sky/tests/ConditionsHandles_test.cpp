#include "support/TestCloudLayer.h"

#include <Welkara/AtmosphericConditions.h>

#include <gtest/gtest.h>

using Welkara::AtmosphericConditions;
using WelkaraTest::TestCloudLayer;
using Welkara::WindVolume;

namespace {

// Handles count from 1 in a fresh process, per kind, across every conditions
// object, and are never handed out twice.
TEST(ConditionsHandles, StartAtOneAndAreNeverReused)
{
    {
        AtmosphericConditions conditions;
        EXPECT_EQ(1, conditions.AddWindVolume(WindVolume()));
        EXPECT_EQ(2, conditions.AddWindVolume(WindVolume()));
        conditions.RemoveAllWindVolumes();
        EXPECT_EQ(3, conditions.AddWindVolume(WindVolume()));

        EXPECT_EQ(1, conditions.AddCloudLayer(new TestCloudLayer()));
        EXPECT_TRUE(conditions.RemoveCloudLayer(1, nullptr, true, true));
        EXPECT_EQ(2, conditions.AddCloudLayer(new TestCloudLayer()));
    }
    AtmosphericConditions other;
    EXPECT_EQ(4, other.AddWindVolume(WindVolume()));
    EXPECT_EQ(3, other.AddCloudLayer(new TestCloudLayer()));
}

} // namespace
