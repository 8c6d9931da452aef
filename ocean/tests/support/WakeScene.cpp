/*
 * Sets up an ocean that draws nothing. The constructor configures the environment and camera,
 * swaps in a decal manager with empty drawing calls and then creates the ocean; the destructor
 * deletes the ocean before it registers the earlier factory again.
 */
#include "support/WakeScene.h"

#include "support/ViewMatrices.h"

#include <Marova/Configuration.h>
#include <Marova/Decal.h>

#include "decals/DecalManager.h"
#include "environment/OceanRendererRegistry.h"
#include "grid/ProjectedGrid.h"

using namespace Marova;

namespace MarovaTest {

namespace {

class KeptDecal : public Decal {
public:
    KeptDecal(Environment* environment, std::uint64_t texture, double size) : Decal(environment, texture, size) {}
    bool CreateBuffers() override { return true; }
    bool Draw(bool, Stream*) override { return true; }
};

class KeepingDecalManager : public DecalManager {
public:
    explicit KeepingDecalManager(Environment* environment) : DecalManager(environment) {}
    Decal* CreateDecal(std::uint64_t texture, double size) override
    {
        return new KeptDecal(GetEnvironment(), texture, size);
    }
    void Draw(std::uint64_t, Stream*, Camera*) override {}
    bool HasVisibleDecals(Stream*, Camera*) override { return false; }
    bool UpdateVisibleDecals(Stream*, Camera*) override { return false; }
    bool Initialize(Stream*) override { return true; }
    std::uint64_t GetShader(Stream*, Camera*) override { return 0; }
};

DecalManager* CreateKeepingDecalManager(Environment* environment, const UserShaderList&)
{
    return new KeepingDecalManager(environment);
}

} // namespace

WakeScene::WakeScene(bool withDecals) : environment_(FLAT_ZUP)
{
    // A small CPU field: a calm sea has no waves of its own to blur the wakes.
    Configuration::Set("fft-force-cpu", "yes");
    Configuration::Set("fft-grid-dimension-x", "32");
    Configuration::Set("fft-grid-dimension-y", "32");
    // Up is +Y, because the world's Z axis is parallel to this view direction.
    environment_.SetDefaultCamera(LookAlong(Vector3(0, 0, 3000), Vector3(0, 0, -1), Vector3(0, 1, 0)),
                                  Perspective(2.6, 1.0, 1.0, 100000.0));
    // Looked up even without decals, because the destructor registers it again in either case.
    previousFactory_ = OceanRendererRegistry::Find(NO_RENDERER);
    if (withDecals && previousFactory_) {
        // Copying the registered factory keeps its other entries; the copy is a member because the
        // registry is given its address.
        factory_ = *previousFactory_;
        factory_.createDecalManager = CreateKeepingDecalManager;
        OceanRendererRegistry::Register(NO_RENDERER, &factory_);
    }
    // Comes last, so that the settings, camera and factory are in place when the ocean is built.
    ocean_ = Ocean::Create(environment_.Get(), JONSWAP, true, false, 0);
}

WakeScene::~WakeScene()
{
    DestroyOcean();
    OceanRendererRegistry::Register(NO_RENDERER, previousFactory_);
}

void WakeScene::DestroyOcean()
{
    delete ocean_;
    // A second call, such as the destructor's after a test's own, then deletes null, which does
    // nothing.
    ocean_ = nullptr;
}

float WakeScene::WakeHeightAt(double x, double y)
{
    Vector3 normal;
    // Needs a live ocean: after DestroyOcean, GetWakes returns null.
    return GetWakes()->GetHeight(Vector3(x, y, 0), ocean_->GetProjectedGrid(), normal, nullptr);
}

} // namespace MarovaTest
