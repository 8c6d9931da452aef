#pragma once
// A headless ocean scene for the OpenGL renderer's tests: an EGL
// compatibility context drawing into the test's own framebuffer, an ocean
// resource folder staged in the test's scratch folder (optionally with files
// left out), a flat Y-up environment for a renderer type and a camera 20 m
// above the sea looking at the horizon, which splits the frame in two.
#include <Marova/Environment.h>
#include <Marova/Vector3.h>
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

// A 4 x 4 TGA file of one colour.
std::string UniformTga(std::uint8_t r, std::uint8_t g, std::uint8_t b);

class OceanScene {
public:
    static constexpr int kWidth = 96;
    static constexpr int kHeight = 64;

    // Configuration is cleared and a small grid set. The frame is width x
    // height pixels.
    explicit OceanScene(int width = kWidth, int height = kHeight);
    ~OceanScene();

    // False (with Error()) when no context can be had; tests skip then.
    bool CreateContext();
    const std::string& Error() const { return context_.Error(); }

    // Lines added to the staged "Marova.config" (settings the environment
    // reads when it initialises); call before InitializeEnvironment.
    void AddConfiguration(const std::string& lines) { extraConfiguration_ += lines; }
    // Stages the resources and initialises the environment for the type.
    bool InitializeEnvironment(Marova::RendererType type = Marova::OPENGL_LEGACY,
                               const std::set<std::string>& omit = {});
    // One global wind (m/s) blowing over a fetch (m).
    void SetWind(double speed, double fetch = 100000.0);
    // Builds a JONSWAP ocean on the environment, with breakers and height
    // reads (the copies of the environment's height maps) when asked.
    bool CreateOcean(bool breakingWaves = false, bool heightReads = false);

    // The default camera at eye looking along forward (60 degrees vertical
    // field of view unless given, near 1, far 50000).
    void SetView(const Marova::Vector3& eye, const Marova::Vector3& forward, const Marova::Vector3& up,
                 double verticalFovDegrees = 60.0);
    // Straight down on the sea point (x, 0, z) from the height; north (-z)
    // at the top of the frame, east (+x) to the right.
    void LookDown(double x, double z, double height);

    // The colour frames are cleared to (RGB bytes); kBackground by default.
    void SetClearColor(std::uint8_t r, std::uint8_t g, std::uint8_t b) { clear_[0] = r, clear_[1] = g, clear_[2] = b; }
    // Clears to the clear colour and draws the ocean at the time, with its
    // particles (sprays) when asked.
    void DrawFrame(double time, bool particles = false);
    std::vector<std::uint8_t> Pixels() const { return context_.ReadPixels(0, 0, width_, height_); }
    // Saves the frame as <name>.png in the test's scratch folder; the path.
    std::string SavePicture(const std::string& name) const;
    int Width() const { return width_; }
    int Height() const { return height_; }

    Marova::Environment* GetEnvironment() { return environment_.get(); }
    Marova::Ocean* GetOcean() { return ocean_; }
    // The loader of the staged folder (null before InitializeEnvironment).
    Marova::ResourceLoader* GetLoader() { return loader_.get(); }
    // For tests of the order the host deletes things in.
    void DestroyOcean();
    void DestroyEnvironment() { environment_.reset(); }
    Platform::GLContextEGL& Context() { return context_; }
    const std::string& ResourceFolder() const { return scratch_.Path(); }

    // Background colour the frame is cleared to (RGBA bytes).
    static constexpr std::uint8_t kBackground[4] = {255, 0, 255, 255};

private:
    int width_;
    int height_;
    std::string extraConfiguration_;
    std::uint8_t clear_[3] = {kBackground[0], kBackground[1], kBackground[2]};
    Platform::GLContextEGL context_;
    TestSupport::ScratchFolder scratch_{"resources"};
    TestSupport::ScratchFolder pictures_{"pictures"};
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
