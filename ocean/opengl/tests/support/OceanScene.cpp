/*
 * Stages a folder of ocean resources, opens a context with its own framebuffer and draws an ocean
 * there for tests to measure. The calls build on each other: CreateContext, InitializeEnvironment,
 * then wind, view and configuration changes, CreateOcean and DrawFrame. SetView and SetWind write
 * straight to the environment, so it must exist by then. Configuration is reached through static
 * calls and outlives a scene, which is why it is cleared at both ends.
 */
#include "support/OceanScene.h"

#include <Marova/Configuration.h>
#include <Marova/Matrix4.h>
#include <Marova/Vector3.h>
#include <TestSupport/PngFile.h>

#include <GL/gl.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace Marova;

namespace MarovaTest {

std::string UniformTga(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    std::string bytes(18, '\0');
    bytes[2] = 2;                       // uncompressed true colour
    bytes[12] = 4;                      // width
    bytes[14] = 4;                      // height
    bytes[16] = 24;                     // bits per pixel
    // TGA stores each pixel as blue, green, red; 16 pixels of 3 bytes after the 18-byte header
    // make 66 bytes.
    for (int i = 0; i < 16; ++i) bytes += {static_cast<char>(b), static_cast<char>(g), static_cast<char>(r)};
    return bytes;
}

namespace {

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

// Copies the resource folder's regular files, then fills gaps with plain textures. Names are
// appended directly to the folder, so it must end with a separator.
void StageOceanResources(const std::string& folder, const std::set<std::string>& omit)
{
    namespace fs = std::filesystem;
    const fs::path source = HALVANE_RESOURCE_DIR "/ocean/";
    auto write = [&](const std::string& name, const std::string& bytes) {
        if (!omit.count(name)) TestSupport::WriteFile(folder + name, bytes);
    };
    for (const auto& entry : fs::directory_iterator(source))
        if (entry.is_regular_file()) write(entry.path().filename().string(), ReadFile(entry.path()));
    auto standIn = [&](const std::string& name, const std::string& bytes) {
        if (!fs::exists(source / name)) write(name, bytes);
    };
    standIn("lightfoam.tga", UniformTga(230, 230, 230));
    standIn("lightfoam-hires.tga", UniformTga(235, 235, 235));
    standIn("perlin.tga", UniformTga(128, 128, 128));
    standIn("wash.tga", UniformTga(200, 200, 200));
    standIn("hull-wake.tga", UniformTga(180, 180, 180));
    standIn("breaker.tga", UniformTga(240, 240, 240));
}

OceanScene::OceanScene(int width, int height) : width_(width), height_(height)
{
    Configuration::Clear();
}

OceanScene::~OceanScene()
{
    // The ocean was created from the environment, so it goes first, while the context member is
    // still alive.
    DestroyOcean();
    environment_.reset();
    Configuration::Clear();
}

void OceanScene::DestroyOcean()
{
    delete ocean_;
    ocean_ = nullptr;
}

bool OceanScene::CreateContext()
{
    return context_.Create(Platform::GLContextEGL::Profile::Compatibility) &&
           context_.CreateFramebuffer(width_, height_);
}

bool OceanScene::InitializeEnvironment(RendererType type, const std::set<std::string>& omit)
{
    StageOceanResources(scratch_.Path(), omit);
    // Overwrites the staged copy with the original text plus the extra lines; the newline keeps
    // the first extra line from joining the last original one.
    if (!extraConfiguration_.empty() && !omit.count("Marova.config"))
        TestSupport::WriteFile(scratch_.Path() + "Marova.config",
                               ReadFile(HALVANE_RESOURCE_DIR "/ocean/Marova.config") + "\n" + extraConfiguration_);
    loader_ = std::make_unique<ResourceLoader>(scratch_.Path().c_str());
    environment_ = std::make_unique<Environment>();
    if (environment_->Initialize(FLAT_YUP, type, loader_.get(), nullptr, false) != SUCCEEDED) return false;
    // After the environment has read the configuration file.
    Configuration::Set("default-grid-resolution", "48");
    // Values set here apply to oceans created later, so a test can still override them before
    // CreateOcean.
    Configuration::Set("fft-force-cpu", "yes");

    // 20 m above the sea, looking north along the horizon.
    SetView(Vector3(0.0, 20.0, 0.0), Vector3(0.0, 0.0, -1.0), Vector3(0.0, 1.0, 0.0));
    SetWind(12.0);
    // A low sun ahead of the camera lights the wave slopes unevenly.
    Vector3 sun(0.2, 0.35, -1.0);
    sun.Normalize();
    environment_->SetDirectionalLight(sun, Vector3(0.8, 0.8, 0.8));
    environment_->SetAmbientLight(0.15, 0.15, 0.15);
    return true;
}

void OceanScene::SetView(const Vector3& eye, const Vector3& forward, const Vector3& up, double verticalFovDegrees)
{
    // The camera looks along its negative z axis, so back is the view's z axis. The up vector need
    // not be perpendicular to forward, but must not be parallel to it, or the cross product is
    // zero and right has no direction.
    Vector3 back = -forward;
    back.Normalize();
    Vector3 right = up.Cross(back);
    right.Normalize();
    const Vector3 trueUp = back.Cross(right);
    // Laid out for row vectors: the axes fill the columns and the translation sits in the last
    // row.
    const Matrix4 view(right.x, trueUp.x, back.x, 0, right.y, trueUp.y, back.y, 0, right.z, trueUp.z, back.z, 0,
                       -right.Dot(eye), -trueUp.Dot(eye), -back.Dot(eye), 1);
    const double zNear = 1.0, zFar = 50000.0;
    // A 60 degree view gives f = 1 / tan(30°), about 1.73; at 240 by 160 the x scale is 1.73 * 160
    // / 240, about 1.15, which keeps pixels square.
    const double f = 1.0 / std::tan(0.5 * verticalFovDegrees * 3.14159265358979 / 180.0);
    const Matrix4 projection(f * height_ / width_, 0, 0, 0, 0, f, 0, 0, 0, 0, (zFar + zNear) / (zNear - zFar), -1,
                             0, 0, 2.0 * zFar * zNear / (zNear - zFar), 0);
    environment_->SetCameraMatrix(&view.elem[0][0]);
    environment_->SetProjectionMatrix(&projection.elem[0][0]);
    environment_->SetViewport(0, 0, width_, height_);
}

void OceanScene::LookDown(double x, double z, double height)
{
    // Straight down is parallel to the y axis, so north (negative z) serves as up, which puts east
    // on the right of the frame.
    SetView(Vector3(x, height, z), Vector3(0.0, -1.0, 0.0), Vector3(0.0, 0.0, -1.0));
}

std::string OceanScene::SavePicture(const std::string& name) const
{
    const std::string path = pictures_.Path() + name + ".png";
    TestSupport::SavePng(path, width_, height_, Pixels());
    return path;
}

void OceanScene::SetWind(double speed, double fetch)
{
    WindFetch wind;
    wind.SetWind(speed, 0.3);
    wind.SetFetchLength(fetch);
    // Clearing first makes a new wind replace the last one instead of adding to it.
    environment_->ClearWindFetches();
    environment_->AddWindFetch(wind, false);
}

bool OceanScene::CreateOcean(bool breakingWaves, bool heightReads)
{
    // A scene holds one ocean: a new one replaces the last.
    delete ocean_;
    ocean_ = Ocean::Create(environment_.get(), JONSWAP, heightReads, breakingWaves, 0);
    return ocean_ != nullptr;
}

void OceanScene::DrawFrame(double time, bool particles)
{
    glClearColor(clear_[0] / 255.0f, clear_[1] / 255.0f, clear_[2] / 255.0f, 1.0f);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Without an ocean the frame is just the background colour.
    if (ocean_) ocean_->Draw(time, true, true, particles, nullptr, nullptr);
}

// Covers x0 to x1 and y0 to y1 with the upper ends excluded; the rectangle must lie inside the
// image, as nothing is clipped. An empty one returns the default stats.
ChannelStats Stats(const std::vector<std::uint8_t>& rgba, int width, int x0, int y0, int x1, int y1, int channel)
{
    ChannelStats stats;
    double sum = 0.0, squares = 0.0;
    int count = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const double value = rgba[(static_cast<std::size_t>(y) * width + x) * 4 + channel];
            sum += value;
            squares += value * value;
            ++count;
        }
    }
    if (count == 0) return stats;
    stats.mean = sum / count;
    // Mean of the squares minus the square of the mean: values 10 and 20 give 250 - 225 = 25.
    stats.variance = squares / count - stats.mean * stats.mean;
    return stats;
}

} // namespace MarovaTest
