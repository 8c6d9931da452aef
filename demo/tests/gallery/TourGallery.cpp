// halvane_gallery [folder] [name...]: draws the tour's key steps and the
// interactive views headless at 640 x 360 on the scene's own clock, one PNG
// per picture into the folder (default: the build's gallery/), for looking
// at what the demo shows. Names pick pictures ("16-storm"); the tour is
// still walked from its start, so each picture shows what the steps before
// it left behind. The sky, the water and the models run on the scene's
// clock, and on it no timing of the machine picks the sea's transforms, so
// two runs draw the same pictures.
#include "support/HeadlessScene.h"

#include <Welkara/CloudLayer.h>
#include <Welkara/LightningDischargeMode.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 360;

// How much a strike brightens the whole view, on average, when the cloud
// it lights shows.
constexpr double kLitView = 1.0;

struct Picture {
    int step;      // the tour step that shows it
    int intoStep;  // milliseconds after the step fires: past its fade-in
    const char* name;
};

// One per thing the tour shows off.
constexpr Picture kPictures[] = {
    {5, 600, "05-sunrise-cumulus"},
    {7, 1100, "07-water"},
    {10, 2100, "10-sea-state-2"},
    {12, 600, "12-sea-state-4"},
    {14, 600, "14-sea-state-6"},
    {16, 8000, "16-storm-sea-state-9"},
    {18, 1100, "18-water-and-sky"},
    {20, 1100, "20-specular-sun"},
    {22, 1100, "22-cumulus"},
    {24, 1100, "24-volumetric"},
    {26, 3000, "26-ship-wake"},
    {27, 3000, "27-rotor-wash"},
    {29, 2100, "29-overcast"},
    {30, 1100, "30-overcast-flight"},
    {32, 2100, "32-reflections"},
    {34, 2100, "34-seven-am"},
    {35, 600, "35-noon"},
    {36, 600, "36-sunset"},
    {37, 600, "37-midnight"},
    {38, 1100, "38-buoy"},
    {39, 3100, "39-cumulonimbus"},
    {40, 600, "40-lightning"},
};
// The interactive mode's views, drawn after the tour's pictures in this
// order, each going on from the one before: the view as the mode opens it;
// level at noon toward the open sea, where the cumulus deck's far bases lie
// along the horizon; the opening view turned 25 degrees down (a drag of 25
// pixels) onto the ground and the cumulus deck's shadows; the same view a
// minute after the deck is disabled.
constexpr const char* kInteractive = "interactive";
constexpr const char* kInteractiveHorizon = "interactive-horizon";
constexpr const char* kInteractiveGround = "interactive-ground";
constexpr const char* kInteractiveDeckRemoved = "interactive-deck-removed";
constexpr const char* kInteractiveViews[] = {kInteractive, kInteractiveHorizon, kInteractiveGround,
                                             kInteractiveDeckRemoved};

class Gallery {
public:
    Gallery(std::string folder, std::set<std::string> wanted) : folder_(std::move(folder)), wanted_(std::move(wanted))
    {
    }

    bool Open()
    {
        HeadlessOptions options;
        options.runTour = true;
        options.clock = [this] { return now_; };
        std::string error;
        if (!view_.Open(kWidth, kHeight, error, options)) {
            std::fprintf(stderr, "halvane_gallery: %s\n", error.c_str());
            return false;
        }
        return true;
    }

    bool Run()
    {
        for (const Picture& picture : kPictures) {
            if (!Wanted(picture.name))
                continue;
            if (!RunTo(picture.step)) {
                std::fprintf(stderr, "halvane_gallery: tour step %d never came\n", picture.step);
                return false;
            }
            now_ += picture.intoStep;
            // The strike's picture is drawn 200 ms into it, its flash bright.
            if (picture.step == 40 && Strike())
                Shoot(picture.name, 0);
            else
                Shoot(picture.name);
        }
        RunInteractive();
        return saved_ > 0;
    }

private:
    Environment& Scene() { return view_.Scene(); }
    bool Wanted(const std::string& name) const { return wanted_.empty() || wanted_.count(name) > 0; }

    // The interactive views, as far as the last one wanted; each is drawn
    // whether wanted or not, as the next goes on from it.
    void RunInteractive()
    {
        const auto wanted = std::find_if(std::rbegin(kInteractiveViews), std::rend(kInteractiveViews),
            [this](const char* name) { return Wanted(name); });
        if (wanted == std::rend(kInteractiveViews))
            return;
        const std::string last = *wanted;
        Scene().SetInteractiveMode(true);
        ShootIfWanted(kInteractive);
        if (last == kInteractive)
            return;
        const CameraPose opening = Scene().Camera();
        int year = 0, month = 0, day = 0, hour = 0, minute = 0, seconds = 0, zone = 0;
        bool summer = false;
        Scene().GetTime(year, month, day, hour, minute, seconds, zone, summer);
        Scene().SetTime(year, month, day, 12, 0, 0, zone, summer);
        CameraPose level = opening;
        level.yaw = -20.0;
        level.pitch = 0.0;
        Scene().SetCamera(level);
        ShootIfWanted(kInteractiveHorizon);
        if (last == kInteractiveHorizon)
            return;
        CameraPose down = opening;
        down.pitch += 25;
        Scene().SetCamera(down);
        ShootIfWanted(kInteractiveGround);
        if (last == kInteractiveGround)
            return;
        int type = 0, precipitation = 0;
        double base = 0, size = 0, coverage = 0, rate = 0;
        bool option = false, enabled = false;
        Scene().GetCumulusSettings(type, base, size, coverage, option, enabled, precipitation, rate);
        Scene().SetCumulusSettings(type, base, size, coverage, option, false, precipitation, rate);
        now_ += 60000;
        ShootIfWanted(kInteractiveDeckRemoved);
    }

    void ShootIfWanted(const char* name)
    {
        if (Wanted(name))
            Shoot(name);
        else
            Settle();
    }

    // Ticks the tour's clock until the step fires (the tour runs its steps
    // in order, so a picture's step may come round only on the next loop).
    bool RunTo(int step)
    {
        for (int tick = 0; tick < 40000; ++tick) {
            now_ += 50;
            if (Scene().AdvanceTour() && Scene().GetTourStep() == step)
                return true;
        }
        return false;
    }

    // Lightning strikes at random; the picture asks the storm for a bolt,
    // and for another, once the last one's strike is over, while the view
    // shows none of the cloud it lit (the storm stands at the view's side).
    // True with the strike's picture drawn.
    bool Strike()
    {
        Welkara::CloudLayer* storm = Scene().GetTourCumulonimbus();
        if (!storm)
            return false;
        storm->SetLightningDischargeMode(Welkara::LightningDischargeMode::FireAndForget);
        // The night's light settles over a few frames after the step.
        std::vector<std::uint8_t> pixels;
        for (int frame = 0; frame < 3; ++frame) {
            now_ += 100;
            pixels = view_.Frame();
        }
        const double dark = Brightness(pixels);
        for (int tries = 0; tries < 8; ++tries) {
            if (tries > 0) {
                now_ += 600;
                view_.Frame();
            }
            storm->ForceLightning(true, nullptr);
            for (int frame = 0; frame < 3; ++frame) {
                now_ += 100;
                pixels = view_.Frame();
            }
            if (Brightness(pixels) > dark + kLitView)
                break;
        }
        return true;
    }

    // Mean brightness of a picture's pixels, 0 to 255.
    static double Brightness(const std::vector<std::uint8_t>& rgba)
    {
        double sum = 0.0;
        for (std::size_t i = 0; i + 3 < rgba.size(); i += 4)
            sum += (rgba[i] + rgba[i + 1] + rgba[i + 2]) / 3.0;
        return rgba.empty() ? 0.0 : sum / (rgba.size() / 4);
    }

    // A few frames let the lighting and the waves settle.
    void Settle(int frames = 3)
    {
        for (int frame = 0; frame < frames; ++frame) {
            now_ += 100;
            view_.Frame();
        }
    }

    // Settles, then saves the last frame (with no frames, the one drawn last).
    void Shoot(const std::string& name, int frames = 3)
    {
        const auto start = std::chrono::steady_clock::now();
        Settle(frames);
        const std::string path = folder_ + "/" + name + ".png";
        if (!view_.SavePicture(path)) {
            std::fprintf(stderr, "halvane_gallery: cannot write %s\n", path.c_str());
            return;
        }
        ++saved_;
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("%s (%.1f s)\n", path.c_str(), seconds);
        std::fflush(stdout);
    }

    std::string folder_;
    std::set<std::string> wanted_;
    std::uint32_t now_ = 9000000;
    int saved_ = 0;
    HeadlessScene view_;
};

// The usage line, naming every picture.
std::string Usage()
{
    std::string usage = "usage: halvane_gallery [folder] [name...]; the names are";
    for (const Picture& picture : kPictures)
        usage += std::string(" ") + picture.name;
    for (const char* name : kInteractiveViews)
        usage += std::string(" ") + name;
    return usage;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && argv[1][0] == '-') {
        const bool help = std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h";
        std::fprintf(help ? stdout : stderr, "%s\n", Usage().c_str());
        return help ? 0 : 2;
    }
    std::string folder = argc > 1 ? argv[1] : HALVANE_GALLERY_DIR;
    std::set<std::string> wanted(argv + (argc > 1 ? 2 : 1), argv + argc);
    for (const std::string& name : wanted) {
        const auto named = [&](const char* known) { return name == known; };
        if (std::none_of(std::begin(kInteractiveViews), std::end(kInteractiveViews), named) &&
            std::none_of(std::begin(kPictures), std::end(kPictures),
                [&](const Picture& picture) { return named(picture.name); })) {
            std::fprintf(stderr, "halvane_gallery: no picture is named \"%s\"\n%s\n", name.c_str(), Usage().c_str());
            return 2;
        }
    }
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    folder = std::filesystem::absolute(folder).string();
    Gallery gallery(folder, wanted);
    if (!gallery.Open())
        return 1;
    return gallery.Run() ? 0 : 1;
}
