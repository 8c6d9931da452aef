#pragma once
// The running demo scene at 1280 x 720 in a headless OpenGL context (llvmpipe
// here), set up as the view sets it up and drawn by its own Render, with
// glFinish standing in for the buffer swap. The scene's clock is the
// benchmark's: it moves on 100 ms before each frame, the pace of 10 frames a
// second, so every run draws the same frames however fast they come. Nothing
// is timed before every cloud deck of the tour is grown and in the sky: the
// program grows them on a worker thread after its first picture, and a
// frame timed meanwhile shows fewer clouds and shares the processor with the
// growing. The benchmarks run in the program's own folder, where the terrain
// and the models are.
#include "base/SceneFlags.h"
#include "scene/Environment.h"

#include <HalvanePlatform/GLContextEGL.h>

#include <GL/gl.h>
#include <GL/glu.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <thread>

#include <unistd.h>

namespace DemoBench {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
// The scene's clock between frames.
constexpr std::uint32_t kFrameMilliseconds = 100;
// The tour's clock between its ticks while it is moved on without drawing.
constexpr std::uint32_t kTickMilliseconds = 50;
// Longer than growing every deck takes on a loaded machine.
constexpr double kGrowthSeconds = 900.0;

class DemoView {
public:
    DemoView() = default;
    DemoView(const DemoView&) = delete;
    DemoView& operator=(const DemoView&) = delete;
    ~DemoView()
    {
        if (scene_) {
            context_.MakeCurrent();
            scene_.reset();
        }
    }

    // The scene started (paused before the tour's first step, with the water
    // drawn, or running the tour), its first picture drawn and every deck
    // grown. False with the reason on standard error.
    bool Open(bool runTour)
    {
        // The scene reads its terrain and models from the working folder.
        if (chdir(HALVANE_DEMO_RUN_DIR) != 0)
            std::fprintf(stderr, "cannot enter %s: the scene has no terrain and no models\n", HALVANE_DEMO_RUN_DIR);
        if (!context_.Create(Platform::GLContextEGL::Profile::Compatibility) ||
            !context_.CreateFramebuffer(kWidth, kHeight)) {
            std::fprintf(stderr, "no headless OpenGL context: %s\n", context_.Error().c_str());
            return false;
        }
        // What the view does on creation: the first size (projection and
        // viewport), then the scene made, set up and told the size.
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(30.0, static_cast<double>(kWidth) / kHeight, 2.0, 100000.0);
        glViewport(0, 0, kWidth, kHeight);
        glMatrixMode(GL_MODELVIEW);

        SceneSetup setup;
        setup.width = kWidth;
        setup.height = kHeight;
        setup.skyResourceFolder = HALVANE_RESOURCE_DIR "/sky/";
        setup.oceanResourceFolder = HALVANE_RESOURCE_DIR "/ocean/";
        setup.clock = [this] { return now_; };
        scene_ = std::make_unique<Environment>();
        if (!scene_->SetUp(setup) || !scene_->GetOcean()) {
            std::fprintf(stderr, "the demo scene did not start with its sky and ocean\n");
            return false;
        }
        scene_->Resize(kWidth, kHeight);
        if (!runTour) {
            scene_->SetPaused(true);
            g_drawOcean = true;
        }
        Frame();
        return GrowDecks();
    }

    Environment& Scene() { return *scene_; }
    Platform::GLContextEGL& Context() { return context_; }

    // One frame drawn and finished, the clock 100 ms on; a frame in which a
    // tour step fires draws nothing, and another follows.
    void Frame()
    {
        for (int tries = 0; tries < 3; ++tries) {
            now_ += kFrameMilliseconds;
            if (scene_->Render())
                break;
        }
        glFinish();
    }

    // The clock moved on by the milliseconds given, the tour ticked as frames
    // would tick it but nothing drawn; it stops early, and is true, when a
    // tour step fires.
    bool Skip(std::uint32_t milliseconds)
    {
        for (std::uint32_t passed = 0; passed < milliseconds; passed += kTickMilliseconds) {
            now_ += kTickMilliseconds;
            if (scene_->AdvanceTour())
                return true;
        }
        return false;
    }

    // Ticks the tour until the step fires (on the next loop when it has
    // passed); false when it never comes.
    bool RunTo(int step)
    {
        for (int tick = 0; tick < 40000; ++tick) {
            now_ += kTickMilliseconds;
            if (scene_->AdvanceTour() && scene_->GetTourStep() == step)
                return true;
        }
        return false;
    }

    // Draws frames of the tour's current step, the first a spacing into it
    // and the others a spacing apart on the scene's clock, until the next
    // step is due; measure gets each frame's seconds. The frames drawn.
    template <typename Measure>
    int SampleStep(std::uint32_t spacing, Measure measure)
    {
        const int step = scene_->GetTourStep();
        int frames = 0;
        while (!Skip(spacing - kFrameMilliseconds)) {
            const auto start = std::chrono::steady_clock::now();
            Frame();
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            // A step that fired in the frame drew the next one's picture.
            if (scene_->GetTourStep() != step)
                break;
            measure(seconds);
            ++frames;
        }
        return frames;
    }

private:
    // The worker grows the decks after the first picture; each goes to the
    // sky on the drawing thread.
    bool GrowDecks()
    {
        DeckGrowth& growth = scene_->Growth();
        const auto start = std::chrono::steady_clock::now();
        for (growth.Poll(); growth.Pending() > 0; growth.Poll()) {
            if (std::chrono::steady_clock::now() - start > std::chrono::duration<double>(kGrowthSeconds)) {
                std::fprintf(stderr, "the tour's cloud decks did not grow in %.0f s\n", kGrowthSeconds);
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return true;
    }

    Platform::GLContextEGL context_;
    std::unique_ptr<Environment> scene_;
    std::uint32_t now_ = 9000000; // the scene's clock, ms
};

} // namespace DemoBench
