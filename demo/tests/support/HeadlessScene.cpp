/*
 * Runs the demo scene without a window and hands back its pixels. Open must succeed before Scene
 * or Frame is used: it links the data into the run folder, makes that the process's working
 * folder, creates the context and framebuffer, and only then sets up the scene. Frame draws and
 * keeps a copy of the pixels, which SavePicture later writes out.
 */
#include "support/HeadlessScene.h"

#include "base/SceneFlags.h"

#include <TestSupport/PngFile.h>

#include <GL/gl.h>
#include <GL/glu.h>

#include <unistd.h>

HeadlessScene::HeadlessScene() : run_("run") {}

HeadlessScene::~HeadlessScene()
{
    // The scene goes while its context is current, because its OpenGL objects can only be deleted
    // there. It is null when Open failed early.
    if (scene_) {
        context_.MakeCurrent();
        scene_.reset();
    }
}

bool HeadlessScene::Open(int width, int height, std::string& error, const HeadlessOptions& options)
{
    // symlink refuses a name that exists, so a second Open on the same object fails here.
    if (symlink(HALVANE_DEMO_DATA "/terrain-olympic", (run_.Path() + "terrain-olympic").c_str()) != 0 ||
        symlink(HALVANE_DEMO_DATA "/DemoResources", (run_.Path() + "DemoResources").c_str()) != 0 ||
        chdir(run_.Path().c_str()) != 0) {
        error = "cannot prepare the run folder " + run_.Path();
        return false;
    }
    if (!context_.Create(Platform::GLContextEGL::Profile::Compatibility) || !context_.CreateFramebuffer(width, height)) {
        error = "no headless OpenGL context: " + context_.Error();
        return false;
    }
    width_ = width;
    height_ = height;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(30.0, static_cast<double>(width) / height, 2.0, 100000.0);
    glViewport(0, 0, width, height);
    glMatrixMode(GL_MODELVIEW);

    SceneSetup setup;
    setup.width = width;
    setup.height = height;
    setup.skyResourceFolder = HALVANE_RESOURCE_DIR "/sky/";
    if (options.withOcean)
        setup.oceanResourceFolder = HALVANE_RESOURCE_DIR "/ocean/";
    setup.decks = options.decks;
    setup.interactive = options.interactive;
    setup.progress = options.progress;
    setup.clock = options.clock;
    scene_ = std::make_unique<Environment>();
    scene_->GrowDecksInBackground(options.growInBackground);
    // A missing ocean is a failure only when one was asked for.
    if (!scene_->SetUp(setup) || (options.withOcean && !scene_->GetOcean())) {
        error = "the demo scene did not start with its sky and ocean";
        return false;
    }
    scene_->Resize(width, height);
    if (!options.runTour && !options.interactive) {
        scene_->SetPaused(true);
        g_drawOcean = true;
    }
    return true;
}

std::vector<std::uint8_t> HeadlessScene::Frame()
{
    // Stops at the first Render that reports a drawn frame; after ten without one the framebuffer
    // is read as it stands.
    for (int tries = 0; tries < 10 && !scene_->Render(); ++tries) {
    }
    glFinish();
    last_ = context_.ReadPixels(0, 0, width_, height_);
    return last_;
}

bool HeadlessScene::SavePicture(const std::string& path) const
{
    // Works on a copy, so the pixels kept from Frame keep their real alpha.
    std::vector<std::uint8_t> opaque = last_;
    for (std::size_t alpha = 3; alpha < opaque.size(); alpha += 4)
        opaque[alpha] = 255;
    return TestSupport::SavePng(path, width_, height_, opaque);
}
