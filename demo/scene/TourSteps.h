#pragma once
// The tour as data: 45 steps, each a row of how long it lasts and what it
// changes (caption, fade, camera or fly-through path, the sky's clock and
// time, wind, sea state, cloud decks, switches, the sea's settings) in
// TourSteps.cpp. A row names only what its step changes; the rest stays as
// the steps before left it. TourPlayer runs the rows in order and loops.
#include <cstdint>

struct SceneParts;

// The switches a step turns on or off, as bits of a set.
enum TourSwitch : unsigned {
    kSplashMode = 1u << 0,        // a full-screen white info bar behind a picture
    kCrepuscularRays = 1u << 1,
    kCloudShadows = 1u << 2,
    kDrawOcean = 1u << 3,
    kReflections = 1u << 4,       // the planar reflection pass
    kOceanHeightMap = 1u << 5,    // the terrain's height map handed to the ocean
    kModelsBeforeOcean = 1u << 6, // else after the sky's object pass
    kLightningFlashes = 1u << 7,
    kFrameRate = 1u << 8,         // the frame-rate read-out
};

// A fly-through path: the points it joins, travelled at a constant speed.
struct TourPath {
    const double (*points)[3];
    int count;
    double speed; // units a second
};

struct TourStep {
    // A step that lasts until its path ends.
    static constexpr double kUntilPathEnds = 5000.0;
    enum class SkyClock { kUnchanged, kFast, kStill };
    enum class WindSign { kAsGiven, kFlipped, kThisLoop };
    enum class BreakingWaves { kUnchanged, kOn, kOff };

    // The decks the step shows, hides or changes: it waits until they are
    // grown, so that no step shows a deck without its clouds and no deck is
    // changed while it grows.
    unsigned Decks() const;

    double seconds = 0.0;
    // Without water the step passes at once and flies no path.
    bool showsWater = false;

    // The overlay: the tour's pictures (OverlayButtons), caption, fade.
    unsigned hidePictures = 0;
    unsigned centrePicture = 0;
    const char* caption = nullptr; // null: unchanged
    int fadeIn = 0;                // ms from black; 0: none
    int fadeOut = 0;               // ms to black; 0: none

    // The camera: placed (x, y, z, yaw, pitch), raised, or flying a path.
    bool leavesPath = false;
    bool placesCamera = false;
    double camera[5] = {};
    double cameraHeight = 0.0; // 0: unchanged
    const TourPath* path = nullptr;

    // The sky's clock runs 500 times faster with the time passing, or at the
    // scene's pace with the time standing still; then the time's fields (-1:
    // unchanged).
    SkyClock clock = SkyClock::kUnchanged;
    int year = -1, day = -1, hour = -1, minute = -1, second = -1;

    // Wind (heading, speed); the opening's sign flips on every loop and a
    // later step may take it. Where there is a sea: its state, and the decks
    // hidden and the relight asked for with it.
    bool setsWind = false;
    double windHeading = 0.0, windSpeed = 0.0;
    WindSign windSign = WindSign::kAsGiven;
    int seaState = 0; // 0: unchanged
    unsigned seaHides = 0;
    bool seaRelights = false;
    double turbidity = 0.0; // 0: unchanged

    // Decks (TourDeck bits), the thunderhead's place, the overcast's and the
    // sky's precipitation.
    unsigned show = 0, hide = 0;
    unsigned baseDecks = 0;
    double baseAltitude = 0.0;
    bool movesThunderhead = false;
    double thunderhead[2] = {}; // x, z
    bool driesOvercast = false;
    bool setsPrecipitation = false;
    int precipitationType = 0;
    double precipitationRate = 0.0;

    // Switches (TourSwitch bits) and the view's distances; 0: unchanged.
    unsigned on = 0, off = 0;
    double visibility = 0.0;
    double terrainDrawDistance = 0.0;
    bool relight = false;

    // The sea's settings; 0: unchanged.
    double dampingDistance = 0.0;
    float reflectionBlend = 0.0f;
    float choppiness = 0.0f;
    BreakingWaves breakingWaves = BreakingWaves::kUnchanged;

    // What the scene objects do, last.
    void (*action)(const SceneParts& parts) = nullptr;
};

constexpr int kTourSteps = 45;

// Step 1 to kTourSteps.
const TourStep& TourStepAt(int step);
// How long the step lasts on the tour's clock, in milliseconds: a flight's
// row lasts until its path ends, the time its eye takes along the path.
double TourStepMilliseconds(int step);
