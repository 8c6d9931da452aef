// A host program built against the installed packages alone, driving the
// example's frame loop (examples/sky_and_sea) in its headless context: both
// umbrella headers compile together, and the libraries draw from the resource
// folders their packages name. What is read back must show a blue sky above
// the horizon with lit clouds in it, and below it a sea that mirrors the sky;
// at night a sea no brighter at its far edge than the sky above it; and bad
// views refused, the host's context left without an error; and one wind
// drifting the clouds the way it runs the waves. The picture the
// example program saved must show the same day.
//
// Usage: package_consumer <folder for the pictures, holding the example's sky-and-sea.ppm>
#include "HeadlessFrame.h"
#include "LevelView.h"
#include "SkyAndSea.h"

#include <GL/gl.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr double kPi = 3.14159265358979;

// RGBA rows, bottom row first, as glReadPixels gives them.
struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
};

Picture Read(const HeadlessFrame& frame) { return {frame.Width(), frame.Height(), frame.ReadPixels()}; }

// Top row first, as image files go.
bool SavePng(const Picture& picture, const std::string& path)
{
    const std::size_t stride = static_cast<std::size_t>(picture.width) * 4;
    std::vector<std::uint8_t> rows(picture.rgba.size());
    for (int y = 0; y < picture.height; ++y)
        std::memcpy(&rows[(picture.height - 1 - y) * stride], &picture.rgba[y * stride], stride);
    return stbi_write_png(path.c_str(), picture.width, picture.height, 4, rows.data(), static_cast<int>(stride)) !=
           0;
}

// A binary PPM as the example program writes it; empty when it is none.
Picture ReadPpm(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::string magic;
    int width = 0, height = 0, maximum = 0;
    file >> magic >> width >> height >> maximum;
    file.get();
    if (!file || magic != "P6" || maximum != 255 || width <= 0 || height <= 0) return {};
    std::vector<char> rgb(static_cast<std::size_t>(width) * height * 3);
    if (!file.read(rgb.data(), static_cast<std::streamsize>(rgb.size()))) return {};
    Picture picture{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4, 255)};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            std::memcpy(&picture.rgba[(static_cast<std::size_t>(height - 1 - y) * width + x) * 4],
                        &rgb[(static_cast<std::size_t>(y) * width + x) * 3], 3);
    return picture;
}

struct Colour {
    double r = 0.0, g = 0.0, b = 0.0;
};

const std::uint8_t* PixelAt(const Picture& picture, int x, int y)
{
    return &picture.rgba[(static_cast<std::size_t>(y) * picture.width + x) * 4];
}

// Mean colour of the rows [y0, y1), counted from the bottom.
Colour Mean(const Picture& picture, int y0, int y1)
{
    Colour sum;
    for (int y = y0; y < y1; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const std::uint8_t* p = PixelAt(picture, x, y);
            sum.r += p[0];
            sum.g += p[1];
            sum.b += p[2];
        }
    const double n = static_cast<double>(y1 - y0) * picture.width;
    return {sum.r / n, sum.g / n, sum.b / n};
}

double Distance(const Colour& a, const Colour& b)
{
    return std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b);
}

// Share of the rows [y0, y1) that is cloud: bright and nearly grey, where the
// clear sky is a saturated blue.
double CloudShare(const Picture& picture, int y0, int y1)
{
    int clouds = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const std::uint8_t* p = PixelAt(picture, x, y);
            const int low = std::min({p[0], p[1], p[2]}), high = std::max({p[0], p[1], p[2]});
            clouds += low > 150 && high - low < 60;
        }
    return static_cast<double>(clouds) / ((y1 - y0) * picture.width);
}

bool Check(bool condition, const std::string& what)
{
    if (!condition) std::printf("failed: %s\n", what.c_str());
    return condition;
}

// The day the loop draws from the level view: a blue sky with lit clouds
// above the horizon, a blue sea darker than the sky below it.
bool ShowsSkyAndSea(const Picture& picture, const std::string& which)
{
    const int height = picture.height;
    const Colour magenta{255.0, 0.0, 255.0};
    const Colour sky = Mean(picture, height * 7 / 8, height);
    const Colour sea = Mean(picture, 0, height / 4);
    const double clouds = CloudShare(picture, height / 2 + 2, height);
    std::printf("%s: sky %.0f %.0f %.0f, sea %.0f %.0f %.0f, clouds %.1f %% of the sky\n", which.c_str(), sky.r,
                sky.g, sky.b, sea.r, sea.g, sea.b, 100.0 * clouds);
    return Check(Distance(sky, magenta) > 100.0 && Distance(sea, magenta) > 100.0, which + ": the frame is drawn") &&
           Check(sky.b > sky.r + 30.0, which + ": the day sky is blue") &&
           Check(clouds > 0.02, which + ": lit clouds stand in the sky") &&
           Check(CloudShare(picture, 0, height / 4) < 0.01, which + ": no cloud below the horizon") &&
           Check(sea.b > sea.r + 10.0 && Distance(sea, sky) > 20.0, which + ": a blue sea, darker than the sky");
}

// Heights along a line of points vary once the sea has waves.
bool WavesAreQueried(Marova::Ocean& ocean)
{
    float lowest = 1e9f, highest = -1e9f;
    bool allHit = true;
    for (int i = 0; i < 16; ++i) {
        const Marova::Vector3 origin(i * 7.0, 100.0, -100.0 - i * 3.0);
        float height = 0.0f;
        Marova::Vector3 normal;
        allHit = allHit && ocean.GetHeight(origin, Marova::Vector3(0.0, -1.0, 0.0), height, normal, false, true,
                                           true, true, nullptr, false, nullptr);
        lowest = std::fmin(lowest, height);
        highest = std::fmax(highest, height);
    }
    std::printf("ocean heights from %.3f to %.3f m\n", lowest, highest);
    return Check(allHit && highest - lowest > 0.01f && highest < 50.0f && lowest > -50.0f, "wave heights");
}

// Mean brightness of row y, the three channels averaged.
double RowBrightness(const Picture& picture, int y)
{
    const Colour c = Mean(picture, y, y + 1);
    return (c.r + c.g + c.b) / 3.0;
}

// At 23:00 the sea fades into the night sky's own fog: its far edge, the
// rows just below the horizon, is no brighter than the sky just above it.
bool NightSeaIsDark(HeadlessFrame& frame, SkyAndSea& host, const LevelView& view, const std::string& pictures)
{
    Welkara::LocalTime time;
    time.SetHour(23);
    host.atmosphere.GetConditions()->SetTime(time);
    host.skyChanged = true;
    for (int i = 0; i < 3; ++i) host.DrawFrame(3.0 + 0.1 * i, view.modelview, view.projection, kWidth, kHeight);
    const Picture night = Read(frame);
    SavePng(night, pictures + "frame-loop-night.png");

    double farSea = 0.0;
    for (int y = kHeight / 2 - 8; y < kHeight / 2; ++y) farSea = std::fmax(farSea, RowBrightness(night, y));
    double sky = 0.0;
    for (int y = kHeight / 2 + 2; y < kHeight / 2 + 12; ++y) sky += RowBrightness(night, y) / 10.0;
    std::printf("at night the sea's far edge is %.1f at its brightest, the sky above it %.1f\n", farSea, sky);
    return Check(sky < 60.0, "the night sky is dark") &&
           Check(farSea <= sky + 2.0, "the night sea's far edge is no brighter than the sky above it");
}

// The sky's clock, moved on by hand.
struct SteppedTimer : Welkara::MillisecondTimer {
    unsigned now = 1000000;
    unsigned GetMilliseconds() override { return now; }
};

struct Flow {
    double east = 0.0, south = 0.0;
    double Speed() const { return std::hypot(east, south); }
};

// The velocity that best carries the sea's heights from one instant to the
// next (least squares of h_t + v . grad h = 0 over a patch of open water): a
// mean of the waves' phase velocities, pointing where they run.
Flow WaveFlow(Marova::Ocean& ocean)
{
    constexpr int n = 64;
    constexpr double step = 2.0, dt = 0.1, time = 50.0;
    auto heights = [&](double at) {
        ocean.UpdateSimulation(at, nullptr);
        std::vector<double> h(n * n);
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                float height = 0.0f;
                Marova::Vector3 normal;
                ocean.GetHeight(Marova::Vector3(j * step, 100.0, i * step), Marova::Vector3(0.0, -1.0, 0.0), height,
                                normal, false, false, true, true, nullptr, false, nullptr);
                h[i * n + j] = height;
            }
        return h;
    };
    const std::vector<double> a = heights(time), b = heights(time + dt);
    double xx = 0, xz = 0, zz = 0, xt = 0, zt = 0;
    for (int i = 1; i < n - 1; ++i)
        for (int j = 1; j < n - 1; ++j) {
            auto mean = [&](int r, int c) { return 0.5 * (a[r * n + c] + b[r * n + c]); };
            const double gx = (mean(i, j + 1) - mean(i, j - 1)) / (2 * step);
            const double gz = (mean(i + 1, j) - mean(i - 1, j)) / (2 * step);
            const double ht = (b[i * n + j] - a[i * n + j]) / dt;
            xx += gx * gx;
            xz += gx * gz;
            zz += gz * gz;
            xt -= gx * ht;
            zt -= gz * ht;
        }
    const double det = xx * zz - xz * xz;
    return Flow{(xt * zz - zt * xz) / det, (xx * zt - xz * xt) / det};
}

// SetWind gives both libraries one wind: for a few bearings the cumulus
// deck drifts downwind at the wind's speed, and the waves run the same way.
bool WindsAgree(SkyAndSea& host, const LevelView& view)
{
    SteppedTimer timer;
    Welkara::AtmosphericConditions* conditions = host.atmosphere.GetConditions();
    conditions->SetMillisecondTimer(&timer);
    Welkara::CloudLayer* deck = conditions->GetCloudLayers().begin()->second;
    bool ok = true;
    for (const double from : {0.0, 30.0, 135.0, 250.0}) {
        host.SetWind(from, 8.0);
        host.DrawFrame(4.0, view.modelview, view.projection, kWidth, kHeight);
        Flow clouds;
        deck->GetLayerPosition(&clouds.east, &clouds.south, nullptr);
        timer.now += 10000;
        host.DrawFrame(4.0, view.modelview, view.projection, kWidth, kHeight);
        double east = 0.0, south = 0.0;
        deck->GetLayerPosition(&east, &south, nullptr);
        clouds = Flow{(east - clouds.east) / 10.0, (south - clouds.south) / 10.0};
        const Flow waves = WaveFlow(*host.ocean);
        // Downwind of a wind from the bearing: toward (-sin, +cos) of (east, south).
        const double radians = from * kPi / 180.0;
        const Flow downwind{-std::sin(radians), std::cos(radians)};
        auto along = [&](const Flow& f) { return (f.east * downwind.east + f.south * downwind.south) / f.Speed(); };
        std::printf("wind from %.0f: the clouds drift %.1f m/s east, %.1f south; the waves run %.1f m/s east, %.1f "
                    "south\n",
                    from, clouds.east, clouds.south, waves.east, waves.south);
        const std::string what = "a wind from " + std::to_string(static_cast<int>(from));
        // Within 10 degrees: the waves spread about the wind.
        ok = Check(std::fabs(clouds.Speed() - 8.0) < 0.01 && along(clouds) > 0.9999, what + " drifts the clouds") &&
             Check(waves.Speed() > 2.0 && along(waves) > std::cos(10.0 * kPi / 180.0), what + " runs the waves") &&
             ok;
    }
    conditions->SetMillisecondTimer(nullptr);
    return ok;
}

// Viewports no renderer draws and a camera matrix of NaN: both libraries
// keep what they took last, so the frame is drawn as before, and leave no
// error in the host's context.
bool BadViewsAreRefused(HeadlessFrame& frame, SkyAndSea& host, const LevelView& view)
{
    host.DrawFrame(3.3, view.modelview, view.projection, kWidth, kHeight);
    const Picture good = Read(frame);
    double nanView[16];
    std::copy(view.modelview, view.modelview + 16, nanView);
    nanView[5] = std::nan("");
    const struct {
        const char* what;
        const double* modelview;
        int width, height;
    } cases[] = {
        {"an empty viewport", view.modelview, 0, 0},
        {"a negative viewport", view.modelview, -5, -5},
        {"a viewport of 100000 x 100000", view.modelview, 100000, 100000},
        {"a camera matrix of NaN", nanView, kWidth, kHeight},
    };
    bool ok = Check(glGetError() == GL_NO_ERROR, "no GL error before the bad views");
    for (const auto& c : cases) {
        host.DrawFrame(3.3, c.modelview, view.projection, c.width, c.height);
        const GLenum error = glGetError();
        const Picture drawn = Read(frame);
        const double change = Distance(Mean(drawn, 0, kHeight), Mean(good, 0, kHeight));
        std::printf("%s: GL error 0x%x, the frame's mean colour moved by %.1f\n", c.what, error, change);
        ok = Check(error == GL_NO_ERROR, c.what) && Check(change < 3.0, c.what) && ok;
    }
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::printf("usage: package_consumer <picture-folder>\n");
        return 2;
    }
    const std::string pictures = std::string(argv[1]) + "/";
    HeadlessFrame frame(kWidth, kHeight);
    if (!frame.Error().empty()) {
        std::printf("no headless OpenGL: %s\n", frame.Error().c_str());
        return 1;
    }
    // Magenta where nothing was drawn.
    glClearColor(1.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    auto* host = new SkyAndSea();
    if (!Check(host->Start(), "the example's host starts")) return 1;
    const LevelView view(kWidth, kHeight);
    for (int i = 0; i < 3; ++i) host->DrawFrame(2.0 + 0.1 * i, view.modelview, view.projection, kWidth, kHeight);
    const Picture scene = Read(frame);
    SavePng(scene, pictures + "frame-loop.png");
    bool ok = ShowsSkyAndSea(scene, "the frame loop");

    // The sky's reflection reaches the water: without the cube map the sea
    // takes the colour it has without one.
    host->environment.SetEnvironmentMap(0, Marova::Matrix3());
    host->DrawFrame(2.3, view.modelview, view.projection, kWidth, kHeight);
    const Picture unmirrored = Read(frame);
    SavePng(unmirrored, pictures + "frame-loop-without-reflection.png");
    const Colour horizonSky = Mean(scene, kHeight / 2 + 4, kHeight / 2 + 12);
    const Colour farSea = Mean(scene, kHeight / 2 - 24, kHeight / 2 - 4);
    const Colour farPlain = Mean(unmirrored, kHeight / 2 - 24, kHeight / 2 - 4);
    std::printf("sky at the horizon %.0f %.0f %.0f, the sea below it %.0f %.0f %.0f, without the reflection %.0f %.0f "
                "%.0f\n",
                horizonSky.r, horizonSky.g, horizonSky.b, farSea.r, farSea.g, farSea.b, farPlain.r, farPlain.g,
                farPlain.b);
    // Both fade into the sky's haze at the horizon, its colour a hundredth
    // up; the mirrored sky makes the water bluer still, as the sky is (by 8
    // in blue over red here, where the plain water is greyer).
    ok = Check(farSea.b - farSea.r > farPlain.b - farPlain.r + 5.0,
               "the far sea takes the sky's blue from its reflection") &&
         ok;
    ok = WavesAreQueried(*host->ocean) && ok;
    ok = NightSeaIsDark(frame, *host, view, pictures) && ok;
    ok = BadViewsAreRefused(frame, *host, view) && ok;
    ok = WindsAgree(*host, view) && ok;
    delete host;

    const Picture example = ReadPpm(pictures + "sky-and-sea.ppm");
    ok = Check(!example.rgba.empty(), "the example program saved sky-and-sea.ppm") &&
         ShowsSkyAndSea(example, "the example program's picture") && ok;

    std::printf("package consumer: %s\n", ok ? "ok" : "FAILED");
    return ok ? 0 : 1;
}
