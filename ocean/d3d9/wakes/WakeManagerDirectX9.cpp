/*
 * Turns the disturbances a camera can see into effect parameters, and draws their spray.
 * Initialize settles the array limits and looks up the parameter handles of the grid and patch
 * effects. PrepShaders and PrepPatchShaders then share Prepare, which fills three arrays through
 * those handles and writes the counts last, so limits and handle tables have to stay in step.
 * Sprays take a path of their own: DrawSprays keeps a record for each pair of context and camera,
 * whose systems draw with the particle effect owned here.
 */
#include "WakeManagerDirectX9.h"

#include "d3d9/base/ResourcesDirectX9.h"
#include "d3d9/base/EffectParametersDirectX9.h"
#include "d3d9/particles/ParticleSystemDirectX9.h"

#include <Marova/Camera.h>
#include <Marova/Configuration.h>
#include <Marova/Environment.h>
#include <Marova/WakeGenerator.h>

#include "wakes/CircularWave.h"
#include "wakes/KelvinWake.h"
#include "base/LogMessage.h"
#include "particles/ParticleSystemFactory.h"
#include "particles/ParticleSystemManager.h"
#include "grid/ProjectedGrid.h"
#include "wakes/PropWashSegment.h"
#include "base/ShaderFileNames.h"
#include "wakes/WakeSprayContextData.h"
#include "shared/Pi.h"

#include <cmath>

namespace Marova {

namespace {

// The order of the names is the order of the handles within an element. Prepare writes them by
// plain index, h[0], h[1] and so on, so a name added or moved here needs the same change there,
// together with the strides 5, 6 and 7.
const char* const kCircularMembers[] = {"amplitude", "radius", "k", "halfWavelength", "position"};
const char* const kKelvinMembers[] = {"amplitude", "position", "shipPosition", "foamAmount", "hullWakeWidth",
                                      "hullWakeLengthReciprocal"};
const char* const kWashMembers[] = {"washWidth", "deltaPos", "propPosition", "distFromSource", "washLength",
                                    "alphaStart", "alphaEnd"};
// These follow the order of the Scalar enum, since LookUp stores the handle of kScalars[i] in
// scalars[i]: numPropWashes is entry 3, as kNumPropWashes is 3.
const char* const kScalars[] = {"doWakes", "washLength", "displacementTexture", "numPropWashes", "numKelvinWakes",
                                "numCircularWaves"};
const char* const kWaveFailure = "Failed to set one or more wave parameters in the DX9 wake manager.";

// The elements of an array parameter and their members; false (with the
// message) when an element is missing.
template <std::size_t N>
bool LookUpElements(ID3DXEffect* effect, D3DXHANDLE array, int limit, const char* const (&members)[N],
                    std::vector<D3DXHANDLE>& handles)
{
    // The table is flat: member m of element i sits at i * N + m, so with 5 members element 2
    // starts at 10. The effect's array must have at least limit elements, or the lookup fails; a
    // member's handle is stored unchecked.
    handles.assign(static_cast<std::size_t>(limit) * N, nullptr);
    for (int i = 0; i < limit; ++i) {
        D3DXHANDLE element = effect->GetParameterElement(array, static_cast<UINT>(i));
        if (!element) {
            LogMessage("Missing wake array element in DX9 wake shader.");
            return false;
        }
        for (std::size_t m = 0; m < N; ++m) handles[i * N + m] = LookUpDX9(effect, members[m], element);
    }
    return true;
}

ID3DXEffect* EffectOf(std::uint64_t handle) { return reinterpret_cast<ID3DXEffect*>(handle); }

// Every system but the two flat ones counts as round, so a further flat one would have to be added
// here.
bool IsRound(const Environment* environment)
{
    const CoordinateSystem system = environment->GetCoordinateSystem();
    return system != FLAT_ZUP && system != FLAT_YUP;
}

} // namespace

WakeManagerDirectX9::WakeManagerDirectX9(Environment* environment, double unitScale)
    : WakeManager(environment, unitScale), sprayRecords_(new SprayRecords())
{
}

WakeManagerDirectX9::~WakeManagerDirectX9()
{
    delete sprayRecords_;  // the systems draw with the particle effect: they go first
    sprayRecords_ = nullptr;
    // These two are held as integers, so they are turned back into interface pointers for the
    // release. The locals are copies, which is why the stored handles still have to be cleared
    // afterwards.
    auto* rotor = reinterpret_cast<IDirect3DTexture9*>(rotorWashTexture_);
    auto* tidal = reinterpret_cast<IDirect3DTexture9*>(tidalStreamTexture_);
    ReleaseDX9(rotor);
    ReleaseDX9(tidal);
    SetDecalTextures(0, 0);
    ReleaseDX9(sprayTexture_);
    ReleaseDX9(interferenceTexture_);
    ReleaseDX9(particleEffect_);
}

bool WakeManagerDirectX9::LookUp(ID3DXEffect* effect, Handles& handles)
{
    D3DXHANDLE circular = LookUpDX9(effect, "circularWaves");
    if (!circular) {
        LogMessage("Circular waves array not found in DX9 wake shader.");
        return false;
    }
    if (!LookUpElements(effect, circular, maximumCircularWaves_, kCircularMembers, handles.circular)) return false;
    D3DXHANDLE kelvin = LookUpDX9(effect, "wakes");
    if (!kelvin) {
        LogMessage("Kelvin wakes array not found in DX9 wake shader.");
        return false;
    }
    if (!LookUpElements(effect, kelvin, maximumKelvinWakes_, kKelvinMembers, handles.kelvin)) return false;
    // An effect without this array is accepted. The handles then stay empty, and Prepare takes
    // that as a limit of 0 washes.
    D3DXHANDLE washes = LookUpDX9(effect, "washes");
    if (washes && maximumPropWashes_ > 0
        && !LookUpElements(effect, washes, maximumPropWashes_, kWashMembers, handles.washes))
        return false;
    for (int i = 0; i < kScalarCount; ++i) handles.scalars[i] = LookUpDX9(effect, kScalars[i]);
    // This is the one scalar an effect must have; the handles of the others are kept as they were
    // found.
    if (!handles.scalars[kDoWakes]) {
        LogMessage("doWakes parameter not found in vertex shader.");
        return false;
    }
    return true;
}

bool WakeManagerDirectX9::Initialize(ProjectedGrid* grid, const Matrix3& basis)
{
    grid_ = grid;
    basis_ = basis;
    int kelvin = 25, circular = 25, washes = 25;
    Configuration::GetInt("max-wake-waves-dx9", &kelvin);
    Configuration::GetInt("max-circular-waves-dx9", &circular);
    Configuration::GetInt("max-prop-wash-dx9", &washes);
    // The limits must be set before the LookUp calls, which size the handle tables by them. A
    // setting above the length of the effect's array makes LookUpElements fail, and Initialize
    // with it.
    SetMaximumCounts(circular, kelvin, washes, 0);
    ID3DXEffect* gridEffect = grid ? EffectOf(grid->GetShader(nullptr, nullptr)) : nullptr;
    if (!gridEffect || !LookUp(gridEffect, gridHandles_)) return false;
    // A grid without a patch effect is accepted: the patch handles stay empty, and
    // PrepPatchShaders returns false as long as the grid gives no effect.
    if (ID3DXEffect* patchEffect = EffectOf(grid->GetPatchShader(nullptr, nullptr)))
        if (!LookUp(patchEffect, patchHandles_)) return false;
    if (!environment_ || !environment_->GetResourceLoader() || !GetDeviceDX9(environment_)) return false;
    bool traditional = false;
    Configuration::GetBool("particles-traditional-blend", &traditional);
    IDirect3DTexture9* rotor = nullptr;
    IDirect3DTexture9* tidal = nullptr;
    const bool loaded =
        LoadTextureDX9(environment_, traditional ? "spray-blend.tga" : "spray.tga", "Failed to load the DX9 spray texture.",
                       "Failed to create the DX9 spray texture.", &sprayTexture_)
        && LoadTextureDX9(environment_, "rotor.tga", "Failed to load the DX9 rotor wash texture.",
                          "Failed to create the DX9 rotor wash texture.", &rotor)
        && LoadTextureDX9(environment_, "tidal-stream.tga", "Failed to load the DX9 tidal stream texture.",
                          "Failed to create the DX9 tidal stream texture.", &tidal)
        && LoadTextureDX9(environment_, "wake-interference-normal-height.tga", "Failed to load the DX9 wake texture.",
                          "Failed to create the DX9 wake texture.", &interferenceTexture_);
    // The decal handles are stored before the result is tested, so that the destructor can release
    // what did load. If the tidal stream fails after the rotor wash has loaded, the rotor texture
    // is held only by a local until this line.
    SetDecalTextures(reinterpret_cast<std::uint64_t>(rotor), reinterpret_cast<std::uint64_t>(tidal));
    if (!loaded) return false;
    // Without a particle effect the wake sprays are simply not drawn.
    particleEffect_ = CreateEffectDX9(environment_, GetParticleShaderFileName(environment_, false), false, 0,
                                      "Failed to compile DX9 particle shader:");
    return true;
}

Vector3 WakeManagerDirectX9::Place(const Vector3& position, const Vector3& cameraPosition) const
{
    // Planet-sized coordinates are too coarse for shader floats, which lie 0.5 apart near 6378137;
    // an offset from the camera is small and keeps its digits.
    return IsRound(environment_) ? position - cameraPosition : position.MultiplyMatrix(basis_);
}

// Handles are valid only for the effect they were looked up in, so the grid's effect goes with
// gridHandles_ and the patch effect with patchHandles_.
bool WakeManagerDirectX9::PrepShaders(Stream*, Camera* camera)
{
    ID3DXEffect* effect = grid_ ? EffectOf(grid_->GetShader(nullptr, nullptr)) : nullptr;
    return environment_ && effect && Prepare(effect, gridHandles_, camera);
}

bool WakeManagerDirectX9::PrepPatchShaders(Stream*, Camera* camera)
{
    ID3DXEffect* effect = grid_ ? EffectOf(grid_->GetPatchShader(nullptr, nullptr)) : nullptr;
    return environment_ && effect && Prepare(effect, patchHandles_, camera);
}

// Each kind has its own walk over the visible list and its own batch. Accepted disturbances are
// packed from element 0 up, and elements past the count are not rewritten, so only the counts tell
// which ones hold for this camera. A batch that fails does not stop the later ones; the result is
// false at the end.
bool WakeManagerDirectX9::Prepare(ID3DXEffect* effect, const Handles& handles, Camera* camera)
{
    if (!camera) return false;
    const WaterDisturbanceList* visible = GetVisibleLists(camera);
    const Vector3& eye = camera->GetPosition();
    const bool round = IsRound(environment_);
    bool ok = true;

    int circularCount = 0;
    {
        // The braces end this batch before the next one opens on the same effect.
        ParameterBatchDX9 batch(effect);
        for (const WaterDisturbance* disturbance : visible->GetItems()) {
            if (circularCount >= maximumCircularWaves_) break;
            if (disturbance->kind != CIRCULAR_WAVE) continue;
            const auto* wave = static_cast<const CircularWave*>(disturbance);
            // The sphere reaches a quarter wavelength past the ring: radius 30 and wavelength 8
            // give 32. A culled wave takes no slot, so the limit counts only waves that are
            // written.
            if (camera->CullSphere(wave->position, 0.25 * wave->wavelength + wave->radius)) continue;
            const D3DXHANDLE* h = &handles.circular[static_cast<std::size_t>(circularCount) * 5];
            batch.Float(h[0], wave->amplitude);
            batch.Float(h[1], wave->radius);
            // A wavelength of 8 gives k of about 0.785 and, below, a half wavelength of 4.
            batch.Float(h[2], kTwoPi / wave->wavelength);
            batch.Float(h[3], 0.5 * wave->wavelength);
            batch.Vector(h[4], Place(wave->position, eye));
            ++circularCount;
        }
        // Finish stands first so that it runs even when ok is already false; the other way round,
        // && would skip it.
        ok = batch.Finish(kWaveFailure) && ok;
    }
    int kelvinCount = 0;
    {
        ParameterBatchDX9 batch(effect);
        for (const WaterDisturbance* disturbance : visible->GetItems()) {
            if (kelvinCount >= maximumKelvinWakes_) break;
            if (disturbance->kind != KELVIN_WAKE) continue;
            const auto* wake = static_cast<const KelvinWake*>(disturbance);
            // A static wake, or one whose source is gone, ends at its stored ship position; any
            // other follows the ship to where it is now.
            const Vector3 ship = wake->isStatic || !wake->source ? wake->shipPosition : wake->source->GetPosition();
            const Vector3 middle = (wake->position + ship) * 0.5;
            // Half the length times the square root of 2 is the circle around a square with the
            // wake as its middle line. A wake 100 long gets a radius of about 70.7 instead of 50,
            // which leaves room for its width.
            if (camera->CullSphere(middle, 0.5 * (ship - wake->position).Length() * 1.414213562373095)) continue;
            const D3DXHANDLE* h = &handles.kelvin[static_cast<std::size_t>(kelvinCount) * 6];
            batch.Float(h[0], wake->amplitude);
            batch.Vector(h[1], Place(wake->position, eye));
            batch.Vector(h[2], Place(ship, eye));
            batch.Float(h[3], wake->foamScale * wake->GetFoamFactor());
            batch.Float(h[4], wake->hullWakeWidth);
            // A hull wake length of 50 gives 0.02; zero or less gives 0 instead of a division by
            // zero.
            batch.Float(h[5], wake->hullWakeLength > 0.0f ? 1.0 / wake->hullWakeLength : 0.0);
            ++kelvinCount;
        }
        ok = batch.Finish(kWaveFailure) && ok;
    }
    int washCount = 0;
    // With no handles the loop has to stop before it indexes the empty table. Washes get no sphere
    // test here, unlike the other two kinds.
    const int washLimit = handles.washes.empty() ? 0 : maximumPropWashes_;
    {
        ParameterBatchDX9 batch(effect);
        for (const WaterDisturbance* disturbance : visible->GetItems()) {
            if (washCount >= washLimit) break;
            if (disturbance->kind != PROP_WASH_SEGMENT) continue;
            const auto* wash = static_cast<const PropWashSegment*>(disturbance);
            const D3DXHANDLE* h = &handles.washes[static_cast<std::size_t>(washCount) * 7];
            const double travelled = wash->source ? wash->source->GetTotalDistance() : 0.0;
            batch.Float(h[0], wash->width);
            // This is a difference between points, so the camera position is not subtracted as
            // Place would do; flat worlds only turn it into their basis.
            batch.Vector(h[1], round ? wash->deltaVector : wash->deltaVector.MultiplyMatrix(basis_));
            batch.Vector(h[2], Place(wash->position, eye));
            batch.Float(h[3], wash->GetDistanceTravelled());
            batch.Float(h[4], std::fmod(static_cast<float>(travelled), static_cast<float>(washLength_)));
            // Only the remainder goes to the effect, so the value stays below the wash length
            // however far the ship has gone: with a length of 1000, 12345 becomes 345. A wash
            // without a source counts as 0.
            batch.Float(h[5], wash->alphaStart);
            batch.Float(h[6], wash->alphaEnd);
            ++washCount;
        }
        ok = batch.Finish(kWaveFailure) && ok;
    }

    // The counts are known only after the three walks, so they go in last. They are written even
    // when an earlier batch failed, and doWakes is false when nothing was accepted.
    ParameterBatchDX9 batch(effect);
    batch.Int(handles.scalars[kNumCircularWaves], circularCount);
    batch.Int(handles.scalars[kNumKelvinWakes], kelvinCount);
    batch.Int(handles.scalars[kNumPropWashes], washCount);
    batch.Bool(handles.scalars[kDoWakes], circularCount + kelvinCount + washCount > 0);
    double washLength = 1000.0;
    Configuration::GetDouble("wake-wash-length", &washLength);
    batch.Float(handles.scalars[kWashLength], washLength);
    batch.Texture(handles.scalars[kDisplacementTexture], interferenceTexture_);
    return batch.Finish(kWaveFailure) && ok;
}

std::uint64_t WakeManagerDirectX9::GetParticleShader(Stream*, Camera*)
{
    // The handle is 0 when the particle effect could not be created.
    return reinterpret_cast<std::uint64_t>(particleEffect_);
}

WakeSprayContextData* WakeManagerDirectX9::FindSprayRecord(Stream* context, Camera* camera) const
{
    return sprayRecords_->Find(std::make_pair(context, camera));
}

namespace {

// Direct3D 9 systems drawing with the wake manager's particle effect.
class SpraySystemFactoryDX9 : public ParticleSystemFactory {
public:
    // The factory adds no reference to the effect. It lives only while a record is being created,
    // and the manager holds the effect for longer than that.
    explicit SpraySystemFactoryDX9(ID3DXEffect* effect) : effect_(effect) {}
    ParticleSystem* Create(Environment* environment) override
    {
        auto* system = new ParticleSystemDirectX9(environment);
        if (system) system->SetEffect(effect_);
        return system;
    }

private:
    ID3DXEffect* effect_;
};

} // namespace

void WakeManagerDirectX9::DrawSprays(double time, const SeaFrame& frame, Stream* context, Camera* camera)
{
    // The spray limit, texture and transparency are read when the pair's record is created, not on
    // each draw.
    WakeSprayContextData* record = sprayRecords_->FindOrCreate(std::make_pair(context, camera), [&] {
        SpraySystemFactoryDX9 systems(particleEffect_);
        ParticleSystemManagerFactoryForType<ParticleSystemManager> managers;
        const float transparency = static_cast<float>(GetSpraySettings(WAKE_SPRAY).transparency);
        return WakeSprayContextData::Create(systems, managers, environment_, maximumSprays_, grid_, sprayParticles_,
                                            reinterpret_cast<std::uint64_t>(sprayTexture_), transparency);
    });
    if (!record) return;
    // Emission comes before the draw, so that new spray can show in the same frame.
    EmitSprays(record->GetSystems(), time, record->NextIndex(), camera, context);
    record->GetManager()->Draw(time, frame, context, camera);
}

void WakeManagerDirectX9::D3D9DeviceLost()
{
    // A Direct3D 9Ex device does not go through the lost and reset cycle, so its effect needs no
    // call. On a plain device the effect must let go of its video memory and state blocks before
    // the reset, which would fail while they exist.
    if (IsDirectX9Ex(environment_) || !particleEffect_) return;
    if (FAILED(particleEffect_->OnLostDevice())) LogMessage("Failed to handle lost device in particle shader.");
}

void WakeManagerDirectX9::D3D9DeviceReset()
{
    // The counterpart to D3D9DeviceLost, for after the device has been reset; the two skip under
    // the same conditions, so the effect's calls stay paired.
    if (IsDirectX9Ex(environment_) || !particleEffect_) return;
    if (FAILED(particleEffect_->OnResetDevice())) LogMessage("Failed to handle reset device in particle shader.");
}

// Nothing is loaded again here, and the handles found by Initialize stay in use.
bool WakeManagerDirectX9::ReloadShaders(const UserShaderList&) { return true; }

} // namespace Marova
