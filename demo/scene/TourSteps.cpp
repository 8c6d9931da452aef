/*
 * Holds the tour as a table with one row a step, and works out how long a step lasts. Rows are
 * written as chains of setters on Step, which fill the fields of TourStep, and are copied into the
 * table on its first use. A row that needs more than data carries a function that shows, hides or
 * follows a ship, the helicopter or the buoy. TourStepAt hands out rows by step number, and
 * TourStepMilliseconds turns a row's seconds or path into a duration. Order matters: a model shown
 * or a camera attached in one step is put away by a later one.
 */
#include "TourSteps.h"

#include "OverlayButtons.h"
#include "SceneDecks.h"
#include "SceneParts.h"
#include "models/Buoy.h"
#include "models/ContainerShip.h"
#include "models/CruiseShip.h"
#include "models/Helicopter.h"

#include <cmath>
#include <cstddef>

namespace {

// A row, one field after another.
struct Step : TourStep {
    // The table's elements are plain TourStep, so only the base part of a finished chain is copied
    // into it. Step must therefore hold no fields of its own: they would be cut off. The setters
    // return a reference to the temporary row, which lives until that copy is made.
    explicit Step(double duration) { seconds = duration; }

    Step& Water() { showsWater = true; return *this; }

    // Adds to the pictures already named, as Show, Hide, On and Off do with their masks; the plain
    // setters replace what an earlier call in the row stored.
    Step& HidePictures(unsigned pictures) { hidePictures |= pictures; return *this; }
    Step& Centre(OverlayButtons::Picture picture) { centrePicture = picture; return *this; }
    // Keeps the pointer, not the text, so the text must outlive the table; the string literals in
    // the rows do.
    Step& Caption(const char* text) { caption = text; return *this; }
    Step& FadeIn(int ms) { fadeIn = ms; return *this; }
    Step& FadeOut(int ms) { fadeOut = ms; return *this; }

    Step& LeavePath() { leavesPath = true; return *this; }
    Step& Camera(double x, double y, double z, double yaw, double pitch)
    {
        // Marks the pose as given, since any coordinates, zeros included, are a valid place.
        placesCamera = true;
        // Position first, then yaw and pitch. Angles are stored as written and need not lie within
        // one turn: step 7 gives a yaw of -468.
        const double pose[5] = {x, y, z, yaw, pitch};
        for (int i = 0; i < 5; ++i)
            camera[i] = pose[i];
        return *this;
    }
    // Sets the height apart from the pose: step 16 asks for a height of 20 without placing the
    // camera anew.
    Step& CameraHeight(double y) { cameraHeight = y; return *this; }

    Step& FastClock() { clock = SkyClock::kFast; return *this; }
    Step& StillClock() { clock = SkyClock::kStill; return *this; }
    Step& Year(int value) { year = value; return *this; }
    Step& Day(int value) { day = value; return *this; }
    // Touches the hour alone; minute and second keep the row's defaults, unlike with Time.
    Step& Hour(int value) { hour = value; return *this; }
    // Always writes all three fields. Time(7, 5) stores -1 as the second, while Time(7, 5, 0)
    // stores a real 0, so the two calls are not interchangeable.
    Step& Time(int h, int m, int s = -1) { hour = h; minute = m; second = s; return *this; }

    Step& Wind(double heading, double speed, WindSign sign = WindSign::kAsGiven)
    {
        // The flag tells a wind of nothing from no wind given: step 30 calls Wind(0, 0) to set
        // one, while step 31 leaves the wind alone.
        setsWind = true;
        windHeading = heading;
        windSpeed = speed;
        windSign = sign;
        return *this;
    }
    Step& SeaState(int state) { seaState = state; return *this; }
    Step& SeaHides(unsigned decks) { seaHides = decks; return *this; }
    Step& SeaRelights() { seaRelights = true; return *this; }
    Step& Turbidity(double value) { turbidity = value; return *this; }

    Step& Show(unsigned decks) { show |= decks; return *this; }
    Step& Hide(unsigned decks) { hide |= decks; return *this; }
    // One row holds one altitude for all the decks named, as in Base(kC | kV, 1800). A second call
    // would replace both the decks and the altitude of the first.
    Step& Base(unsigned decks, double altitude) { baseDecks = decks; baseAltitude = altitude; return *this; }
    Step& Thunderhead(double x, double z)
    {
        movesThunderhead = true;
        thunderhead[0] = x;
        thunderhead[1] = z;
        return *this;
    }
    Step& DryOvercast() { driesOvercast = true; return *this; }
    Step& Precipitation(int type, double rate)
    {
        // As with the wind, zeros are a real setting: step 18 passes (0, 0) after step 16 has set
        // type 1 at rate 20.
        setsPrecipitation = true;
        precipitationType = type;
        precipitationRate = rate;
        return *this;
    }

    // On and Off fill separate masks and do not cancel each other, so a switch belongs in just one
    // of them within a row.
    Step& On(unsigned switches) { on |= switches; return *this; }
    Step& Off(unsigned switches) { off |= switches; return *this; }
    Step& Visibility(double distance) { visibility = distance; return *this; }
    Step& TerrainDistance(double distance) { terrainDrawDistance = distance; return *this; }
    Step& Relight() { relight = true; return *this; }

    Step& Damping(double distance) { dampingDistance = distance; return *this; }
    Step& ReflectionBlend(float blend) { reflectionBlend = blend; return *this; }
    Step& Choppiness(float value) { choppiness = value; return *this; }
    Step& Breakers(bool on) { breakingWaves = on ? BreakingWaves::kOn : BreakingWaves::kOff; return *this; }

    // Takes a plain function, so what it works on has to come through the SceneParts it is handed.
    // A row has room for one action; a second call replaces the first.
    Step& Then(void (*what)(const SceneParts&)) { action = what; return *this; }
};

// A step that lasts as long as its flight along the path.
Step Flight(const TourPath& path)
{
    // The seconds field holds a marker here, not a time; the duration comes from the path's length
    // and speed.
    Step step(TourStep::kUntilPathEnds);
    // Only the address is kept, so the path must last as long as the table. The paths below are
    // constants at namespace scope and do.
    step.path = &path;
    return step;
}

constexpr double kPathAPoints[][3] = {{52518.26, 3520.22, -75135.65}, {55163.81, 1822.72, -74857.59},
    {57827.33, 850.42, -74594.42}, {60201.43, 295.63, -74654.92}, {62482.68, 66.37, -74692.08}};
// The first point is the very place where step 22 puts the camera, so the flight in step 23 sets
// out from the view already on screen. Move one and the other has to follow. Step 24 flies the
// same path again with kV shown in place of kC.
constexpr double kPathBPoints[][3] = {{60134, 818, -17222}, {61393.59, 1162.51, -18242},
    {62481.2, 1334.35, -19122.72}, {64204.25, 1580.68, -20077.82}, {67010.22, 1603.96, -20964.87},
    {69698.84, 1398.14, -21872.78}, {73189.95, 1177.52, -22524.46}, {73710.65, 1342.27, -22931.27}};
constexpr double kPathCPoints[][3] = {{53190.27, 6500, -74330.21}, {56013.39, 6500, -73626.33},
    {58674.59, 5398.68, -72962.82}, {61513.2, 3298.68, -72513.22}, {65637.4, 1198.31, -71933.61},
    {68472.04, 1198.31, -71535.22}};

// Takes the number of points from the array's type, so adding or removing a point above needs no
// count changed by hand.
template <std::size_t N>
constexpr int Count(const double (&)[N][3])
{
    return static_cast<int>(N);
}

// Down to the sea, along the coast, and through the overcast.
constexpr TourPath kPathA = {kPathAPoints, Count(kPathAPoints), 600};
constexpr TourPath kPathB = {kPathBPoints, Count(kPathBPoints), 800};
constexpr TourPath kPathC = {kPathCPoints, Count(kPathCPoints), 600};

// What the scene objects do in the steps that show them.
void Dismiss(Model3D* model)
{
    // Accepts null, for a scene without this model. It lets go of the camera as well as hiding the
    // model, which a step needs after one that attached the camera to it.
    if (model) {
        model->SetVisible(false);
        model->DetachCamera();
    }
}

// Hides only, leaving any camera attachment as it is; the step after FollowCruiseShip uses Dismiss
// for that reason.
void HideCruiseShip(const SceneParts& parts)
{
    if (parts.cruiseShip)
        parts.cruiseShip->SetVisible(false);
}

// Run by step 5; no later step hides the ship until step 27, so it stays visible through the water
// steps between.
void ShowCruiseShip(const SceneParts& parts)
{
    if (parts.cruiseShip)
        parts.cruiseShip->SetVisible(true);
}

// From behind and above the ship, gliding down over its wake.
void FollowCruiseShip(const SceneParts& parts)
{
    CruiseShip* ship = parts.cruiseShip.get();
    if (!ship)
        return;
    const double* at = ship->GetPosition();
    // Both ends are absolute positions worked out from where the ship is now. With the ship at
    // (1000, 0, 2000) the camera starts at (700, 200, 2400) and glides to (1000, 150, 2400): in
    // line with the ship along x and 50 lower.
    const double from[3] = {at[0] - 300, at[1] + 200, at[2] + 400};
    const double to[3] = {at[0], at[1] + 150, at[2] + 400};
    ship->SetVisible(true);
    ship->AttachCamera(from, true);
    ship->AnimateCamera(to, 5.0);
    ship->SetLookOffset(0, 0, 100);
}

// Under the helicopter as it comes down over the water.
void FollowHelicopter(const SceneParts& parts)
{
    // Comes before the helicopter is looked up, so the ship from step 26 is hidden and its camera
    // released even when there is no helicopter to follow.
    Dismiss(parts.cruiseShip.get());
    Helicopter* helicopter = parts.helicopter.get();
    if (!helicopter)
        return;
    helicopter->SetVisible(true);
    helicopter->SetPosition(54000, 70, -80000);
    helicopter->ResetAnimation();
    // Read after the helicopter has been placed, as the camera's points are built from it. If the
    // reset leaves it at (54000, 70, -80000), the camera moves from (54000, 30, -79930) to (54000,
    // 30, -79950), keeping its height and closing in by 20.
    const double* at = helicopter->GetPosition();
    const double from[3] = {at[0], at[1] - 40, at[2] + 70};
    const double to[3] = {at[0], at[1] - 40, at[2] + 50};
    helicopter->AttachCamera(from, true);
    helicopter->AnimateCamera(to, 10.0);
    helicopter->SetLookOffset(0, -10, 0);
    helicopter->StartDescent();
    helicopter->SetRotorWashActive(true);
}

// Undoes FollowHelicopter, two steps later: step 28 only fades out, so the helicopter and its wash
// go on through the fade and are put away when step 29 fires.
void ParkHelicopter(const SceneParts& parts)
{
    if (parts.helicopter) {
        parts.helicopter->ResetAnimation();
        parts.helicopter->SetRotorWashActive(false);
        Dismiss(parts.helicopter.get());
    }
}

void FollowContainerShip(const SceneParts& parts)
{
    if (parts.containerShip) {
        // An offset from the ship, unlike the absolute points that AttachCamera is given for the
        // other models; adding the ship's position here would count it twice.
        const double offset[3] = {0, 20, 400};
        parts.containerShip->SetVisible(true);
        parts.containerShip->AttachCameraRelative(offset);
    }
    // Outside the test, so the cruise ship is hidden whether or not there is a container ship.
    HideCruiseShip(parts);
}

// Runs in step 34, after the fade of step 33, so the container ship stays in view while the
// picture goes dark.
void LeaveContainerShip(const SceneParts& parts)
{
    Dismiss(parts.containerShip.get());
    HideCruiseShip(parts);
}

// Beside the buoy, looking at where it floats.
void WatchBuoy(const SceneParts& parts)
{
    if (parts.buoy) {
        const double* at = parts.buoy->GetPosition();
        // Built from the buoy's position as the step fires: 200 to the side along x, 20 above it
        // and level with it in z.
        const double from[3] = {at[0] + 200, at[1] + 20, at[2]};
        parts.buoy->SetVisible(true);
        parts.buoy->AttachCamera(from, false);
    }
    HideCruiseShip(parts);
}

// Counterpart of WatchBuoy, run by step 39 as the thunderhead comes into view.
void LeaveBuoy(const SceneParts& parts)
{
    Dismiss(parts.buoy.get());
    HideCruiseShip(parts);
}

// The decks as the rows name them: cumulus, the thunderhead (cumulonimbus),
// stratus, the volumetric stratocumulus, the overcast and the upper overcast.
constexpr unsigned kC = kCumulusDeck, kB = kCumulonimbusDeck, kS = kStratusDeck, kV = kStratocumulusDeck,
                   kO = kOvercastDeck, kU = kUpperOvercastDeck;
constexpr OverlayButtons::Picture kLogo = OverlayButtons::kLogoSplash, kSplash = OverlayButtons::kSplash,
                                  kOutro = OverlayButtons::kOutro;
// Each is used once: kFlipped for the wind of step 5 and kThisLoop for that of step 22. The other
// winds are taken as given.
constexpr TourStep::WindSign kFlipped = TourStep::WindSign::kFlipped;
constexpr TourStep::WindSign kThisLoop = TourStep::WindSign::kThisLoop;

} // namespace

// Gathers each deck the step touches, in whatever way, into one mask; the player holds back a due
// step while one of them is still growing. Step 18 sets the base of kC and hides kB and kS, so it
// yields all three. A new field that changes a deck must be added here, or the step would not wait
// for that deck.
unsigned TourStep::Decks() const
{
    return show | hide | baseDecks | seaHides | (movesThunderhead ? kB : 0u) | (driesOvercast ? kO : 0u);
}

// Steps count from 1 to kTourSteps, and the caller must stay in that range: 0, the player's state
// before the first step, has no row. The table is built on the first call and lasts for the
// program, so the reference can be kept.
const TourStep& TourStepAt(int step)
{
    // Each row in the order the player applies it: pictures, caption, fade;
    // camera; the sky's clock and time; wind and sea; decks; switches; view;
    // the sea's settings; the scene objects.
    static const TourStep steps[] = {
        // 1-4: the logo, then the splash picture, over white.
        Step(2).HidePictures(kOutro).Centre(kLogo).FadeIn(500).On(kSplashMode),
        Step(0.6).FadeOut(500),
        Step(4).HidePictures(kLogo).Centre(kSplash).FadeIn(500).On(kSplashMode),
        Step(0.5).FadeOut(500),
        // 5: dawn over the coast, the sky's clock running 500 times faster.
        Step(17).HidePictures(kSplash | kLogo).Caption("Welkara: real-time skies and 3D clouds.").FadeIn(500)
            .Camera(60134, 818, -17222, 103, -6).FastClock().Year(2006).Time(6, 0).Wind(180, 1, kFlipped)
            .Turbidity(3.0).Base(kC, 2500).Show(kC).Hide(kB).On(kCrepuscularRays)
            .Off(kSplashMode | kCloudShadows | kDrawOcean | kFrameRate).Visibility(40000).TerrainDistance(40000)
            .Then(ShowCruiseShip),
        Step(1).Water().FadeOut(1000),
        // 7-17: the water, from calm to a storm.
        Step(5).Water().Caption("Marova: GPGPU-accelerated 3D water waves.").FadeIn(1000)
            .Camera(55503, 15, -81671, -468, 8).StillClock().Time(7, 0, 0).Wind(180, 15)
            .On(kCloudShadows | kDrawOcean | kFrameRate).Off(kSplashMode | kCrepuscularRays).Relight()
            .Damping(4000).ReflectionBlend(0.3f).Breakers(true),
        Step(3).Water().Caption("FFT-powered JONSWAP and Pierson-Moskowitz waves."),
        Step(0.5).Water().FadeOut(500),
        Step(6).Water().Caption("Sea state 2, low swells").FadeIn(2000).Time(12, 0, 0).SeaState(2).SeaHides(kC)
            .Relight(),
        Step(0.5).Water().FadeOut(500),
        Step(5).Water().Caption("Sea state 4, moderate swell").FadeIn(500).Time(7, 0, 0).SeaState(4).Show(kC)
            .Relight(),
        Step(0.5).Water().FadeOut(500),
        Step(5).Water().Caption("Sea state 6, rough swell").FadeIn(500).SeaState(6).SeaRelights().Damping(4000),
        Step(0.5).Water().FadeOut(500),
        Step(15).Water().Caption("Sea state 9, confused seas").FadeIn(500).CameraHeight(20).Time(12, 0, 0)
            .SeaState(9).Show(kC | kS | kB).Thunderhead(50000, -80000).Precipitation(1, 20).On(kLightningFlashes)
            .Visibility(10000).Relight().Damping(6000),
        Step(1).Water().FadeOut(1000),
        // 18-21: down to the sea, the sun low.
        Flight(kPathA).Water().Caption("Marova and Welkara work together.").FadeIn(1000)
            .Camera(58793, 1057, -73766, -281, 9).StillClock().Time(17, 0, 0).Wind(90, 5).Base(kC, 1500)
            .Hide(kB | kS).Precipitation(0, 0).On(kCloudShadows | kDrawOcean | kOceanHeightMap | kFrameRate)
            .Off(kLightningFlashes | kReflections).Visibility(40000).Relight().Damping(350).Choppiness(1.6f),
        Step(2).Water().FadeOut(2000),
        Step(7).Water().Caption("Specular highlights from the sun").FadeIn(1000).Time(7, 5, 0).Relight(),
        Step(1).Water().FadeOut(1000),
        // 22-25: cumulus over the land, flown through.
        Step(5).Caption("Procedural 3D cumulus clouds with shadows.").FadeIn(1000).LeavePath()
            .Camera(60134, 818, -17222, 52, -4).StillClock().Time(14, 0, 0).Wind(180, 60, kThisLoop)
            .Base(kC | kV, 1800).On(kCloudShadows | kFrameRate).Off(kDrawOcean | kReflections).Relight(),
        Flight(kPathB).Caption("Clouds are truly 3D.").Relight(),
        Flight(kPathB).Caption("Volumetric ray-casted clouds also available!").Show(kV).Hide(kC).Relight(),
        Step(2).FadeOut(2000),
        // 26-28: the ship's wake and the helicopter's rotor wash.
        Step(18).Water().Caption("Ship wakes with 3D waves and prop wash").FadeIn(2000).LeavePath().Wind(180, 3)
            .On(kDrawOcean | kReflections | kModelsBeforeOcean).Off(kOceanHeightMap).Relight().Damping(2000)
            .Then(FollowCruiseShip),
        Step(13).Water().Caption("Rotor wash effects").Off(kModelsBeforeOcean).Damping(1000).Then(FollowHelicopter),
        Step(2).Water().FadeOut(2000),
        // 29-31: the overcast, flown through.
        Step(5).Caption("Overcast cloud deck").FadeIn(2000).LeavePath().Camera(50655.98, 5700, -75202.84, 109, 3)
            .Hide(kC | kV).Show(kO).DryOvercast().On(kDrawOcean | kOceanHeightMap).Off(kReflections | kCloudShadows)
            .Visibility(40000).Relight().Then(ParkHelicopter),
        Flight(kPathC).Caption("Overcast decks also have thickness, scud, and in-cloud effects.").Time(8, 30, 0)
            .Wind(0, 0).Hide(kU).Show(kO).DryOvercast().Visibility(40000),
        Step(2).FadeOut(2000).TerrainDistance(40000),
        // 32-33: the container ship in the water's reflections.
        Step(10).Water().Caption("Planar and cube map reflections.").FadeIn(2000).LeavePath().Time(14, 0, 0)
            .Wind(0, 1).Hide(kU | kO).Show(kC).DryOvercast().On(kDrawOcean | kReflections | kModelsBeforeOcean)
            .Off(kOceanHeightMap).Visibility(40000).TerrainDistance(40000).Relight().ReflectionBlend(0.2f)
            .Then(FollowContainerShip),
        Step(2).Water().FadeOut(2000).LeavePath(),
        // 34-37: a day and a night over the land.
        Step(5).Caption("Welkara simulates any time and place. 7:00 AM.").FadeIn(2000)
            .Camera(56354, 1200, -18992, -268, -10).Time(7, 5).Wind(0, 0).Base(kC, 2500).Hide(kO).Show(kC)
            .Off(kDrawOcean | kReflections).Visibility(40000).Relight().Then(LeaveContainerShip),
        Step(5).Caption("Noon.").Time(12, 0).Relight(),
        Step(5).Caption("7:30 PM.").Time(19, 30).Relight(),
        Step(10).Caption("12:30 AM. Accurate star and moon positions.").Camera(53473, 1000, -18970, -264, -7)
            .Day(15).Time(0, 30).Hide(kC).Relight(),
        // 38: the buoy riding the waves; breaking waves stay off until step 7.
        Step(17).Water().Caption("Fast, accurate ocean height queries.").FadeIn(1000).Day(22).Hour(10).Wind(90, 3)
            .On(kDrawOcean | kReflections).Relight().Breakers(false).Then(WatchBuoy),
        // 39-40: the thunderhead by day and by night.
        Step(15).Caption("A cumulonimbus thunderhead at day.").FadeIn(3000).LeavePath()
            .Camera(60514, 907, -18076, 221, -2).Day(22).Hour(10).Wind(0, 0).Show(kC | kB)
            .Thunderhead(53000, -1000).Off(kDrawOcean | kReflections).Relight().Then(LeaveBuoy),
        Step(10).Caption("Lightning illuminates the cloud at night.").Hour(4),
        // 41-45: the invitations and the outro.
        Step(5).Caption("Click on our logo to visit our website..."),
        Step(10).Caption("Or click the eye icon to interact with Welkara and Marova!"),
        Step(2).FadeOut(2000),
        Step(4).Caption("").Centre(kOutro).FadeIn(2000).On(kSplashMode),
        Step(2).FadeOut(2000),
    };
    // Adding or removing a row means changing kTourSteps too. It also shifts the numbers of the
    // rows after it, which the comments in the table refer to.
    static_assert(sizeof steps / sizeof steps[0] == kTourSteps, "one row a step");
    return steps[step - 1];
}

// Gives a timed row's seconds in milliseconds, 0.6 becoming 600; for a flight it adds up the
// straight legs between the points and divides by the speed.
double TourStepMilliseconds(int step)
{
    const TourStep& row = TourStepAt(step);
    // The path is tested first because a flight's seconds field is only a marker and must not be
    // multiplied.
    if (!row.path)
        return 1000.0 * row.seconds;
    double length = 0.0;
    // Stops one point early, as each leg needs a following point: five points make four legs, and
    // a single point gives a length and a duration of 0.
    for (int i = 0; i + 1 < row.path->count; ++i) {
        const double* from = row.path->points[i];
        const double* to = row.path->points[i + 1];
        length += std::sqrt((to[0] - from[0]) * (to[0] - from[0]) + (to[1] - from[1]) * (to[1] - from[1]) +
            (to[2] - from[2]) * (to[2] - from[2]));
    }
    // Speed is in world units a second and must not be 0. kPathA is about 10,735 units long, so at
    // 600 it lasts about 17,890 ms.
    return 1000.0 * length / row.path->speed;
}
