/*
 * Builds an ocean from the parts its renderer's factory offers, passes settings on to them, and
 * takes them down again. Create validates its arguments and constructs the ocean; the constructor
 * runs Setup, which reads the configuration, and then Initialize, which makes and connects the
 * parts. The grid is the centre: the water model is reached through it, and without it set-up
 * fails. Wake sources are only registered here and belong to others, while decals belong to the
 * ocean. The parts depend on the environment, so they are deleted either with the ocean or when
 * the environment goes, whichever comes first.
 */
#include <Marova/Ocean.h>

#include <Marova/Configuration.h>
#include <Marova/Environment.h>
#include <Marova/RotorWash.h>
#include <Marova/TidalStreamWake.h>
#include <Marova/WakeGenerator.h>
#include <Marova/Decal.h>

#include "base/ConfiguredSizes.h"
#include "base/EnvironmentRendererHelper.h"
#include "decals/DecalManager.h"
#include "water/FFTWaterModel.h"
#include "godrays/GodRays.h"
#include "base/LogMessage.h"
#include "base/MutexLock.h"
#include "water/OceanLightingModel.h"
#include "OceanRendererFactory.h"
#include "OceanRendererRegistry.h"
#include "OceanWakeHost.h"
#include "grid/ProjectedGrid.h"
#include "particles/SprayManager.h"
#include "base/ValueChecks.h"
#include "wakes/WakeManager.h"
#include "water/WaterModel.h"

#include <algorithm>

namespace Marova {

namespace {

// Removes every occurrence, so an item registered twice is gone after one call and an unknown item
// changes nothing. The object pointed to is not deleted.
template <typename List, typename T>
void RemoveAll(List& list, T* item)
{
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

} // namespace

// Returns null on any bad argument or failed set-up. The environment must already be initialised,
// and it learns of the ocean only once the ocean is complete.
Ocean* Ocean::Create(Environment* environment, WaterModelType waterModelType, bool enableHeightReads,
                     bool enableBreakingWaves, int quality)
{
    if (!environment) {
        LogMessage("Null environment passed into Ocean::Create");
        return nullptr;
    }
    if (!environment->IsInitialized()) {
        LogMessage("The environment passed into Ocean::Create has not been initialized successfully.");
        return nullptr;
    }
    if (waterModelType < PHILLIPS || waterModelType > JONSWAP) {
        LogMessage("Invalid water model type passed into Ocean::Create; valid values are 0-2.");
        return nullptr;
    }
    if (quality < 0 || quality > 2) {
        LogMessage("Invalid quality passed into Ocean::Create; valid values are 0-2.");
        return nullptr;
    }
    // The returned object lives until Create returns, so it spans both the construction and the
    // deletion of an ocean that failed. It stays null when the environment has no helper.
    EnvironmentRendererHelper* helper = environment->GetRendererHelper();
    const std::unique_ptr<EnvironmentRendererHelper::HostBindings> hostBindings =
        helper ? helper->KeepHostBindings() : nullptr;
    Ocean* ocean = new Ocean(environment, waterModelType, enableHeightReads, enableBreakingWaves, quality);
    if (!ocean) return nullptr;
    // A constructor cannot return a result, so initialised_ carries it. Deleting the ocean also
    // frees whatever parts were made before the failure.
    if (!ocean->initialised_) {
        delete ocean;
        return nullptr;
    }
    environment->RegisterOcean(ocean);
    return ocean;
}

Ocean::Ocean(Environment* environment, WaterModelType waterModelType, bool heightReads, bool breakingWaves,
             int quality)
    : waterModelType_(waterModelType), breakingWaves_(breakingWaves), quality_(quality)
{
    // Must exist before Setup, because Initialize refuses to run without it.
    wakeHost_ = new OceanWakeHost(*this);
    Setup(environment, waterModelType, heightReads);
}

void Ocean::Setup(Environment* environment, WaterModelType waterModelType, bool heightReads)
{
    environment_ = environment;
    waterModelType_ = waterModelType;
    heightReads_ = heightReads;

    bool threadSafe = true;
    Configuration::GetBool("thread-safe", &threadSafe);
    // The test of mutex_ keeps an existing mutex from being replaced. With the setting off none is
    // created here.
    if (threadSafe && !mutex_) mutex_ = CreateMutexCell();
    Configuration::GetBool("wake-kelvin-wakes", &kelvinWakes_);
    // Expected in the configuration file; 0 leaves the host's time unchanged.
    Configuration::GetDouble("wave-time-adjustment", &waveTimeAdjustment_);
    // The sea runs on the host's time times (1 + adjustment): -1 stops it,
    // and a thousand times the host's clock already shows noise rather than
    // waves. A value that is no number, or so large that the product
    // overflows, would leave every height NaN.
    waveTimeAdjustment_ = CheckConfiguredSize("wave-time-adjustment", waveTimeAdjustment_, -1000.0, 1000.0, 0.0);
    // The two distances below are configured in metres and divided by the scale to get the host's
    // units: 1000 at a scale of 0.5 becomes 2000.
    const double unitScale = environment ? environment->GetUnitScale() : 1.0;
    displacementDampingDistance_ = 1000.0;
    Configuration::GetDouble("fft-displacement-damping-distance", &displacementDampingDistance_);
    displacementDampingDistance_ /= unitScale;
    cameraMotionThreshold_ = 1000.0;
    Configuration::GetDouble("camera-motion-threshold", &cameraMotionThreshold_);
    cameraMotionThreshold_ /= unitScale;

    if (!environment) {
        LogMessage("Null environment passed into Ocean constructor!");
        return;
    }
    Initialize();
}

// Makes the parts, then initialises the grid before the others, since the wake and spray managers
// and the water model receive it. On failure it returns false and leaves the parts held in members
// for the destructor to delete. Grid, wake manager, spray manager and water model failures end the
// set-up; decals, god rays and lighting may fail without stopping it.
bool Ocean::Initialize()
{
    if (!environment_ || !wakeHost_) return false;

    int gridResolution = 513;
    int meshResolution = 512;
    bool autoPerFragmentPropWash = false;
    Configuration::GetInt("default-grid-resolution", &gridResolution);
    Configuration::GetInt("mesh-grid-resolution", &meshResolution);
    Configuration::GetBool("auto-per-fragment-prop-wash", &autoPerFragmentPropWash);

    // The chosen quality overwrites whatever the configuration held for these settings, so quality
    // 0 turns detail displacement off even if it was configured on.
    const char* detail = quality_ > 0 ? "yes" : "no";
    Configuration::Set("detail-displacement", detail);
    if (autoPerFragmentPropWash) Configuration::Set("per-fragment-prop-wash", detail);

    // Quality 1 doubles both resolutions, quality 2 multiplies them by four.
    const int factor = quality_ == 1 ? 2 : quality_ == 2 ? 4 : 1;
    const char* note = quality_ == 1 ? " at quality 1" : quality_ == 2 ? " at quality 2" : "";
    // The limit is divided by the factor before the check so that the multiplied value cannot
    // exceed kLargestMeshSide. At quality 2 the defaults 513 and 512 become 2052 and 2048.
    const int largest = kLargestMeshSide / factor;
    gridResolution = CheckConfiguredSize("default-grid-resolution", gridResolution, 2, largest, 513, note);
    meshResolution = CheckConfiguredSize("mesh-grid-resolution", meshResolution, 2, largest, 512, note);
    gridResolution *= factor;
    meshResolution *= factor;

    bool godRaysWanted = true;
    Configuration::GetBool("underwater-god-rays-enabled", &godRaysWanted);

    const OceanRendererFactory* factory = FindFactory();
    if (!factory) {
        // No return is needed here: without a factory no grid is made, and the grid test below
        // ends the set-up before factory is used again.
        LogMessage("Invalid renderer in Ocean constructor.");
    } else {
        if (factory->createGrid) grid_ = factory->createGrid(breakingWaves_, userShaders_);
        if (factory->createWakeManager)
            wakeManager_ = factory->createWakeManager(environment_, environment_->GetUnitScale(), userShaders_);
        if (factory->createSprayManager) sprayManager_ = factory->createSprayManager(environment_, userShaders_);
        if (factory->createDecalManager) decalManager_ = factory->createDecalManager(environment_, userShaders_);
        if (godRaysWanted && factory->createGodRays) godRays_ = factory->createGodRays(environment_);
    }

    // Nothing can be drawn or queried without a grid; the other parts are
    // initialised with it, so none is touched without one.
    if (!grid_) {
        LogMessage("Unable to create grid and associated models.");
        return false;
    }

    if (!grid_->Initialize(environment_, waterModelType_, gridResolution, meshResolution)) {
        LogMessage("Failed to initialize projected grid. Did you create your Ocean from a different thread than "
                   "the one you created your graphics context in?");
        return false;
    }

    // The basis is worked out only for the flat coordinate systems; for others the wake manager
    // gets the matrix as constructed.
    Matrix3 basis;
    const CoordinateSystem system = environment_->GetCoordinateSystem();
    if (system == FLAT_ZUP || system == FLAT_YUP) grid_->ComputeFlatBasis(basis);
    if (wakeManager_ && !wakeManager_->Initialize(grid_, basis)) {
        LogMessage("Failed to initialize the wake manager.");
        return false;
    }
    if (sprayManager_ && !sprayManager_->Initialize(grid_)) {
        LogMessage("Failed to initialize the spray manager.");
        return false;
    }

    // Decals and god rays are optional. Deleting them and clearing the pointer makes the rest of
    // the class treat them as absent.
    if (decalManager_ && !decalManager_->Initialize(nullptr)) {
        LogMessage("Failed to initialize the decal manager.");
        delete decalManager_;
        decalManager_ = nullptr;
    }
    if (godRays_ && !godRays_->Initialize()) {
        LogMessage("Failed to initialize the god rays.");
        delete godRays_;
        godRays_ = nullptr;
    }

    // Until the grid takes them over, the water and lighting models are held only by these locals,
    // so every early return below has to delete them.
    WaterModel* waterModel = factory->createWaterModel
                                 ? factory->createWaterModel(environment_, waterModelType_, quality_)
                                 : nullptr;
    OceanLightingModel* lightingModel =
        factory->createLightingModel ? factory->createLightingModel(environment_) : nullptr;

    if (!waterModel) {
        LogMessage("Unable to create grid and associated models.");
        delete lightingModel;
        return false;
    }

    initRecord_ = WaterModelInitRecord{heightReads_, false, grid_};
    // Initialised before it is given to the grid, so GetWaterModel does not hand out a model whose
    // initialisation failed.
    if (!waterModel->Initialize(initRecord_, false)) {
        LogMessage("Water model failed to initialize.");
        delete waterModel;
        delete lightingModel;
        return false;
    }
    grid_->SetWaterModel(waterModel);
    // Set only once the grid holds a working water model; Create reads it to decide whether the
    // ocean is kept.
    initialised_ = true;
    if (lightingModel) {
        // A lighting model that fails reports its own message and keeps the
        // values it read; the water is still drawn with it.
        if (!lightingModel->Initialize(grid_)) LogMessage("Lighting model failed to initialize.");
        grid_->SetLightingModel(lightingModel);
    }
    grid_->SetWakeManager(wakeManager_);

    // Comes after the water model's initialisation because the god rays use its textures.
    if (godRays_) {
        void* slopeFoam = nullptr;
        void* displacement = nullptr;
        waterModel->GetTextures(slopeFoam, displacement);
        godRays_->SetTextures(slopeFoam, displacement);
    }
    return true;
}

// If the environment went first, the sources are already detached, the parts deleted and
// environment_ is null, so the first three steps find nothing to do. The mutex outlives that event
// and is destroyed here, last.
Ocean::~Ocean()
{
    DetachWakeSources();
    DeleteParts();
    if (environment_) environment_->UnregisterOcean(this);
    delete static_cast<OceanWakeHost*>(wakeHost_);
    DestroyMutexCell(mutex_);
    mutex_ = nullptr;
}

void Ocean::DetachWakeSources()
{
    // The sources outlive the parts (the host deletes them); they must stop
    // using the ocean and no longer count as registered.
    const PointerList<WakeGenerator> generators = wakeGenerators_;
    for (WakeGenerator* generator : generators) generator->DetachOcean();
    const PointerList<TidalStreamWake> tidalStreamWakes = tidalStreamWakes_;
    for (TidalStreamWake* wake : tidalStreamWakes) wake->DetachOcean();
    const PointerList<RotorWash> rotorWashes = rotorWashes_;
    for (RotorWash* rotorWash : rotorWashes) rotorWash->DetachOcean();
    wakeGenerators_.clear();
    tidalStreamWakes_.clear();
    rotorWashes_.clear();
}

// Clears each pointer after deleting, so a second call, as from the destructor after
// OnEnvironmentDeleted, does nothing.
void Ocean::DeleteParts()
{
    delete grid_;
    grid_ = nullptr;
    delete wakeManager_;
    wakeManager_ = nullptr;
    delete sprayManager_;
    sprayManager_ = nullptr;
    if (decalManager_) {
        // The decals still on the water were made by AddDecal; their makers
        // (the host, rotor washes, tidal-stream wakes) can no longer remove
        // them once the ocean is gone.
        const DecalManager::DecalList decals = decalManager_->GetDecals();
        for (Decal* decal : decals) {
            decalManager_->RemoveDecal(decal);
            delete decal;
        }
    }
    delete decalManager_;
    decalManager_ = nullptr;
    delete godRays_;
    godRays_ = nullptr;
}

// Null when the environment is gone or no factory is found for its renderer type.
const OceanRendererFactory* Ocean::FindFactory() const
{
    return environment_ ? OceanRendererRegistry::Find(environment_->GetRendererType()) : nullptr;
}

// A camera given by the caller wins over the environment's default. The result can be null, for
// instance once the environment has been deleted.
Camera* Ocean::ResolveCamera(Camera* camera) const
{
    if (camera) return camera;
    return environment_ ? environment_->GetDefaultCamera() : nullptr;
}

// Null before set-up has finished and after the parts are deleted, so callers have to test it.
WaterModel* Ocean::GetWaterModel() const { return grid_ ? grid_->GetWaterModel() : nullptr; }

bool Ocean::SetupContext(Stream* context, Camera* camera)
{
    if (grid_) grid_->SetupContext(context, camera);
    if (sprayManager_) sprayManager_->SetupContext(context, camera);
    if (decalManager_) decalManager_->SetupContext(context, camera);
    if (godRays_) godRays_->SetupContext(context, camera);
    return true;
}

// The grid decides: if it is not requested, is absent or fails, the result is false and nothing
// else is reloaded. After that the first failure stops the chain. Sprays have no switch of their
// own and follow the grid, and the unnamed flag is ignored.
bool Ocean::ReloadShaders(const UserShaderList& userShaders, bool grid, bool gridOption, bool, bool decals,
                          bool godRays)
{
    bool result = grid && grid_ ? grid_->ReloadShaders(userShaders, gridOption) : false;
    if (result && sprayManager_) result = sprayManager_->ReloadShaders(userShaders) && result;
    if (result && decals && decalManager_) result = decalManager_->ReloadShaders(userShaders) && result;
    if (result && godRays && godRays_) result = godRays_->ReloadShaders(userShaders) && result;
    return result;
}

// The value goes straight to the water model and is not kept here, so without a model it is lost.
void Ocean::SetChoppiness(float choppiness)
{
    if (!CheckNonNegative("Ocean::SetChoppiness", "the choppiness", choppiness)) return;
    if (WaterModel* waterModel = GetWaterModel()) waterModel->SetChoppiness(choppiness);
}

// Takes the host's units, unlike the configured value, which Setup converts from metres. The
// distance is remembered even when there is no water model to receive it.
void Ocean::SetDisplacementDampingDistance(double distance)
{
    if (!CheckNonNegative("Ocean::SetDisplacementDampingDistance", "the distance", distance)) return;
    displacementDampingDistance_ = distance;
    if (WaterModel* waterModel = GetWaterModel())
        waterModel->SetDisplacementDampingDistance(static_cast<float>(distance));
}

void Ocean::SetPlanarReflectionBlend(float blend)
{
    if (!CheckFinite("Ocean::SetPlanarReflectionBlend", "the blend", blend)) return;
    if (grid_) grid_->SetPlanarReflectionBlend(blend);
}

void Ocean::SetHidingTerrain(const float* heights, int width, int height, const Matrix4& worldToMap)
{
    if (grid_) grid_->SetHidingTerrain(heights, width, height, worldToMap);
}

void Ocean::SetTerrainHidesSeaWithin(double distance)
{
    if (!CheckNonNegative("Ocean::SetTerrainHidesSeaWithin", "the distance", distance)) return;
    if (grid_) grid_->SetTerrainHidesSeaWithin(distance);
}

// The ocean keeps ownership of the returned decal: it is deleted by RemoveDecal or with the parts,
// and the caller must not delete it. Position and buffers are set before the manager receives it.
// Returns null without a decal manager, including one dropped during set-up.
Decal* Ocean::AddDecal(std::uint64_t texture, double size, const Vector3& position)
{
    if (!decalManager_) return nullptr;
    Decal* decal = decalManager_->CreateDecal(texture, size);
    if (!decal) return nullptr;
    decal->SetPosition(position);
    decal->CreateBuffers();
    decalManager_->AddDecal(decal);
    return decal;
}

void Ocean::RemoveDecal(Decal* decal)
{
    // Once the environment has gone, so has every decal this ocean made.
    if (!decal || !environment_) return;
    // Taken out of the manager before deletion, so that the manager is not left with a dangling
    // pointer. The caller's pointer is invalid afterwards.
    if (decalManager_) decalManager_->RemoveDecal(decal);
    delete decal;
}

// Registration does not look for duplicates; unregistering removes all copies at once.
void Ocean::RegisterWakeGenerator(WakeGenerator* generator) { wakeGenerators_.push_back(generator); }

void Ocean::UnregisterWakeGenerator(WakeGenerator* generator) { RemoveAll(wakeGenerators_, generator); }

void Ocean::RegisterRotorWash(RotorWash* rotorWash) { rotorWashes_.push_back(rotorWash); }

void Ocean::UnregisterRotorWash(RotorWash* rotorWash) { RemoveAll(rotorWashes_, rotorWash); }

void Ocean::RegisterTidalStreamWake(TidalStreamWake* wake) { tidalStreamWakes_.push_back(wake); }

void Ocean::UnregisterTidalStreamWake(TidalStreamWake* wake) { RemoveAll(tidalStreamWakes_, wake); }

void Ocean::OnSwellsChanged()
{
    // The cast gives null both for a missing model and for one of another type, and the change is
    // then ignored.
    if (FFTWaterModel* model = dynamic_cast<FFTWaterModel*>(GetWaterModel())) model->OnSwellsChanged();
}

void Ocean::OnEnvironmentDeleted()
{
    // Every part was built with the environment's graphics helper, settings
    // and cameras, which go with it: the parts go now, while those still
    // stand, and the ocean answers no more queries and draws nothing. Under
    // the lock, which every query takes before it reads them. The message is
    // written here, once, rather than by each refused query: a query on
    // another thread would read the settings while the environment clears
    // them.
    MutexLock lock(mutex_);
    // Sources are detached while the parts still exist, and environment_ is cleared only
    // afterwards. The null pointer then keeps the destructor from unregistering with a deleted
    // environment and RemoveDecal from deleting a decal twice. The mutex stays, as it is held here
    // and later queries still lock it.
    DetachWakeSources();
    DeleteParts();
    environment_ = nullptr;
    lastCamera_ = nullptr;
    LogMessage("The ocean's environment was deleted before the ocean: the ocean draws nothing more, and its height, "
               "intersection and reflection queries answer false.");
}

// Does nothing for an ocean created without height reads or whose water model is not the FFT one.
void Ocean::CopyHeightMap(void* context, Camera* camera, std::uint64_t texture, const Matrix4& worldToTexture)
{
    if (!grid_ || !heightReads_) return;
    FFTWaterModel* model = dynamic_cast<FFTWaterModel*>(grid_->GetWaterModel());
    if (!model) return;
    MutexLock lock(mutex_);
    model->CopyHeightMap(texture, worldToTexture, context, camera);
}

} // namespace Marova
