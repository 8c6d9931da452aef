#pragma once
// An ocean on a headless Direct3D 11 device, for the renderer's tests: a
// fresh device per test (HeadlessDevice: it must go at the end, with no
// error left reported), an environment for the Direct3D 11 type on the
// staged ocean resource folder read through a loader that can replace or
// hide files, the default camera 20 m above a flat sea looking at the
// horizon, the host's render and depth targets, and the ocean. The
// configuration is the resource folder's with a small grid and the CPU
// wave transform; tests set more keys before creating the ocean.
#include <HeadlessDevice.h>

#include <Marova/Camera.h>
#include <Marova/CoordinateSystem.h>
#include <Marova/Environment.h>
#include <Marova/Ocean.h>
#include <Marova/ResourceLoader.h>

#include <TestSupport/MessageCapture.h>

#include <map>
#include <memory>
#include <set>
#include <string>

namespace MarovaTest {

// The ocean resource folder with some files replaced by text of the test's
// own or hidden (as if missing).
class OverridingLoader : public Marova::ResourceLoader {
public:
    OverridingLoader();
    void Replace(const std::string& name, const std::string& text) { replacements_[name] = text; }
    void Hide(const std::string& name) { hidden_.insert(name); }
    // Serves every file again.
    void Reset()
    {
        replacements_.clear();
        hidden_.clear();
    }
    bool LoadResource(const char* name, char** data, unsigned int* size, bool text) override;

private:
    std::map<std::string, std::string> replacements_;
    std::set<std::string> hidden_;
};

// The text of a staged ocean resource.
std::string ReadOceanResource(const std::string& name);

// The text with the first occurrence of what replaced by with (the test
// fails when it is missing).
std::string ReplaceOnce(std::string text, const std::string& what, const std::string& with);

class DirectX11OceanTest : public HeadlessDevice {
protected:
    static constexpr int kWidth = 64;
    static constexpr int kHeight = 48;

    void SetUp() override;
    void TearDown() override;

    // Initialises the environment (and loads the configuration); false on failure.
    bool InitializeEnvironment(Marova::CoordinateSystem coordinateSystem = Marova::FLAT_ZUP);
    // Builds a JONSWAP ocean with a 10 m/s wind.
    bool CreateOcean(bool breakingWaves = false);
    void DeleteOcean();
    // The default camera at eye looking along forward, 60 degrees high.
    Marova::Camera* PlaceCamera(const Marova::Vector3& eye, const Marova::Vector3& forward,
                                const Marova::Vector3& up = Marova::Vector3(0, 0, 1));
    // The host's colour and depth targets and a viewport of their size.
    void BindHostTargets();
    // The ocean's whole draw on the context (null: the immediate one).
    void DrawOcean(double time, ID3D11DeviceContext* drawContext = nullptr);

    // The draw calls of the context made with the effect whose source file is named.
    std::vector<D3D11Test::DrawCall> DrawsWith(const std::string& sourceName,
                                               ID3D11DeviceContext* drawContext = nullptr) const;

    OverridingLoader loader;
    TestSupport::MessageCapture messages;
    std::unique_ptr<Marova::Environment> environment;
    Marova::Ocean* ocean = nullptr;
    ID3D11Texture2D* colorTarget = nullptr;
    ID3D11RenderTargetView* colorView = nullptr;
    ID3D11Texture2D* depthTarget = nullptr;
    ID3D11DepthStencilView* depthView = nullptr;
};

} // namespace MarovaTest
