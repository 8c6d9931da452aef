// The tour's low sun over the sea (step 20, 7:05) drawn headless at the
// gallery's size twice: after the pictures the gallery draws before it, and
// with no frame drawn before it. Both show the same picture, the sun in it
// where the sky model puts it, with its glare: the clouds drift from the
// step's own start, whatever the frames before it.
#include "support/TourPictures.h"

#include <Welkara/Atmosphere.h>
#include <Welkara/Camera.h>
#include <Welkara/Extension/LensFlare.h>
#include <Welkara/Matrix4.h>
#include <Welkara/ThreadCameraStreamData.h>
#include <Welkara/Vector3.h>
#include <Welkara/Vector4.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

using namespace TourPictures;

// The step's picture: how far into the step, and how many frames of 100 ms
// settle it, as the gallery draws it.
constexpr int kStep = 20;
constexpr int kIntoStep = 1100;

// The cumulus clouds' cards are drawn again every few frames: drawn after
// other frames, a card lags a few levels behind its cloud.
constexpr int kCardLevels = 8;

struct Picture {
    std::vector<std::uint8_t> rgba;
    int sunX = -1, sunY = -1; // pixels from the top left
    float sunVisibility = 0.0f;
};

// The step's picture in a run of its own, after the gallery's pictures
// before it, each settled as the gallery settles it, or with none drawn.
Picture Draw(bool afterTheGallerysPictures)
{
    TourRun run;
    Picture picture;
    run.Open("cirrus,cumulus,stratocumulus,cumulonimbus");
    if (afterTheGallerysPictures) {
        const struct {
            int step, intoStep;
        } before[] = {{5, 600}, {7, 1100}, {10, 2100}, {12, 600}, {14, 600}, {16, 8000}, {18, 1100}};
        for (const auto& earlier : before) {
            run.RunTo(earlier.step, earlier.intoStep);
            run.Settle();
        }
    }
    run.RunTo(kStep, kIntoStep);
    picture.rgba = run.Settle();
    run.view.Save(afterTheGallerysPictures ? "specular-sun-after-the-gallery" : "specular-sun-alone");

    Welkara::Atmosphere* atmosphere = run.Scene().GetAtmosphere();
    float x = 0, y = 0, z = 0;
    atmosphere->GetSunPosition(&x, &y, &z);
    const Welkara::Camera* camera = atmosphere->GetDefaultStream()->GetCamera();
    const Welkara::Vector3 far = camera->GetPosition() + Welkara::Vector3(x, y, z) * 1.0e5;
    const Welkara::Vector4 clip =
        camera->GetModelviewProjectionMatrix().MultiplyVector4(Welkara::Vector4(far.x, far.y, far.z, 1.0));
    if (clip.w > 0.0) {
        picture.sunX = static_cast<int>(std::floor((clip.x / clip.w + 1.0) * 0.5 * kWidth));
        picture.sunY = static_cast<int>(std::floor((1.0 - clip.y / clip.w) * 0.5 * kHeight));
    }
    picture.sunVisibility = atmosphere->GetDefaultStream()->GetLensFlare()->GetSunVisibility();
    return picture;
}

// Every channel of the sun's disc is 250 or more.
bool IsSun(const std::vector<std::uint8_t>& rgba, int x, int y)
{
    const std::uint8_t* p = &rgba[(static_cast<std::size_t>(kHeight - 1 - y) * kWidth + x) * 4];
    return p[0] >= 250 && p[1] >= 250 && p[2] >= 250;
}

TEST(TourSpecularSun, TheStepShowsTheSunAloneAsAfterTheGallerysPicturesBeforeIt)
{
    const Picture after = Draw(true);
    const Picture alone = Draw(false);
    ASSERT_EQ(after.rgba.size(), alone.rgba.size());

    int largest = 0;
    long differing = 0;
    for (std::size_t i = 0; i < alone.rgba.size(); ++i) {
        if (i % 4 == 3) continue;
        const int d = std::abs(static_cast<int>(after.rgba[i]) - static_cast<int>(alone.rgba[i]));
        largest = std::max(largest, d);
        differing += d > kCardLevels;
    }
    EXPECT_LE(largest, kCardLevels) << differing << " channels differ by more";

    for (const Picture* picture : {&after, &alone}) {
        ASSERT_TRUE(picture->sunX >= 2 && picture->sunY >= 2 && picture->sunX < kWidth - 2 &&
                    picture->sunY < kHeight - 2)
            << "the sun at (" << picture->sunX << ", " << picture->sunY << ") is out of the view";
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                EXPECT_TRUE(IsSun(picture->rgba, picture->sunX + dx, picture->sunY + dy))
                    << "no sun at (" << picture->sunX + dx << ", " << picture->sunY + dy << ")";
        EXPECT_GT(picture->sunVisibility, 0.9f) << "the glare and the flare follow the sun in sight";
    }
}

} // namespace
