/*
 * Builds a Direct3D 9 device, an environment and an ocean in steps that lean on each other. SetUp
 * makes the device and picks the staged folder, UseResources may swap that folder,
 * InitializeEnvironment reads it and places the camera, CreateOcean needs the environment, and
 * DrawFrame needs the ocean. TearDown undoes this in reverse and checks the reference count the
 * device ends on.
 */
#include "support/DX9OceanScene.h"

#include "support/ViewMatrices.h"

#include <Marova/Camera.h>
#include <Marova/Configuration.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace Marova;

namespace MarovaTest {

void DX9OceanScene::SetUp()
{
    Configuration::Clear();
    D3DTest::ClearDebugMessages();
    D3DTest::ResetFailures();
    D3D9Test::ClearEffectCreations();
    messages = std::make_unique<TestSupport::MessageCapture>();
    resourceFolder_ = HALVANE_RESOURCE_DIR "/ocean/";
    Recreate(D3D9Test::DeviceOptions());
}

void DX9OceanScene::TearDown()
{
    // The ocean goes before the environment and loader it was built on, and all three before the
    // device, so that the Release below finds only references that were leaked.
    delete ocean;
    ocean = nullptr;
    environment.reset();
    loader.reset();
    Configuration::Clear();
    if (device) {
        EXPECT_EQ(device->Release(), 0u) << "the device keeps references";
    }
    device = nullptr;
    EXPECT_THAT(D3DTest::DebugErrors(), ::testing::IsEmpty());
    D3DTest::ResetFailures();
}

void DX9OceanScene::Recreate(const D3D9Test::DeviceOptions& options)
{
    // SetUp arrives here with a null device. The pointer is cleared before the creation so that a
    // failure does not leave TearDown a device that is already released.
    if (device) device->Release();
    device = nullptr;
    ASSERT_EQ(D3D9Test::CreateDevice(options, &device), D3D_OK);
}

void DX9OceanScene::UseResources(const std::set<std::string>& omit, const std::map<std::string, std::string>& replace)
{
    namespace fs = std::filesystem;
    scratch_ = std::make_unique<TestSupport::ScratchFolder>("resources");
    for (const auto& entry : fs::directory_iterator(HALVANE_RESOURCE_DIR "/ocean/")) {
        const std::string name = entry.path().filename().string();
        // Leaving out wins over replacing when a name is in both. Only staged names are visited,
        // so a replacement for any other name is not written.
        if (!entry.is_regular_file() || omit.count(name)) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        auto replaced = replace.find(name);
        scratch_->Write(name, replaced != replace.end() ? replaced->second : bytes.str());
    }
    resourceFolder_ = scratch_->Path();
}

bool DX9OceanScene::InitializeEnvironment(RendererType type, CoordinateSystem coordinates)
{
    loader = std::make_unique<ResourceLoader>(resourceFolder_.c_str());
    environment = std::make_unique<Environment>();
    if (environment->Initialize(coordinates, type, loader.get(), device, false) != SUCCEEDED) return false;
    // A small grid keeps the draws few: 128 points a side are two bands.
    Configuration::Set("default-grid-resolution", "128");
    Configuration::Set("mesh-grid-resolution", "16");
    Configuration::Set("fft-grid-dimension-x", "32");
    Configuration::Set("fft-grid-dimension-y", "32");
    Configuration::Set("fft-force-cpu", "yes");
    camera = environment->GetDefaultCamera();
    camera->SetViewport(0, 0, 640, 480);
    // Each view drops 0.1 for every unit ahead, so from 20 up the line of sight meets a flat sea
    // 200 units away.
    if (coordinates == FLAT_YUP) LookFrom(Vector3(0, 20, 0), Vector3(0, -0.1, -1), Vector3(0, 1, 0));
    else if (coordinates == FLAT_ZUP) LookFrom(Vector3(0, 0, 20), Vector3(0, 1, -0.1), Vector3(0, 0, 1));
    else LookFrom(Vector3(6378137.0 + 20.0, 0, 0), Vector3(-0.1, 0, 1), Vector3(1, 0, 0));
    return true;
}

void DX9OceanScene::LookFrom(const Vector3& eye, const Vector3& forward, const Vector3& up)
{
    const Matrix4 view = LookAlong(eye, forward, up);
    const Matrix4 projection = Perspective(0.9, 640.0 / 480.0, 1.0, 100000.0);
    camera->SetCameraMatrix(&view.elem[0][0]);
    camera->SetProjectionMatrix(&projection.elem[0][0]);
}

bool DX9OceanScene::CreateOcean(bool breakingWaves, bool heightReads)
{
    ocean = Ocean::Create(environment.get(), JONSWAP, heightReads, breakingWaves, 0);
    return ocean != nullptr;
}

void DX9OceanScene::DrawFrame(double time, bool drawParticles)
{
    device->BeginScene();
    ocean->Draw(time, true, true, drawParticles, nullptr, nullptr);
    device->EndScene();
}

std::vector<D3D9Test::DrawCall> DX9OceanScene::DrawsWith(ID3DXEffect* effect) const
{
    std::vector<D3D9Test::DrawCall> draws;
    // Draws recorded without an effect are passed over; the others match by pointer.
    for (const D3D9Test::DrawCall& draw : D3D9Test::DrawCalls(device))
        if (draw.effect && draw.effect->Effect() == effect) draws.push_back(draw);
    return draws;
}

std::vector<std::string> DX9OceanScene::OceanMessages() const
{
    std::vector<std::string> lines;
    for (std::string line : messages->debug) {
        // The prefix (8 characters) and line ends come off first, so that the note test sees the
        // start of the text: "MAROVA: (INFO) x" becomes "(INFO) x" and is dropped.
        if (line.rfind("MAROVA: ", 0) == 0) line = line.substr(8);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        if (line.rfind("(INFO)", 0) != 0) lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> DX9OceanScene::TakeLayerErrors() { return D3DTest::TakeDebugErrors(); }

} // namespace MarovaTest
