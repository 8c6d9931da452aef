// The tour's low sun over the sea (step 20, 7:05) drawn headless at the
// gallery's size, after the pictures the gallery draws before it: where the
// sky model puts the sun, either the sun shows or a cloud of the cumulus deck
// stands in front of it; and without the deck the sun shows there.
#include "support/TourPictures.h"

#include <Welkara/Atmosphere.h>
#include <Welkara/Camera.h>
#include <Welkara/CloudLayer.h>
#include <Welkara/Matrix4.h>
#include <Welkara/ThreadCameraStreamData.h>
#include <Welkara/Vector3.h>
#include <Welkara/Vector4.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

using namespace TourPictures;

// Every channel of the sun's disc is 250 or more.
bool IsSun(const std::vector<std::uint8_t>& rgba, int x, int y)
{
    const std::uint8_t* p = &rgba[(static_cast<std::size_t>(kHeight - 1 - y) * kWidth + x) * 4];
    return p[0] >= 250 && p[1] >= 250 && p[2] >= 250;
}

class TourSpecularSun : public TourPictureTest {
protected:
    // The sun's direction from the sky model, and where the view shows it,
    // in pixels from the top left.
    struct Sun {
        Welkara::Vector3 direction;
        int x = -1, y = -1;
    };

    Sun WhereTheSkyPutsTheSun()
    {
        Welkara::Atmosphere* atmosphere = Scene().GetAtmosphere();
        float x = 0, y = 0, z = 0;
        atmosphere->GetSunPosition(&x, &y, &z);
        Sun sun;
        sun.direction = Welkara::Vector3(x, y, z);
        const Welkara::Camera* camera = atmosphere->GetDefaultStream()->GetCamera();
        const Welkara::Vector3 far = camera->GetPosition() + sun.direction * 1.0e5;
        const Welkara::Vector4 clip =
            camera->GetModelviewProjectionMatrix().MultiplyVector4(Welkara::Vector4(far.x, far.y, far.z, 1.0));
        if (clip.w > 0.0) {
            sun.x = static_cast<int>(std::floor((clip.x / clip.w + 1.0) * 0.5 * kWidth));
            sun.y = static_cast<int>(std::floor((1.0 - clip.y / clip.w) * 0.5 * kHeight));
        }
        return sun;
    }

    // How far along the sun's direction from the camera the deck's first
    // cloud stands, in metres; 0 when none stands within 60 km.
    double CloudTowardTheSun(Welkara::CloudLayer* deck, const Welkara::Vector3& direction)
    {
        const Welkara::Vector3 eye = Scene().GetAtmosphere()->GetDefaultStream()->GetCamera()->GetPosition();
        for (double distance = 10.0; distance < 60000.0; distance += 10.0) {
            const Welkara::Vector3 at = eye + direction * distance;
            if (deck->IsInsideCloud(at.x, at.y, at.z, nullptr)) return distance;
        }
        return 0.0;
    }
};

TEST_F(TourSpecularSun, TheSunOrTheCloudInFrontOfItShowsWhereTheSkyPutsTheSun)
{
    Open("cirrus,cumulus,stratocumulus,cumulonimbus");
    // The gallery's pictures before it: the clouds drift with the wind of
    // the frames drawn.
    const struct {
        int step, intoStep;
    } before[] = {{5, 600}, {7, 1100}, {10, 2100}, {12, 600}, {14, 600}, {16, 8000}, {18, 1100}};
    for (const auto& picture : before) {
        RunTo(picture.step, picture.intoStep);
        Settle();
    }
    RunTo(20, 1100);
    const std::vector<std::uint8_t> withDeck = Settle();
    view.Save("specular-sun");
    const Sun sun = WhereTheSkyPutsTheSun();
    ASSERT_TRUE(sun.x >= 2 && sun.y >= 2 && sun.x < kWidth - 2 && sun.y < kHeight - 2)
        << "the sun at (" << sun.x << ", " << sun.y << ") is out of the view";
    EXPECT_GT(sun.direction.y, 0.0) << "the sun is up at 7:05";

    Welkara::CloudLayer* deck = Scene().GetTourCumulus();
    ASSERT_NE(deck, nullptr);
    const double cloud = CloudTowardTheSun(deck, sun.direction);
    std::printf("the sun at pixel (%d, %d)%s; a cloud of the cumulus deck %.0f m toward it\n", sun.x, sun.y,
                IsSun(withDeck, sun.x, sun.y) ? ", shown" : ", hidden", cloud);
    if (!IsSun(withDeck, sun.x, sun.y)) {
        EXPECT_GT(cloud, 0.0) << "something other than a cloud of the deck hides the sun";
    }

    // Without the deck the sun's disc covers its place.
    deck->SetEnabled(false, 0, nullptr, false);
    const std::vector<std::uint8_t> withoutDeck = Settle(1);
    view.Save("specular-sun-without-cumulus");
    deck->SetEnabled(true, 0, nullptr, true);
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
            EXPECT_TRUE(IsSun(withoutDeck, sun.x + dx, sun.y + dy))
                << "no sun at (" << sun.x + dx << ", " << sun.y + dy << ")";
}

} // namespace
