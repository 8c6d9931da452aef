// A host program built against the installed packages alone: both umbrella
// headers compile together, and both libraries draw from the resource folders
// their packages name, with no call beyond the documented start-up. The sky
// is drawn first, then the OpenGL ocean lit by it, headless; what is read
// back must show a blue sky above the horizon and the sea below it.
//
// Usage: package_consumer <folder for sky.png and ocean.png>
#include "HeadlessFrame.h"

#include <Marova/Marova.h>
#include <Welkara/Welkara.h>

#include <GL/gl.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 160;
constexpr int kHeight = 120;

struct Colour {
    double r = 0.0, g = 0.0, b = 0.0;
};

// Mean colour of the rows [y0, y1), counted from the bottom.
Colour Mean(const std::vector<std::uint8_t>& rgba, int y0, int y1)
{
    Colour sum;
    for (int y = y0; y < y1; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * kWidth + x) * 4];
            sum.r += p[0];
            sum.g += p[1];
            sum.b += p[2];
        }
    }
    const double n = static_cast<double>(y1 - y0) * kWidth;
    return {sum.r / n, sum.g / n, sum.b / n};
}

double Distance(const Colour& a, const Colour& b)
{
    return std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b);
}

bool Check(bool condition, const char* what)
{
    if (!condition) std::printf("failed: %s\n", what);
    return condition;
}

// 20 m above the sea, looking level towards -z, 60 degrees high: the horizon
// splits the frame. Column-major, as OpenGL and both libraries take them.
struct View {
    double modelview[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -20, 0, 1};
    double projection[16] = {};
    View()
    {
        const double zNear = 1.0, zFar = 50000.0;
        const double f = 1.0 / std::tan(30.0 * 3.14159265358979 / 180.0);
        projection[0] = f * kHeight / kWidth;
        projection[5] = f;
        projection[10] = (zFar + zNear) / (zNear - zFar);
        projection[11] = -1.0;
        projection[14] = 2.0 * zFar * zNear / (zNear - zFar);
    }
};

bool DrawSky(Welkara::Atmosphere& atmosphere, const View& view)
{
    const int result = atmosphere.Initialize(0, WELKARA_RESOURCE_DIR, true, nullptr);
    if (result != Welkara::Atmosphere::kOk) {
        std::printf("the sky failed to initialise from %s: %d\n", WELKARA_RESOURCE_DIR, result);
        return false;
    }
    Welkara::LocalTime noon;
    noon.SetHour(12);
    noon.SetMinute(0);
    atmosphere.GetConditions()->SetTime(noon);
    atmosphere.SetCameraMatrix(view.modelview);
    atmosphere.SetProjectionMatrix(view.projection);
    atmosphere.SetViewport(0, 0, kWidth, kHeight);
    return Check(atmosphere.DrawSky(true, false, 0.0, true, true, true, nullptr, 0.0, 0, nullptr), "DrawSky");
}

// The ocean on OpenGL, lit by the sky's sun, drawn over the sky.
bool DrawOcean(Marova::ResourceLoader& loader, Marova::Environment& environment, Marova::Ocean*& ocean,
               Welkara::Atmosphere& atmosphere, const View& view)
{
    if (environment.Initialize(Marova::FLAT_YUP, Marova::OPENGL_LEGACY, &loader, nullptr, false) !=
        Marova::SUCCEEDED) {
        std::printf("the ocean environment failed to initialise from %s\n", MAROVA_RESOURCE_DIR);
        return false;
    }
    Marova::WindFetch wind;
    wind.SetWind(10.0, 0.3);
    wind.SetFetchLength(100000.0);
    environment.AddWindFetch(wind, false);

    float x = 0, y = 0, z = 0, r = 0, g = 0, b = 0, ar = 0, ag = 0, ab = 0;
    atmosphere.GetSunOrMoonPosition(&x, &y, &z);
    atmosphere.GetSunOrMoonColor(&r, &g, &b);
    atmosphere.GetAmbientColor(&ar, &ag, &ab);
    environment.SetDirectionalLight(Marova::Vector3(x, y, z), Marova::Vector3(r, g, b));
    environment.SetAmbientLight(ar, ag, ab);
    environment.SetCameraMatrix(view.modelview);
    environment.SetProjectionMatrix(view.projection);
    environment.SetViewport(0, 0, kWidth, kHeight);

    ocean = Marova::Ocean::Create(&environment, Marova::JONSWAP, true, false, 0);
    if (!ocean) {
        std::printf("the ocean failed to initialise\n");
        return false;
    }
    glDisable(GL_BLEND);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    ocean->Draw(2.0, true, true, false, nullptr, nullptr);

    // Heights along a line of points vary once the sea has waves.
    float lowest = 1e9f, highest = -1e9f;
    bool allHit = true;
    for (int i = 0; i < 16; ++i) {
        const Marova::Vector3 origin(i * 7.0, 100.0, -100.0 - i * 3.0);
        float height = 0.0f;
        Marova::Vector3 normal;
        allHit = allHit && ocean->GetHeight(origin, Marova::Vector3(0.0, -1.0, 0.0), height, normal, false, true,
                                            true, true, nullptr, false, nullptr);
        lowest = std::fmin(lowest, height);
        highest = std::fmax(highest, height);
    }
    std::printf("ocean heights from %.3f to %.3f m\n", lowest, highest);
    return Check(allHit && highest - lowest > 0.01f && highest < 50.0f && lowest > -50.0f, "wave heights");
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
    const View view;
    const Colour magenta{255.0, 0.0, 255.0};
    glClearColor(1.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    auto* atmosphere = new Welkara::Atmosphere();
    bool ok = DrawSky(*atmosphere, view);
    const std::vector<std::uint8_t> sky = frame.ReadPixels();
    frame.SavePng(sky, pictures + "sky.png");
    const Colour upperSky = Mean(sky, kHeight * 3 / 4, kHeight);
    std::printf("sky above the horizon: %.0f %.0f %.0f\n", upperSky.r, upperSky.g, upperSky.b);
    ok = ok && Check(Distance(upperSky, magenta) > 100.0, "the sky covers the frame") &&
         Check(upperSky.b > upperSky.r + 20.0, "the day sky is blue");

    Marova::ResourceLoader loader(MAROVA_RESOURCE_DIR);
    Marova::Environment environment;
    Marova::Ocean* ocean = nullptr;
    ok = ok && DrawOcean(loader, environment, ocean, *atmosphere, view);
    const std::vector<std::uint8_t> scene = frame.ReadPixels();
    frame.SavePng(scene, pictures + "ocean.png");
    const Colour sea = Mean(scene, 0, kHeight / 4);
    const Colour skyBelow = Mean(sky, 0, kHeight / 4);
    std::printf("sea below the horizon: %.0f %.0f %.0f\n", sea.r, sea.g, sea.b);
    ok = ok && Check(Distance(sea, skyBelow) > 30.0, "the sea covers the lower frame") &&
         Check(Distance(sea, magenta) > 100.0, "the sea is drawn") &&
         Check(Distance(Mean(scene, kHeight - 8, kHeight), Mean(sky, kHeight - 8, kHeight)) < 3.0,
               "the sky stays above the horizon");

    delete ocean;
    delete atmosphere;
    std::printf("package consumer: %s\n", ok ? "ok" : "FAILED");
    return ok ? 0 : 1;
}
