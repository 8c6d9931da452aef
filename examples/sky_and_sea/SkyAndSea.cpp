#include "SkyAndSea.h"

#include <cstdint>
#include <cstdio>
#include <string>

// MAROVA_RESOURCES and WELKARA_RESOURCES are the installed packages' resource
// folders (Marova_RESOURCE_DIR and Welkara_RESOURCE_DIR; see CMakeLists.txt).
SkyAndSea::SkyAndSea() : oceanFiles(MAROVA_RESOURCES) {}

SkyAndSea::~SkyAndSea() { delete ocean; } // before the environment it stands on

bool SkyAndSea::Start()
{
    // The sky numbers its renderer types its own way: 0 is OpenGL's
    // compatibility profile (5 would be OpenGL 3.2 core).
    const int sky = atmosphere.Initialize(0 /* OpenGL */, WELKARA_RESOURCES, true /* right-handed */,
                                          nullptr /* no Direct3D device */);
    if (sky != Welkara::Atmosphere::kOk) {
        std::fprintf(stderr, "%s\n", atmosphere.DescribeInitializeResult(sky).c_str());
        return false;
    }
    // The sky reports nothing in text: what it went without is listed.
    for (const std::string& name : Welkara::GetProcessResourceLoader()->GetUnusableResources())
        std::fprintf(stderr, "The sky goes without %s%s\n", WELKARA_RESOURCES, name.c_str());

    Welkara::LocalTime time;
    time.SetHour(14);
    atmosphere.GetConditions()->SetTime(time);

    // A deck of fair-weather cumulus, 10 km square from 1500 m up, its
    // centre 6 km ahead of the camera (east 0, south -6000).
    Welkara::CloudLayer* cumulus =
        Welkara::CloudLayerFactory::Create(Welkara::CloudType::CumulusMediocris, &atmosphere);
    cumulus->SetBaseLength(10000.0);
    cumulus->SetBaseWidth(10000.0);
    cumulus->SetThickness(1000.0);
    cumulus->SetDensity(0.5);
    cumulus->SetBaseAltitude(1500.0, true /* in the camera's frame */, nullptr /* default stream */);
    cumulus->SetLayerPosition(0.0, -6000.0, nullptr);
    cumulus->SeedClouds(&atmosphere, nullptr); // grows the clouds now (BeginGrowth/Grow splits it)
    atmosphere.GetConditions()->AddCloudLayer(cumulus); // the conditions own it from here

    // The ocean's 0 is OpenGL too (OPENGL_LEGACY; its 5 is Direct3D 9).
    if (environment.Initialize(Marova::FLAT_YUP, Marova::OPENGL_LEGACY, &oceanFiles,
                               nullptr /* no Direct3D device */, false /* no HDR */) != Marova::SUCCEEDED)
        return false; // the reason went to standard error ("MAROVA: ...")
    SetWind(30.0 /* from the north-north-east */, 8.0 /* m/s */);
    ocean = Marova::Ocean::Create(&environment, Marova::JONSWAP, true /* height queries */,
                                  false /* no breaking waves */, 0 /* quality */);
    return ocean != nullptr;
}

void SkyAndSea::SetWind(double fromDegrees, double metresPerSecond)
{
    // The sky: one band from the ground to 100 km over every deck, the
    // direction in degrees.
    Welkara::WindVolume band;
    band.SetMinAltitude(0.0);
    band.SetMaxAltitude(100000.0);
    band.SetWindSpeed(metresPerSecond);
    band.SetDirection(fromDegrees);
    atmosphere.GetConditions()->RemoveAllWindVolumes();
    atmosphere.GetConditions()->AddWindVolume(band);

    // The sea: one fetch of 100 km, the same bearing in radians. Passed as
    // it is (no compass conversion), it runs the waves the way the sky
    // blows the clouds.
    constexpr double kDegreesToRadians = 3.14159265358979 / 180.0;
    Marova::WindFetch fetch;
    fetch.SetWind(metresPerSecond, fromDegrees * kDegreesToRadians);
    fetch.SetFetchLength(100000.0);
    environment.ClearWindFetches();
    environment.AddWindFetch(fetch, false /* no compass conversion */);
}

void SkyAndSea::DrawFrame(double seconds, const double modelview[16], const double projection[16], int width,
                          int height)
{
    atmosphere.SetCameraMatrix(modelview);
    atmosphere.SetProjectionMatrix(projection);
    atmosphere.SetViewport(0, 0, width, height);
    environment.SetCameraMatrix(modelview);
    environment.SetProjectionMatrix(projection);
    environment.SetViewport(0, 0, width, height);

    // 1. The sky's update: a sky pass that draws nothing moves the sun,
    //    the wind and the clouds on, and clears the depth buffer.
    atmosphere.DrawSky(false /* no dome yet */, false /* flat world */, 0.0 /* configured dome size */,
                       false /* no stars yet */, true /* clear depth */, false /* no sun or moon yet */,
                       nullptr /* one view */, 0.0 /* dome not turned */, 0.0 /* no overcast */);

    // 2. The sea takes the sky's light at sea level, dimmed by an overcast,
    //    and its fog.
    Welkara::SeaLevelLight light;
    if (atmosphere.GetSeaLevelLight(&light)) {
        const double direct = light.overcastDirectShare, cover = light.overcastAmount;
        environment.SetDirectionalLight(
            Marova::Vector3(light.direction[0], light.direction[1], light.direction[2]),
            Marova::Vector3(light.sunOrMoon[0] * direct, light.sunOrMoon[1] * direct, light.sunOrMoon[2] * direct));
        environment.SetAmbientLight(light.ambient[0] + (light.overcastAmbient[0] - light.ambient[0]) * cover,
                                    light.ambient[1] + (light.overcastAmbient[1] - light.ambient[1]) * cover,
                                    light.ambient[2] + (light.overcastAmbient[2] - light.ambient[2]) * cover);
    }
    // The sea's far edge fades into the sky's haze, not into its own grey
    // default: the fog the sky draws with (in a cloud, in rain) where it
    // has one, else the sky's colour at the horizon at its visibility.
    // The sea's visibility is where 2 % of the contrast is left, e^-3.912.
    float density = 0.0f, r = 0.0f, g = 0.0f, b = 0.0f;
    if (atmosphere.GetFogEnabled()) atmosphere.GetFogSettings(&density, &r, &g, &b);
    if (density > 0.0f) {
        environment.SetAboveWaterVisibility(3.912 / density, r, g, b);
    } else {
        atmosphere.GetHorizonColor(0.0f /* degrees above the horizon */, &r, &g, &b);
        environment.SetAboveWaterVisibility(atmosphere.GetConditions()->GetVisibility(), r, g, b);
    }

    // 3. The sky mirrored on the water: the sky's cube map, its faces along
    //    the world's axes. It takes six views of the sky, so it is drawn
    //    again only when the sky changed.
    void* cubeMap = nullptr;
    if (skyChanged && atmosphere.GetEnvironmentMap(cubeMap, 6 /* faces this call */, false /* format flag */,
                                                   0 /* key */, true /* clouds too */, true /* sun and moon */,
                                                   false /* flat world */)) {
        environment.SetEnvironmentMap(reinterpret_cast<std::uintptr_t>(cubeMap), Marova::Matrix3());
        skyChanged = false;
    }

    // 4. The host's own opaque scene goes here; then the sea.
    ocean->Draw(seconds, true /* depth writes */, true /* water */, true /* spray */,
                nullptr /* the renderer's own context */, nullptr /* the environment's camera */);

    // 5. The sky behind what is drawn: only the pixels the scene left.
    atmosphere.DrawSky(true /* dome */, false, 0.0, true /* stars */, false /* keep the scene's depth */,
                       true /* sun and moon */, nullptr, 0.0, 0.0);

    // 6. The objects pass: the clouds (sorted with whatever the host queued
    //    with the sky's renderer), rain and snow, in front of the scene.
    atmosphere.DrawObjects(true /* queued objects */, true /* rain and snow */, true /* they read depth */,
                           0.0f /* no light shafts */, false /* they write no depth */, nullptr /* one view */,
                           true /* clockwise faces are back faces */, false /* no effect */,
                           true /* wrapping decks fade at their edges */, false /* flat world */);
}
