#pragma once
// A headless ocean scene for the OpenGL renderer's tests: an EGL
// compatibility context drawing into the test's own framebuffer, an ocean
// resource folder staged in the test's scratch folder (optionally with files
// left out), a flat Y-up environment for a renderer type and a camera 20 m
// above the sea looking at the horizon, which splits the frame in two.
#include <Marova/Environment.h>
#include <Marova/Ocean.h>
#include <Marova/RendererType.h>
#include <Marova/WindFetch.h>
#include <Marova/ResourceLoader.h>
#include <HalvanePlatform/GLContextEGL.h>
#include <TestSupport/ScratchFolder.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace MarovaTest {

// Copies the ocean resources (configuration, shaders, textures) into a
// folder, leaving out the named files. Textures the resource folder lacks
// get small stand-ins.
void StageOceanResources(const std::string& folder, const std::set<std::string>& omit = {});

class OceanScene {
public:
    static constexpr int kWidth = 96;
    static constexpr int kHeight = 64;

    // Configuration is cleared and a small grid set.
    OceanScene();
    ~OceanScene();

    // False (with Error()) when no context can be had; tests skip then.
    bool CreateContext();
    const std::string& Error() const { return context_.Error(); }

    // Stages the resources and initialises the environment for the type.
    bool InitializeEnvironment(Marova::RendererType type = Marova::OPENGL_LEGACY,
                               const std::set<std::string>& omit = {});
    // One global wind (m/s) blowing over a fetch (m).
    void SetWind(double speed, double fetch = 100000.0);
    // Builds a JONSWAP ocean on the environment.
    bool CreateOcean();

    // Clears to the background colour and draws the ocean at the time.
    void DrawFrame(double time);
    std::vector<std::uint8_t> Pixels() const { return context_.ReadPixels(0, 0, kWidth, kHeight); }

    Marova::Environment* GetEnvironment() { return environment_.get(); }
    Marova::Ocean* GetOcean() { return ocean_; }
    Platform::GLContextEGL& Context() { return context_; }
    const std::string& ResourceFolder() const { return scratch_.Path(); }

    // Background colour the frame is cleared to (RGBA bytes).
    static constexpr std::uint8_t kBackground[4] = {255, 0, 255, 255};

private:
    Platform::GLContextEGL context_;
    TestSupport::ScratchFolder scratch_{"resources"};
    std::unique_ptr<Marova::ResourceLoader> loader_;
    std::unique_ptr<Marova::Environment> environment_;
    Marova::Ocean* ocean_ = nullptr;
};

// Mean and variance of one channel over a rectangle of RGBA rows.
struct ChannelStats {
    double mean = 0.0;
    double variance = 0.0;
};
ChannelStats Stats(const std::vector<std::uint8_t>& rgba, int width, int x0, int y0, int x1, int y1, int channel);

} // namespace MarovaTest
