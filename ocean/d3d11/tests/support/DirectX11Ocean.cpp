/*
 * Builds the fixture the ocean renderer's tests run on: a headless device, an environment fed by a
 * loader that can swap or hide files, and one ocean. A test first sets its overrides on the
 * loader, then calls InitializeEnvironment, then CreateOcean, and binds targets before DrawOcean.
 * Each step uses what the one before left in the fixture's members. DrawsWith then reads back the
 * recorded draw calls, and TearDown takes everything apart in the reverse order.
 */
#include "support/DirectX11Ocean.h"

#include "support/ViewMatrices.h"

#include <Marova/Allocator.h>
#include <Marova/Configuration.h>
#include <Marova/Stream.h>
#include <Marova/WindFetch.h>

#include <cstring>
#include <fstream>
#include <sstream>

namespace MarovaTest {

OverridingLoader::OverridingLoader() : Marova::ResourceLoader(HALVANE_RESOURCE_DIR "/ocean/") {}

// Hidden names are checked before replacements, so a file both hidden and replaced counts as
// missing. A null name is looked up as the empty string, because a std::string cannot be built
// from null.
bool OverridingLoader::LoadResource(const char* name, char** data, unsigned int* size, bool text)
{
    const std::string key = name ? name : "";
    // Asking the base class for a name that does not exist runs its own missing-file path, so the
    // test sees the real failure behaviour.
    if (hidden_.count(key)) return ResourceLoader::LoadResource((key + ".hidden-by-the-test").c_str(), data, size, text);
    auto replacement = replacements_.find(key);
    if (replacement == replacements_.end()) return ResourceLoader::LoadResource(name, data, size, text);
    const std::string& body = replacement->second;
    // Text gets one more byte for the terminator, and the reported size includes it: "hello" gives
    // 6 as text and 5 as binary.
    const std::size_t bytes = body.size() + (text ? 1 : 0);
    *data = static_cast<char*>(Marova::GetAllocator()->Allocate(bytes));
    std::memcpy(*data, body.data(), body.size());
    if (text) (*data)[body.size()] = '\0';
    *size = static_cast<unsigned int>(bytes);
    return true;
}

// Binary mode keeps line endings as they are on disk. A file that cannot be opened gives an empty
// string, not a test failure.
std::string ReadOceanResource(const std::string& name)
{
    std::ifstream file(std::string(HALVANE_RESOURCE_DIR) + "/ocean/" + name, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::string ReplaceOnce(std::string text, const std::string& what, const std::string& with)
{
    const std::size_t at = text.find(what);
    // EXPECT does not stop the function, so the check below is still needed: replace at npos would
    // throw.
    EXPECT_NE(at, std::string::npos) << "'" << what << "' is not in the text";
    if (at != std::string::npos) text.replace(at, what.size(), with);
    return text;
}

void DirectX11OceanTest::SetUp()
{
    HeadlessDevice::SetUp();
    environment = std::make_unique<Marova::Environment>();
}

void DirectX11OceanTest::TearDown()
{
    // The ocean was created from the environment, so it goes first. ClearState then drops the
    // context's own references to the targets before the fixture releases its own.
    DeleteOcean();
    environment.reset();
    if (context) context->ClearState();
    if (colorView) colorView->Release();
    if (colorTarget) colorTarget->Release();
    if (depthView) depthView->Release();
    if (depthTarget) depthTarget->Release();
    colorView = nullptr;
    colorTarget = nullptr;
    depthView = nullptr;
    depthTarget = nullptr;
    HeadlessDevice::TearDown();
}

bool DirectX11OceanTest::InitializeEnvironment(Marova::CoordinateSystem coordinateSystem)
{
    if (environment->Initialize(coordinateSystem, Marova::DIRECTX11, &loader, device, false) != Marova::SUCCEEDED)
        return false;
    // The keys are set after Initialize, which loads the configuration, so these small sizes
    // replace the loaded ones.
    Marova::Configuration::Set("default-grid-resolution", "16");
    Marova::Configuration::Set("mesh-grid-resolution", "16");
    Marova::Configuration::Set("fft-grid-dimension-x", "32");
    Marova::Configuration::Set("fft-grid-dimension-y", "32");
    Marova::Configuration::Set("fft-force-cpu", "yes");
    PlaceCamera(Marova::Vector3(0, 0, 20), Marova::Vector3(0, 1, -0.1));
    return true;
}

bool DirectX11OceanTest::CreateOcean(bool breakingWaves)
{
    Marova::WindFetch wind;
    wind.SetWind(10.0, 0.0);
    wind.SetFetchLength(100000.0);
    // The wind has to be in the environment before Create, which builds the waves from it.
    environment->AddWindFetch(wind, false);
    ocean = Marova::Ocean::Create(environment.get(), Marova::JONSWAP, true, breakingWaves, 0);
    return ocean != nullptr;
}

void DirectX11OceanTest::DeleteOcean()
{
    delete ocean;
    // The null lets TearDown call this again after a test has deleted the ocean itself.
    ocean = nullptr;
}

Marova::Camera* DirectX11OceanTest::PlaceCamera(const Marova::Vector3& eye, const Marova::Vector3& forward,
                                                const Marova::Vector3& up)
{
    Marova::Camera* camera = environment->GetDefaultCamera();
    const Marova::Matrix4 view = LookAlong(eye, forward, up);
    // The cast avoids integer division: 64 / 48 is 1.33 as a double but would be 1 as integers.
    const Marova::Matrix4 projection = Perspective(1.0471975512, double(kWidth) / kHeight, 1.0, 100000.0);
    camera->SetCameraMatrix(&view.elem[0][0]);
    camera->SetProjectionMatrix(&projection.elem[0][0]);
    return camera;
}

void DirectX11OceanTest::BindHostTargets()
{
    colorTarget = MakeTexture(kWidth, kHeight, DXGI_FORMAT_R8G8B8A8_UNORM,
                              D3D11_BIND_RENDER_TARGET | D3D11_BIND_SHADER_RESOURCE);
    // A failed ASSERT leaves only this function, so the calling test goes on unless it checks for
    // the failure.
    ASSERT_EQ(device->CreateRenderTargetView(colorTarget, nullptr, &colorView), S_OK);
    depthTarget = MakeTexture(kWidth, kHeight, DXGI_FORMAT_D32_FLOAT, D3D11_BIND_DEPTH_STENCIL);
    ASSERT_EQ(device->CreateDepthStencilView(depthTarget, nullptr, &depthView), S_OK);
    context->OMSetRenderTargets(1, &colorView, depthView);
    const D3D11_VIEWPORT viewport = {0, 0, float(kWidth), float(kHeight), 0, 1};
    context->RSSetViewports(1, &viewport);
}

void DirectX11OceanTest::DrawOcean(double time, ID3D11DeviceContext* drawContext)
{
    ocean->Draw(time, true, true, true, reinterpret_cast<Marova::Stream*>(drawContext), nullptr);
}

std::vector<D3D11Test::DrawCall> DirectX11OceanTest::DrawsWith(const std::string& sourceName,
                                                               ID3D11DeviceContext* drawContext) const
{
    std::vector<D3D11Test::DrawCall> draws;
    // Calls recorded without an effect are skipped, and the matches keep their recorded order.
    for (const D3D11Test::DrawCall& call : D3D11Test::DrawCalls(drawContext ? drawContext : context))
        if (call.effect && call.effect->SourceName() == sourceName) draws.push_back(call);
    return draws;
}

} // namespace MarovaTest
