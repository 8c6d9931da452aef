#pragma once
// A headless Direct3D 9 ocean for the renderer's tests: a device of the
// layer (normal or Ex), an environment on a resource folder (the staged one,
// or a scratch copy with files left out or replaced), a camera and an ocean
// built for DIRECTX9 or DIRECTX9_EX with a small grid. Frames are drawn
// inside a scene, as a host draws them. The configuration is cleared before
// and after, and the device must go with no object left (no leaks).
#include <HalvaneD3D9/d3dx9.h>
#include <HalvaneD3D9Test/Inspection.h>

#include <Marova/Environment.h>
#include <Marova/Ocean.h>
#include <Marova/ResourceLoader.h>
#include <TestSupport/MessageCapture.h>
#include <TestSupport/ScratchFolder.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>

namespace MarovaTest {

class DX9OceanScene : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The device; Recreate before the environment to change it.
    void Recreate(const D3D9Test::DeviceOptions& options);
    // Copies the staged ocean resources into a scratch folder, without the
    // files named and with the replacements given, and uses that folder.
    void UseResources(const std::set<std::string>& omit, const std::map<std::string, std::string>& replace = {});
    // Initialises the environment for the type (DIRECTX9 or DIRECTX9_EX) and
    // world shape; puts the camera 20 units above the sea looking at the
    // horizon (round worlds: above the equator at x).
    bool InitializeEnvironment(Marova::RendererType type = Marova::DIRECTX9,
                               Marova::CoordinateSystem coordinates = Marova::FLAT_YUP);
    void LookFrom(const Marova::Vector3& eye, const Marova::Vector3& forward, const Marova::Vector3& up);
    // A JONSWAP ocean; false (ocean null) when it cannot be built.
    bool CreateOcean(bool breakingWaves = false, bool heightReads = false);
    // BeginScene, the ocean's Draw, EndScene.
    void DrawFrame(double time, bool drawParticles = false);
    // The draws of the last frames whose effect is the one given.
    std::vector<D3D9Test::DrawCall> DrawsWith(ID3DXEffect* effect) const;
    // Messages the ocean library logged ("MAROVA: " and the line end taken
    // off), its "(INFO)" notes left out.
    std::vector<std::string> OceanMessages() const;
    // Errors the layer reported since the last call, which are then forgotten.
    std::vector<std::string> TakeLayerErrors();

    IDirect3DDevice9* device = nullptr;
    std::unique_ptr<Marova::ResourceLoader> loader;
    std::unique_ptr<Marova::Environment> environment;
    Marova::Ocean* ocean = nullptr;
    Marova::Camera* camera = nullptr;
    std::unique_ptr<TestSupport::MessageCapture> messages;

private:
    std::string resourceFolder_;
    std::unique_ptr<TestSupport::ScratchFolder> scratch_;
};

// The effect behind a renderer's effect handle.
inline ID3DXEffect* EffectOf(std::uint64_t handle) { return reinterpret_cast<ID3DXEffect*>(handle); }

} // namespace MarovaTest
