// The helicopter's rotor wash in the tour: once the helicopter is parked
// (step 29) it blows on no water, so the steps without the sea that follow
// queue no rings on the sea's still clock.
#include "support/TourPictures.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace TourPictures;

class TourRotorWash : public TourPictureTest {};

TEST_F(TourRotorWash, AParkedHelicopterQueuesNoRingsOnTheStillSea)
{
    Open("");
    // Over the sea with the wash blowing, the sea drawn and timed.
    RunTo(27, 3000);
    Settle();
    // Parked at 29; from 34 on the land is shown and the sea is not drawn.
    RunTo(34, 0);
    testing::internal::CaptureStderr();
    now += 70000;
    Settle(2);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said.find("is dropped"), std::string::npos) << said;
}

} // namespace
