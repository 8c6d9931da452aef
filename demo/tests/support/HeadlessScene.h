#pragma once
// The demo scene drawn headless, set up as the view sets it up: an EGL
// context with a framebuffer of the given size, the process working in a
// run folder that links the generated terrain and models (the scene reads
// them from its working folder and caches its height map there).
#include "scene/Environment.h"

#include <HalvanePlatform/GLContextEGL.h>
#include <TestSupport/ScratchFolder.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class HeadlessScene {
public:
    HeadlessScene();
    ~HeadlessScene();

    // False with the reason (tests skip or fail with it).
    bool Open(int width, int height, std::string& error);

    Environment& Scene() { return *scene_; }
    // One frame; its pixels, RGBA bottom row first.
    std::vector<std::uint8_t> Frame();
    // Saves the last frame under the test's scratch folder, for looking at.
    void Save(const std::string& name) const;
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
