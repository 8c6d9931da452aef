#pragma once
// Owner of the ocean's wake disturbances. The wake sources (ship generators,
// rotor washes, impacts, tidal-stream wakes) add and refresh disturbances
// here; each simulation step ages them and deletes the dead ones, then keeps
// per camera a culled, decimated copy that the renderers upload. Spray
// requests are queued and turned into particle-system starts by the
// renderers, and the circular waves add their height to CPU height queries.
// The renderers derive from this class; with NO_RENDERER the base is used.
#include <Marova/MarovaAllocator.h>
#include <Marova/Matrix3.h>
#include <Marova/MemObject.h>
#include <Marova/UserShaderList.h>
#include <Marova/Vector3.h>

#include "base/ContextDataMap.h"
#include "WakeSpray.h"
#include "WaterDisturbance.h"
#include "WaterDisturbanceList.h"

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

namespace Marova {

class Camera;
struct SeaFrame;
class Environment;
class GridWakeBounds;
class KelvinWake;
class LeewardDampener;
class ParticleSystem;
class ParticleSystemManager;
class ProjectedGrid;
class Stream;
class TidalStreamWake;
class WakeGenerator;

class WakeManager : public MemObject {
public:
    using DisturbanceList = std::vector<WaterDisturbance*, MarovaAllocator<WaterDisturbance*>>;
    using SprayQueue = std::vector<WakeSpray, MarovaAllocator<WakeSpray>>;
    using VisibleListMap = ContextDataMap<Camera*, WaterDisturbanceList>;

    // Reads the manager's settings; lengths are divided by the unit scale
    // (metres per world unit).
    WakeManager(Environment* environment, double unitScale);

    WakeManager(const WakeManager&) = delete;
    WakeManager& operator=(const WakeManager&) = delete;

    // Renderer operations, in the order the renderers override them.

    // Drops the visible lists, tells the owners of static disturbances that
    // those are gone, deletes every disturbance.
    virtual ~WakeManager();
    virtual void SetupContext(Stream* context, Camera* camera);
    // Stores the grid and the basis; true.
    virtual bool Initialize(ProjectedGrid* grid, const Matrix3& basis);
    virtual bool PrepShaders(Stream* context, Camera* camera);
    virtual bool PrepPatchShaders(Stream* context, Camera* camera);
    virtual std::uint64_t GetParticleShader(Stream* context, Camera* camera);
    virtual void DrawSprays(double time, const SeaFrame& frame, Stream* context, Camera* camera);
    // Empties the spray queue (the renderers do so after drawing the sprays).
    virtual void ClearSprays();
    virtual void D3D9DeviceLost();
    virtual void D3D9DeviceReset();
    // Height of the circular waves at a point, with their normal in world
    // axes; 0 and the normal untouched without a grid.
    virtual float GetHeight(const Vector3& point, ProjectedGrid* grid, Vector3& normal, Camera* camera);
    virtual bool ReloadShaders(const UserShaderList& userShaders);
    virtual ParticleSystemManager* GetParticleManager(Camera* camera);

    // --- Adding disturbances (by the wake sources) ---------------------------

    // A ring whose time lies ahead of the sea's clock (the time of the last
    // Update; every ring before the first) waits for it. False, and the ring
    // refused, when its time lies further ahead than
    // "wake-circular-wave-max-time-ahead" (Update drops the rings that come to
    // lie so, timed before the first Update or before the clock went back),
    // or when "wake-max-waiting-circular-waves" rings wait already; the first
    // refusal of each kind is reported.
    bool AddCircularWave(double speed, const Vector3& position, double time, const Vector3& velocity,
                         double initialRadius, double decay, WakeGenerator* source);
    void AddKelvinWake(double speed, const Vector3& position, double time, double decay, WakeGenerator* source);
    // The generator's bow wave, refreshed by UpdateStaticKelvinWake.
    void AddStaticKelvinWake(WakeGenerator* generator);
    // The wake of a fixed object in a current, refreshed by
    // UpdateTidalStreamKelvinWake.
    void AddTidalStreamKelvinWake(TidalStreamWake* wake);
    // Only with "leeward-dampening" on.
    void AddLeewardDampener(WakeGenerator* generator);
    void AddPropWash(int index, const Vector3& position, const Vector3& deltaVector, double shipLength,
                     double sourceWidth, double time, double fadeTime, WakeGenerator* source);
    // Queues a spray moving along velocity. A size, transparency or position
    // variation of -1 takes the kind's default.
    void AddSpray(int kind, double speed, const Vector3& position, const Vector3& velocity, double time,
                  double size, float transparency, double positionVariation);
    // Queues a spray thrown along the camera's up vector; a size of -1 takes
    // the kind's default.
    void AddSprayAt(int kind, double speed, const Vector3& position, double time, double size, double sizeFactor);

    // --- Refreshing owned disturbances (nothing when the owner has none) ----

    void UpdateStaticKelvinWake(WakeGenerator* generator, const Vector3& bowPoint, const Vector3& direction,
                                double amplitude, double setback, double speed);
    void UpdateTidalStreamKelvinWake(TidalStreamWake* wake, const Vector3& point, const Vector3& direction,
                                     double amplitude, double offset);
    void UpdateLeewardDampener(WakeGenerator* generator, const Vector3& bowPoint, const Vector3& sternPoint,
                               double speed);
    void UpdatePropWashSegment(int index, const Vector3& position, const Vector3& deltaVector, double time,
                               WakeGenerator* source);

    // --- Removing (by the owners' destructors) ------------------------------

    // Deletes every disturbance of the generator.
    void RemoveWakeGenerator(WakeGenerator* generator);
    void RemoveLeewardDampener(WakeGenerator* generator);
    void RemoveTidalStreamWake(TidalStreamWake* wake);

    // --- Per frame ------------------------------------------------------------

    // Ages every disturbance, deletes the dead ones and rebuilds the camera's
    // visible list, decimating prop wash until it fits the renderer's limit.
    void Update(double time, const SeaFrame& frame, Camera* camera);
    // The camera's visible list, made empty on first use.
    WaterDisturbanceList* GetVisibleLists(Camera* camera);
    // Rebuilds the camera's visible list; the number of prop-wash segments kept.
    int BuildVisibleLists(Camera* camera, int decimation);
    // The sea each disturbance of the camera's visible list stirs in the
    // grid programs, added to bounds.
    void AddGridBounds(Camera* camera, GridWakeBounds& bounds);
    // Starts one of the "wake-max-sprays" particle systems for each queued
    // spray the camera sees, beginning at the first expired system; nextIndex
    // ends at the next free one (the maximum when none is). The context is
    // the renderer's per-view record, handed to the systems.
    void EmitSprays(ParticleSystem* const* systems, double time, int& nextIndex, Camera* camera, void* context);

    // --- Accessors --------------------------------------------------------------

    const DisturbanceList& GetDisturbances() const { return disturbances_; }
    const SprayQueue& GetQueuedSprays() const { return sprays_; }
    const WakeSpraySettings& GetSpraySettings(int kind) const { return spraySettings_[kind]; }
    Environment* GetEnvironment() const { return environment_; }
    ProjectedGrid* GetGrid() const { return grid_; }
    const Matrix3& GetBasis() const { return basis_; }
    double GetUnitScale() const { return unitScale_; }
    double GetWaveGenerationDistance() const { return waveGenerationDistance_; }
    double GetSprayGenerationPeriod() const { return sprayGenerationPeriod_; }
    double GetWashLength() const { return washLength_; }
    int GetMaximumSprays() const { return maximumSprays_; }
    int GetMaximumWaitingCircularWaves() const { return maximumWaitingCircularWaves_; }
    double GetMaximumTimeAhead() const { return maximumTimeAhead_; }
    int GetSprayParticles() const { return sprayParticles_; }
    bool IsLeewardDampeningEnabled() const { return leewardDampening_; }
    float GetTidalStreamFoam() const { return tidalStreamFoam_; }
    int GetMaximumCircularWaves() const { return maximumCircularWaves_; }
    int GetMaximumKelvinWakes() const { return maximumKelvinWakes_; }
    int GetMaximumPropWashes() const { return maximumPropWashes_; }
    int GetMaximumLeewardDampeners() const { return maximumLeewardDampeners_; }
    // The renderers' shader array sizes.
    void SetMaximumCounts(int circularWaves, int kelvinWakes, int propWashes, int leewardDampeners)
    {
        maximumCircularWaves_ = circularWaves;
        maximumKelvinWakes_ = kelvinWakes;
        maximumPropWashes_ = propWashes;
        maximumLeewardDampeners_ = leewardDampeners;
    }
    // Texture handles for the rotor-wash and tidal-stream decals.
    std::uint64_t GetRotorWashTexture() const { return rotorWashTexture_; }
    std::uint64_t GetTidalStreamTexture() const { return tidalStreamTexture_; }
    void SetDecalTextures(std::uint64_t rotorWash, std::uint64_t tidalStream)
    {
        rotorWashTexture_ = rotorWash;
        tidalStreamTexture_ = tidalStream;
    }

protected:
    using GeneratorKelvinMap = std::map<WakeGenerator*, KelvinWake*, std::less<WakeGenerator*>,
                                        MarovaAllocator<std::pair<WakeGenerator* const, KelvinWake*>>>;
    using TidalKelvinMap = std::map<TidalStreamWake*, KelvinWake*, std::less<TidalStreamWake*>,
                                    MarovaAllocator<std::pair<TidalStreamWake* const, KelvinWake*>>>;
    using LeewardMap = std::map<WakeGenerator*, LeewardDampener*, std::less<WakeGenerator*>,
                                MarovaAllocator<std::pair<WakeGenerator* const, LeewardDampener*>>>;

    // Appends to the disturbance list; deletes it when the list cannot grow.
    void Append(WaterDisturbance* disturbance);
    // Deletes the disturbances the predicate picks.
    template <typename Predicate>
    void DeleteDisturbances(Predicate pick);
    // Whether a ring made at the time may join the list, reporting the first
    // refusal of each kind.
    bool AcceptsRingAt(double time);
    // Whether a ring's time lies further ahead of the clock than allowed;
    // reports the first.
    bool IsTooFarAhead(double time);
    bool IsWaiting(const WaterDisturbance* disturbance) const;

    double waveGenerationDistance_ = 0.5;
    double sprayGenerationPeriod_ = 1.0;
    DisturbanceList disturbances_;       // owned
    SprayQueue sprays_;
    GeneratorKelvinMap staticKelvinWakes_;
    TidalKelvinMap tidalKelvinWakes_;
    LeewardMap leewardDampeners_;
    Environment* environment_;           // not owned
    int maximumSprays_ = 10;
    int sprayParticles_ = 10;
    double clock_ = 0.0;                 // the time of the last Update
    bool clockSet_ = false;
    double maximumTimeAhead_ = 60.0;     // seconds
    int maximumWaitingCircularWaves_ = 100;
    bool reportedRingTooFarAhead_ = false;
    bool reportedTooManyWaitingRings_ = false;
    WakeSpraySettings spraySettings_[kWakeSprayKindCount];
    bool cullSprays_ = true;
    double unitScale_;
    double washLength_;
    double maximumKelvinWakeDistance_;
    double maximumCircularWaveDistance_;
    double maximumLeewardDampenerDistance_;
    Matrix3 basis_;
    int maximumCircularWaves_ = 0;
    int maximumKelvinWakes_ = 0;
    int maximumPropWashes_ = 0;
    int maximumLeewardDampeners_ = 0;
    bool leewardDampening_ = false;
    ProjectedGrid* grid_ = nullptr;      // not owned
    std::uint64_t rotorWashTexture_ = 0;
    std::uint64_t tidalStreamTexture_ = 0;
    double gravity_ = 9.81;
    float tidalStreamFoam_ = 0.1f;
    VisibleListMap visibleLists_;
};

} // namespace Marova
