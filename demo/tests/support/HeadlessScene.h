#pragma once
// The demo scene drawn headless, set up as the view sets it up: an EGL
// context with a framebuffer of the given size, the process working in a
// run folder that links the generated terrain and models (the scene reads
// them from its working folder and caches its height map there).
#include "scene/Environment.h"

#include <HalvanePlatform/GLContextEGL.h>
#include <TestSupport/ScratchFolder.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct HeadlessOptions {
    // Without the tour the scene is paused before the tour's first step, with
    // the water drawn, and the tests place the camera themselves.
    bool runTour = false;
    // The scene's clock, when given.
    MillisecondClock clock;
    // Without it the scene has no ocean resource folder, so no water.
    bool withOcean = true;
    // The cloud decks the scene makes (grown when first needed).
    DeckChoice decks;
    // Straight into interactive mode: the tour's decks are never grown.
    bool interactive = false;
    // Decks grow on a worker thread after the first frame, as in the
    // program; without it (the default) each grows when a step first needs
    // it, so a test's own clock never runs ahead of a deck.
    bool growInBackground = false;
    // Told how far the start has come, as the program's "Please wait" window is.
    std::function<void(double)> progress;
};

class HeadlessScene {
public:
    HeadlessScene();
    ~HeadlessScene();

    // False with the reason (tests skip or fail with it).
    bool Open(int width, int height, std::string& error, const HeadlessOptions& options = {});

    Environment& Scene() { return *scene_; }
    // One drawn frame (frames in which a tour step fires draw nothing and
    // are followed by another); its pixels, RGBA bottom row first.
    std::vector<std::uint8_t> Frame();
    // Saves the last frame as a PNG as a window shows it: opaque (the
    // framebuffer's alpha, which blending leaves anywhere between 0 and 1,
    // is no part of the picture). False when it cannot be written.
    bool SavePicture(const std::string& path) const;
    // Saves the last frame under the test's scratch folder, for looking at.
    void Save(const std::string& name) const { SavePicture(run_.Path() + "../" + name + ".png"); }
    const std::string& RunFolder() const { return run_.Path(); }

    unsigned Framebuffer() const { return context_.Framebuffer(); }
    int Width() const { return width_; }
    int Height() const { return height_; }

private:
    TestSupport::ScratchFolder run_;
    Platform::GLContextEGL context_;
    std::unique_ptr<Environment> scene_;
    std::vector<std::uint8_t> last_;
    int width_ = 0;
    int height_ = 0;
};
