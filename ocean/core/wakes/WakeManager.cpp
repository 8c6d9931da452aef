/*
 * Owns the pool of live water disturbances and carries it from creation to drawing. Wake sources
 * add, refresh and remove entries in disturbances_, and side maps find the one static wake or
 * dampener that belongs to an owner. Update stores the sea's clock, ages the pool and deletes what
 * has died, then BuildVisibleLists sorts the pool and copies what the camera needs into that
 * camera's own list. Sprays take a separate path: they are queued as requests, and EmitSprays
 * turns them into particle-system starts. GetHeight reads the circular waves straight from the
 * pool, not from the visible lists.
 */
#include "WakeManager.h"

#include <Marova/Camera.h>
#include <Marova/Configuration.h>
#include <Marova/Environment.h>
#include <Marova/TidalStreamWake.h>
#include <Marova/WakeGenerator.h>

#include "CircularWave.h"
#include "KelvinWake.h"
#include "LeewardDampener.h"
#include "particles/ParticleSystem.h"
#include "PropWashSegment.h"
#include "grid/ProjectedGrid.h"
#include "shared/Pi.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include "base/ConfiguredSizes.h"
#include "base/LogMessage.h"
#include "base/ScalarHelpers.h"

namespace Marova {

namespace {

// Half-angle of the ring's crest spread and the angle of its wavelength.
constexpr double kCircularSpreadAngle = 0.339815604975;
// Twice kCircularSpreadAngle, so the two must change together. The tangent of the first (about
// 0.354) gives a ring's expansion speed, and the squared cosine of this one (about 0.605) scales
// its wavelength.
constexpr double kCircularWavelengthAngle = 0.67963120995;
// Ship speed over the speed of the Kelvin wake's transverse crests.
constexpr double kKelvinSpeedRatio = 2.8286;

// The keys are matched to the fields by position alone, so both key tables below must keep exactly
// this order. The fields' earlier values go in as defaults, and the two divisions at the end
// convert a default just as they do a configured value.
void ReadSpraySettings(WakeSpraySettings& settings, const char* const keys[9], double unitScale)
{
    Configuration::GetDouble(keys[0], &settings.velocityVariation);
    Configuration::GetDouble(keys[1], &settings.positionVariation);
    Configuration::GetDouble(keys[2], &settings.particleSize);
    Configuration::GetDouble(keys[3], &settings.sizeVariation);
    Configuration::GetDouble(keys[4], &settings.directionVariation);
    Configuration::GetDouble(keys[5], &settings.transparency);
    Configuration::GetDouble(keys[6], &settings.elevation);
    Configuration::GetDouble(keys[7], &settings.maximumLifetime);
    Configuration::GetDouble(keys[8], &settings.velocityScale);
    settings.positionVariation /= unitScale;
    settings.particleSize /= unitScale;
}

const char* const kWakeSprayKeys[9] = {
    "wake-spray-velocity-variation", "wake-spray-position-variation", "wake-spray-particle-size",
    "wake-spray-size-variation",     "wake-spray-direction-variation", "wake-spray-transparency",
    "wake-spray-elevation",          "wake-spray-max-lifetime",        "wake-spray-velocity-scale"};
const char* const kBowSprayKeys[9] = {
    "bow-spray-velocity-variation", "bow-spray-position-variation", "bow-spray-particle-size",
    "bow-spray-size-variation",     "bow-spray-direction-variation", "bow-spray-transparency",
    "bow-spray-elevation",          "bow-spray-max-lifetime",        "bow-spray-velocity-scale"};

// A copy of the same kind for a visible list; null when memory runs out.
WaterDisturbance* CopyDisturbance(const WaterDisturbance& disturbance)
{
    // The kind tag picks the concrete class, because copying through the base type would lose the
    // derived fields. The casts are unchecked, so a disturbance's kind must match its real class,
    // and a new kind needs a case here or it yields null.
    switch (disturbance.kind) {
    case KELVIN_WAKE: return new KelvinWake(static_cast<const KelvinWake&>(disturbance));
    case CIRCULAR_WAVE: return new CircularWave(static_cast<const CircularWave&>(disturbance));
    case PROP_WASH_SEGMENT: return new PropWashSegment(static_cast<const PropWashSegment&>(disturbance));
    case LEEWARD_DAMPENER: return new LeewardDampener(static_cast<const LeewardDampener&>(disturbance));
    }
    return nullptr;
}

bool IsPropWash(const WaterDisturbance* disturbance)
{
    return disturbance->kind == PROP_WASH_SEGMENT;
}

// Call it only after IsPropWash has said yes: the cast is unchecked, and other kinds have no index
// to read.
int PropWashIndex(const WaterDisturbance* disturbance)
{
    return static_cast<const PropWashSegment*>(disturbance)->index;
}

} // namespace

// Each setting is read over a value it already holds, so a key that is not configured leaves the
// default in place. Divisions by the unit scale have to follow the read, so that defaults and
// configured lengths are both converted from metres.
WakeManager::WakeManager(Environment* environment, double unitScale)
    : environment_(environment), unitScale_(unitScale)
{
    const double u = unitScale;
    Configuration::GetDouble("wake-wave-generation-distance", &waveGenerationDistance_);
    Configuration::GetDouble("wake-spray-generation-period", &sprayGenerationPeriod_);
    Configuration::GetInt("wake-max-sprays", &maximumSprays_);
    Configuration::GetInt("wake-spray-particles", &sprayParticles_);
    maximumSprays_ = CheckConfiguredSize("wake-max-sprays", maximumSprays_, 0, kLargestWakeSprayCount, 10);
    sprayParticles_ = CheckConfiguredSize("wake-spray-particles", sprayParticles_, 0, kLargestWakeSprayCount, 10);
    Configuration::GetInt("wake-max-waiting-circular-waves", &maximumWaitingCircularWaves_);
    maximumWaitingCircularWaves_ = CheckConfiguredSize("wake-max-waiting-circular-waves", maximumWaitingCircularWaves_,
                                                       0, kLargestWaitingRingCount, 100);
    // A host that gives a strike's time on the sea's own clock is a frame or
    // so ahead of it; a minute ahead is a clock of another origin or unit.
    Configuration::GetDouble("wake-circular-wave-max-time-ahead", &maximumTimeAhead_);
    // Written as a negated comparison so that a value that is not a number is replaced too, not
    // just a negative one.
    if (!(maximumTimeAhead_ >= 0.0)) {
        char message[160];
        std::snprintf(message, sizeof message,
                      "wake-circular-wave-max-time-ahead must be 0 seconds or more (got %g); using 60.",
                      maximumTimeAhead_);
        LogMessage(message);
        maximumTimeAhead_ = 60.0;
    }
    ReadSpraySettings(spraySettings_[WAKE_SPRAY], kWakeSprayKeys, u);
    // Set before the read, so that a configured bow-spray-max-lifetime still replaces it.
    spraySettings_[BOW_SPRAY].maximumLifetime = 0.4;
    ReadSpraySettings(spraySettings_[BOW_SPRAY], kBowSprayKeys, u);
    Configuration::GetBool("wake-cull-sprays", &cullSprays_);
    // The configuration is expected to set the wash length; without it, the
    // renderers' own default.
    washLength_ = 1000.0;
    Configuration::GetDouble("wake-wash-length", &washLength_);
    // With 0.5 metres per world unit, the default 1000 becomes 2000 world units.
    washLength_ /= u;
    maximumKelvinWakeDistance_ = maximumCircularWaveDistance_ = maximumLeewardDampenerDistance_ = 1000.0;
    Configuration::GetDouble("max-kelvin-wake-distance", &maximumKelvinWakeDistance_);
    Configuration::GetDouble("max-circular-wave-distance", &maximumCircularWaveDistance_);
    Configuration::GetDouble("max-leeward-dampener-distance", &maximumLeewardDampenerDistance_);
    maximumKelvinWakeDistance_ /= u;
    maximumCircularWaveDistance_ /= u;
    maximumLeewardDampenerDistance_ /= u;
    Configuration::GetBool("leeward-dampening", &leewardDampening_);
    Configuration::GetDouble("wave-gravity-force", &gravity_);
    Configuration::GetFloat("tidal-stream-foam", &tidalStreamFoam_);
}

// The owners are told while the maps still name them, so a generator or tidal-stream wake must
// have been removed from here before it is destroyed. Their callbacks must not erase entries from
// these maps, which would invalidate the running loops. A generator with both a static wake and a
// dampener is called twice.
WakeManager::~WakeManager()
{
    visibleLists_.Clear();
    for (auto& entry : staticKelvinWakes_) entry.first->OnStaticsRemoved();
    for (auto& entry : leewardDampeners_) entry.first->OnStaticsRemoved();
    for (auto& entry : tidalKelvinWakes_) entry.first->OnKelvinWakeRemoved();
    for (WaterDisturbance* disturbance : disturbances_) delete disturbance;
    disturbances_.clear();
}

void WakeManager::SetupContext(Stream*, Camera*) {}

bool WakeManager::Initialize(ProjectedGrid* grid, const Matrix3& basis)
{
    grid_ = grid;
    basis_ = basis;
    return true;
}

// The base class draws nothing: its shader steps report false or 0, its device and draw hooks do
// nothing, and ReloadShaders succeeds because there is nothing to reload. Renderers override
// these.
bool WakeManager::PrepShaders(Stream*, Camera*) { return false; }

bool WakeManager::PrepPatchShaders(Stream*, Camera*) { return false; }

std::uint64_t WakeManager::GetParticleShader(Stream*, Camera*) { return 0; }

void WakeManager::DrawSprays(double, const SeaFrame&, Stream*, Camera*) {}

void WakeManager::ClearSprays()
{
    sprays_.clear();
}

void WakeManager::D3D9DeviceLost() {}

void WakeManager::D3D9DeviceReset() {}

bool WakeManager::ReloadShaders(const UserShaderList&) { return true; }

ParticleSystemManager* WakeManager::GetParticleManager(Camera*) { return nullptr; }

// Ownership passes to disturbances_ here. A caller that also stores the pointer in one of the maps
// only borrows it, so the map entry has to go when the disturbance is deleted.
void WakeManager::Append(WaterDisturbance* disturbance)
{
    if (!disturbance) return;
    disturbances_.push_back(disturbance);
}

// Compacts the list in place: survivors are written back over the slots already read, which keeps
// their order, and the leftover tail is cut off at the end. The predicate runs exactly once per
// disturbance, which matters because Update passes one that also ages them. It must not add to or
// remove from disturbances_, as that would invalidate the loop's iterators.
template <typename Predicate>
void WakeManager::DeleteDisturbances(Predicate pick)
{
    auto kept = disturbances_.begin();
    for (WaterDisturbance* disturbance : disturbances_) {
        if (pick(disturbance))
            delete disturbance;
        else
            *kept++ = disturbance;
    }
    disturbances_.erase(kept, disturbances_.end());
}

// --- Adding -------------------------------------------------------------------

bool WakeManager::IsWaiting(const WaterDisturbance* disturbance) const
{
    // A ring timed exactly at the clock is no longer waiting. AcceptsRingAt draws the line at the
    // same place, so a ring it lets through without counting is not counted later either.
    return disturbance->kind == CIRCULAR_WAVE &&
           (!clockSet_ || static_cast<const CircularWave*>(disturbance)->creationTime > clock_);
}

bool WakeManager::IsTooFarAhead(double time)
{
    // Before the first Update there is no clock to compare with, so nothing is too far ahead yet;
    // Update asks again once it has one. The limit itself is still allowed: with the clock at 100
    // and a limit of 60, a ring at 160 passes and one at 160.5 does not. A time that is not a
    // number passes as well.
    if (!clockSet_ || !(time - clock_ > maximumTimeAhead_)) return false;
    if (!reportedRingTooFarAhead_) {
        char message[384];
        std::snprintf(message, sizeof message,
                      "A ring (an impact's or a rotor wash's) timed %g is dropped: that lies %g s ahead of the "
                      "sea's clock (%g, the last time given to Ocean::UpdateSimulation), more than "
                      "wake-circular-wave-max-time-ahead allows (%g s). Is the strike timed on another clock? "
                      "Further rings dropped for this are not reported.",
                      time, time - clock_, clock_, maximumTimeAhead_);
        LogMessage(message);
        reportedRingTooFarAhead_ = true;
    }
    return true;
}

// Rings due now or in the past are accepted at once and never count against the waiting limit. The
// others must pass the time limit first and then the count, so a ring that fails both is reported
// as too far ahead.
bool WakeManager::AcceptsRingAt(double time)
{
    // A time that is no number makes a ring that dies at the next step.
    if (clockSet_ && !(time > clock_)) return true;
    if (IsTooFarAhead(time)) return false;
    // Walks the whole pool for each ring timed ahead of the clock. The new ring is not in it yet,
    // so with a limit of 100 it is accepted while 99 wait and refused when 100 do. A limit of 0
    // refuses every ring that would have to wait, including all those added before the first
    // Update.
    const auto waiting = std::count_if(disturbances_.begin(), disturbances_.end(),
                                       [this](const WaterDisturbance* d) { return IsWaiting(d); });
    if (waiting < maximumWaitingCircularWaves_) return true;
    if (!reportedTooManyWaitingRings_) {
        char message[384];
        std::snprintf(message, sizeof message,
                      "A ring (an impact's or a rotor wash's) timed %g is dropped: %d rings wait already for "
                      "their time to come on the sea's clock, as many as wake-max-waiting-circular-waves allows. "
                      "Further rings dropped for this are not reported.",
                      time, maximumWaitingCircularWaves_);
        LogMessage(message);
        reportedTooManyWaitingRings_ = true;
    }
    return false;
}

bool WakeManager::AddCircularWave(double speed, const Vector3& position, double time, const Vector3& velocity,
                                  double initialRadius, double decay, WakeGenerator* source)
{
    // Tested before anything is allocated, so a refused ring leaves the pool as it was and the
    // caller learns of it from the false.
    if (!AcceptsRingAt(time)) return false;
    CircularWave* wave = new CircularWave();
    if (!wave) return false;
    const double spreadCosine = std::cos(kCircularWavelengthAngle);
    wave->position = position;
    wave->source = source;
    wave->distanceAtCreation = source ? source->GetTotalDistance() : 0.0;
    wave->expansionSpeed = speed * std::tan(kCircularSpreadAngle);
    // Gravity is divided by the unit scale to bring it to world units, like the speed. At speed
    // 10, gravity 9.81 and a scale of 1, the wavelength is 2π · 100 · 0.605 / 9.81, about 38.7,
    // while the ring widens at about 3.54 per second.
    wave->wavelength = kTwoPi * speed * speed * spreadCosine * spreadCosine / (gravity_ / unitScale_);
    wave->creationTime = time;
    wave->radius = wave->initialRadius = initialRadius;
    wave->decay = decay;
    wave->velocity = velocity;
    Append(wave);
    return true;
}

void WakeManager::AddKelvinWake(double speed, const Vector3& position, double time, double decay,
                                WakeGenerator* source)
{
    KelvinWake* wake = new KelvinWake();
    if (!wake) return;
    wake->position = position;
    wake->source = source;
    // Stores the speed of the transverse crests, not the ship's: a ship at 10 gives about 3.54.
    wake->speed = speed / kKelvinSpeedRatio;
    wake->creationTime = time;
    wake->decay = decay;
    // Without a source the travelled distance and the hull scales keep the values a new KelvinWake
    // starts with.
    if (source) {
        wake->distanceAtCreation = source->GetTotalDistance();
        wake->hullWakeWidth = source->GetParameters().hullWakeWidthScale;
        wake->hullWakeLength = source->GetParameters().hullWakeLengthScale;
    }
    Append(wake);
}

// A generator has at most one static wake, and a second call does nothing. The wake gets its place
// and amplitude from UpdateStaticKelvinWake, so it is not complete until that has run. The map
// entry lets the update find it without searching the pool.
void WakeManager::AddStaticKelvinWake(WakeGenerator* generator)
{
    if (!generator || staticKelvinWakes_.count(generator)) return;
    KelvinWake* wake = new KelvinWake();
    if (!wake) return;
    wake->isStatic = true;
    wake->source = generator;
    wake->distanceAtCreation = generator->GetTotalDistance();
    wake->hullWakeWidth = generator->GetParameters().hullWakeWidthScale;
    wake->hullWakeLength = generator->GetParameters().hullWakeLengthScale;
    Append(wake);
    staticKelvinWakes_[generator] = wake;
}

// The wake is tied to its owner through tidalStreamWake, and no source is set. That is why
// RemoveTidalStreamWake deletes it and RemoveWakeGenerator does not. As with the static ship wake,
// position and amplitude arrive with the first update.
void WakeManager::AddTidalStreamKelvinWake(TidalStreamWake* owner)
{
    if (!owner || tidalKelvinWakes_.count(owner)) return;
    KelvinWake* wake = new KelvinWake();
    if (!wake) return;
    wake->isStatic = true;
    wake->tidalStreamWake = owner;
    wake->foamScale = tidalStreamFoam_;
    Append(wake);
    tidalKelvinWakes_[owner] = wake;
}

void WakeManager::AddLeewardDampener(WakeGenerator* generator)
{
    // With dampening switched off no entry is ever made, so the update has nothing to find. A
    // generator that already has a dampener keeps it.
    if (!leewardDampening_ || !generator || leewardDampeners_.count(generator)) return;
    LeewardDampener* dampener = new LeewardDampener();
    if (!dampener) return;
    dampener->source = generator;
    dampener->distanceAtCreation = generator->GetTotalDistance();
    Append(dampener);
    leewardDampeners_[generator] = dampener;
}

void WakeManager::AddPropWash(int index, const Vector3& position, const Vector3& deltaVector, double shipLength,
                              double sourceWidth, double time, double fadeTime, WakeGenerator* source)
{
    PropWashSegment* segment = new PropWashSegment();
    if (!segment) return;
    segment->index = index;
    segment->position = position;
    segment->deltaVector = deltaVector;
    segment->shipLength = shipLength;
    segment->sourceWidth = sourceWidth;
    segment->washLength = washLength_;
    // Both times start equal. UpdatePropWashSegment later moves only refreshTime, so creationTime
    // keeps recording when the segment was first laid.
    segment->creationTime = segment->refreshTime = time;
    segment->fadeTime = fadeTime;
    segment->source = source;
    segment->distanceAtCreation = source ? source->GetTotalDistance() : 0.0;
    // The environment has no current to drift the wash with.
    segment->driftVelocity = Vector3();
    segment->driftScale = 0.0;
    Append(segment);
}

void WakeManager::AddSpray(int kind, double speed, const Vector3& position, const Vector3& velocity, double time,
                           double size, float transparency, double positionVariation)
{
    // The kind indexes spraySettings_ here and again in EmitSprays, which does not check it.
    // Dropping unknown kinds at this point is what keeps that later lookup in range.
    if (kind < 0 || kind >= kWakeSprayKindCount) return;
    const WakeSpraySettings& settings = spraySettings_[kind];
    WakeSpray spray;
    spray.position = position;
    spray.hasVelocity = true;
    spray.velocity = velocity;
    // The kind's velocity scale is applied once, here; EmitSprays uses the stored speed as it
    // stands and must not scale it again.
    spray.speed = speed * settings.velocityScale;
    spray.time = time;
    // The -1 sentinel is compared exactly, so only a literal -1 selects the default; other
    // negative sizes go through unchanged.
    spray.size = size == -1.0 ? settings.particleSize : size;
    spray.transparency = transparency == -1.0f ? static_cast<float>(settings.transparency) : transparency;
    spray.positionVariation = positionVariation == -1.0 ? settings.positionVariation : positionVariation;
    spray.sizeFactor = 1.0;
    spray.kind = kind;
    sprays_.push_back(spray);
}

void WakeManager::AddSprayAt(int kind, double speed, const Vector3& position, double time, double size,
                             double sizeFactor)
{
    if (kind < 0 || kind >= kWakeSprayKindCount) return;
    const WakeSpraySettings& settings = spraySettings_[kind];
    WakeSpray spray;
    spray.position = position;
    // Makes EmitSprays throw the spray along the camera's up vector, read when the spray is
    // started and not when it is queued.
    spray.hasVelocity = false;
    spray.speed = speed * settings.velocityScale;
    spray.time = time;
    spray.size = size == -1.0 ? settings.particleSize : size;
    spray.transparency = static_cast<float>(settings.transparency);
    spray.positionVariation = settings.positionVariation;
    // Multiplies both the size and the position variation when the spray is started, so a factor
    // of 2 doubles the particles and their scatter together.
    spray.sizeFactor = sizeFactor;
    spray.kind = kind;
    sprays_.push_back(spray);
}

// --- Refreshing ------------------------------------------------------------------

void WakeManager::UpdateStaticKelvinWake(WakeGenerator* generator, const Vector3& bowPoint,
                                         const Vector3& direction, double amplitude, double setback, double speed)
{
    auto found = staticKelvinWakes_.find(generator);
    if (found == staticKelvinWakes_.end()) return;
    KelvinWake* wake = found->second;
    // The wake's origin lies behind the bow: a bow at x = 100 heading along +x with a setback of
    // 20 puts it at x = 80. The setback is a true distance only if direction has unit length. The
    // bow itself is kept in shipPosition, from which AddGridBounds measures the wedge's length.
    wake->position = bowPoint - direction * setback;
    wake->amplitude = amplitude;
    wake->shipPosition = bowPoint;
    wake->speed = speed;
}

void WakeManager::UpdateTidalStreamKelvinWake(TidalStreamWake* owner, const Vector3& point,
                                              const Vector3& direction, double amplitude, double offset)
{
    auto found = tidalKelvinWakes_.find(owner);
    if (found == tidalKelvinWakes_.end()) return;
    KelvinWake* wake = found->second;
    // The same construction as for a ship's static wake: position is moved back from the point by
    // the offset, and shipPosition keeps the point itself.
    wake->position = point - direction * offset;
    wake->amplitude = amplitude;
    wake->shipPosition = point;
}

void WakeManager::UpdateLeewardDampener(WakeGenerator* generator, const Vector3& bowPoint,
                                        const Vector3& sternPoint, double speed)
{
    if (!leewardDampening_) return;
    auto found = leewardDampeners_.find(generator);
    if (found == leewardDampeners_.end()) return;
    LeewardDampener* dampener = found->second;
    dampener->position = (bowPoint + sternPoint) * 0.5;
    dampener->bowPoint = bowPoint;
    dampener->sternPoint = sternPoint;
    // The maximum velocity is converted to world units to match speed. Dampening is 1 at rest and
    // falls in a straight line to 0 at that velocity, where the clamp holds it: for a maximum of
    // 20 and a speed of 5 it is 0.75.
    const double fullDampening = LeewardDampener::GetMaximumDampeningVelocity() / unitScale_;
    dampener->velocityDampening = static_cast<float>(1.0 - Clamp01(speed / fullDampening));
}

// A segment is identified by its source and index together, and the search stops at the first
// match, so an index must not repeat within one source. If the segment has already died, nothing
// happens and no new one is made.
void WakeManager::UpdatePropWashSegment(int index, const Vector3& position, const Vector3& deltaVector,
                                        double time, WakeGenerator* source)
{
    for (WaterDisturbance* disturbance : disturbances_) {
        if (!IsPropWash(disturbance) || disturbance->source != source) continue;
        PropWashSegment* segment = static_cast<PropWashSegment*>(disturbance);
        if (segment->index != index) continue;
        segment->position = position;
        segment->deltaVector = deltaVector;
        segment->refreshTime = time;
        return;
    }
}

// --- Removing ------------------------------------------------------------------

void WakeManager::RemoveWakeGenerator(WakeGenerator* generator)
{
    // Needed for more than tidiness: disturbances added without a source hold a null one, so a
    // null generator would match and delete all of those.
    if (!generator) return;
    DeleteDisturbances([generator](WaterDisturbance* d) { return d->source == generator; });
    // The map's pointer refers to a disturbance just deleted, so it must not stay; a later update
    // would write through it.
    staticKelvinWakes_.erase(generator);
    // Its dampener went with the generator's other disturbances.
    leewardDampeners_.erase(generator);
}

void WakeManager::RemoveLeewardDampener(WakeGenerator* generator)
{
    if (!leewardDampening_) return;
    leewardDampeners_.erase(generator);
}

void WakeManager::RemoveTidalStreamWake(TidalStreamWake* owner)
{
    // A null owner would match the disturbances whose tidalStreamWake is null, which belong to
    // others.
    if (!owner) return;
    DeleteDisturbances([owner](WaterDisturbance* d) { return d->tidalStreamWake == owner; });
    tidalKelvinWakes_.erase(owner);
}

// --- Per frame --------------------------------------------------------------------

void WakeManager::Update(double time, const SeaFrame& frame, Camera* camera)
{
    // The clock has to be set before the pool is walked, because IsTooFarAhead below measures
    // against it.
    clock_ = time;
    clockSet_ = true;
    // Rings timed before the sea's first step, or before the host's clock
    // went back, wait no further ahead than those added since.
    DeleteDisturbances([this, time, &frame](WaterDisturbance* d) {
        // A ring dropped for its time is not aged first, since the test below stops before calling
        // its Update. For the rest, a false from Update means the disturbance is dead and is
        // deleted.
        const bool tooFarAhead = d->kind == CIRCULAR_WAVE && IsTooFarAhead(static_cast<CircularWave*>(d)->creationTime);
        return tooFarAhead || !d->Update(time, unitScale_, frame);
    });

    // Without a renderer nothing ever draws the queued sprays; keep at most
    // one frame's requests.
    if (!environment_ || environment_->GetRendererType() == NO_RENDERER) sprays_.clear();

    // Without a camera the pool is still aged and cleaned, but no visible list is rebuilt.
    if (!camera) return;
    int kept = BuildVisibleLists(camera, 0);
    for (int decimation = 1; decimation <= 10 && kept > maximumPropWashes_; ++decimation) {
        const int fewer = BuildVisibleLists(camera, decimation);
        if (fewer >= kept) break;
        kept = fewer;
    }
}

WaterDisturbanceList* WakeManager::GetVisibleLists(Camera* camera)
{
    return visibleLists_.FindOrCreate(camera);
}

// Reorders disturbances_ itself, and the walk below depends on that order: a change of source
// between neighbours marks the start of the next wash, and ascending indices let each segment be
// joined to the one kept before it. The result counts only the wash copies that survive culling,
// which Update compares with maximumPropWashes_.
int WakeManager::BuildVisibleLists(Camera* camera, int decimation)
{
    if (!camera) return 0;

    // One source's disturbances together, its wash segments last and in
    // laying order.
    std::stable_sort(disturbances_.begin(), disturbances_.end(),
                     [](const WaterDisturbance* a, const WaterDisturbance* b) {
                         // std::less gives unrelated pointers a consistent total order, which a
                         // plain < does not promise.
                         if (a->source != b->source) return std::less<WakeGenerator*>()(a->source, b->source);
                         if (IsPropWash(a) != IsPropWash(b)) return IsPropWash(b);
                         // Both are wash segments or neither is by now. The first test keeps
                         // PropWashIndex from casting another kind, which counts as equal and so
                         // keeps its order in the pool.
                         return IsPropWash(a) && PropWashIndex(a) < PropWashIndex(b);
                     });

    WaterDisturbanceList* list = visibleLists_.FindOrCreate(camera);
    if (!list) return 0;
    list->Clear();

    const double zoom = environment_ ? environment_->GetZoom() : 1.0;
    const Vector3 eye = camera->GetPosition();
    const bool keepAllCircularWaves = environment_ && environment_->GetRendererType() == NO_RENDERER;
    // Zooming in extends the reach: at a zoom of 2, a limit of 1000 world units keeps Kelvin wakes
    // up to 2000 away.
    const double kelvinReach = zoom * maximumKelvinWakeDistance_;
    const double circularReach = zoom * maximumCircularWaveDistance_;
    const double leewardReach = zoom * maximumLeewardDampenerDistance_;

    int propWashKept = 0;
    const WakeGenerator* walkSource = nullptr;
    bool sourceSeen = false;
    int step = 0;
    Vector3 previousKept;
    double oldestDropped = 0.0;

    for (std::size_t i = 0; i < disturbances_.size(); ++i) {
        const WaterDisturbance* disturbance = disturbances_[i];
        const double distanceSquared = (disturbance->position - eye).SquaredLength();
        switch (disturbance->kind) {
        case PROP_WASH_SEGMENT: {
            const WakeGenerator* source = disturbance->source;
            // Decimation needs the source's position, spacing and segment count, so a segment
            // without a source is left out of the visible list.
            if (!source) break;
            bool firstOfSource = false;
            if (!sourceSeen || source != walkSource) {
                sourceSeen = true;
                walkSource = source;
                const double spacing = source->GetDecimationDistance();
                // The farther the eye is from the ship, the coarser the wash: at a distance of 250
                // with a spacing of 100 the step is 2, and a decimation of 1 makes it 3. A spacing
                // of 0 or less turns off the distance part only.
                step = spacing > 0.0 ? static_cast<int>(std::floor((eye - source->GetPosition()).Length() / spacing))
                                     : 0;
                step += decimation;
                firstOfSource = true;
            }
            const PropWashSegment* segment = static_cast<const PropWashSegment*>(disturbance);
            const int count = source->GetSegmentCount();
            // The first segment of a wash and the two with the highest indices stay whatever the
            // step, so thinning does not shorten either end. With 10 segments and a step of 4,
            // indices 0, 4, 8 and 9 are kept.
            const bool keep = step == 0 || firstOfSource || count == segment->index + 1 ||
                              count == segment->index + 2 || segment->index % step == 0;
            if (!keep) break;

            const Vector3 delta = previousKept - segment->position;
            const double halfLength = delta.Length() / 2.0;
            if (!camera->CullSphere(segment->position + delta / 2.0, halfLength + segment->width / 2.0)) {
                PropWashSegment* copy = new PropWashSegment(*segment);
                if (copy) {
                    // The copy is stretched back to the last kept segment, so it covers the gap
                    // left by the dropped ones. The first segment has none before it and keeps its
                    // own vector.
                    if (!firstOfSource) copy->deltaVector = delta;
                    // A copy standing for dropped segments ages like the oldest of them.
                    if (oldestDropped > 0.0) copy->distanceAtCreation = oldestDropped;
                    list->Append(copy);
                    ++propWashKept;
                }
            }
            // Moved on even when the segment was culled, because the next copy must reach back to
            // this point and not to the last one in view.
            previousKept = segment->position;
            oldestDropped = 0.0;
            // Remembers the distance of the segment that follows, the oldest of any about to be
            // dropped since they are walked in laying order. If none is dropped, the next copy
            // just gets its own value back.
            if (i + 1 < disturbances_.size() && IsPropWash(disturbances_[i + 1]) &&
                disturbances_[i + 1]->source == source)
                oldestDropped = disturbances_[i + 1]->distanceAtCreation;
            break;
        }
        case KELVIN_WAKE:
            // Squared distances are compared, which saves a square root per disturbance.
            if (distanceSquared < kelvinReach * kelvinReach) list->Append(CopyDisturbance(*disturbance));
            break;
        case CIRCULAR_WAVE:
            // CPU height queries need every ring.
            if (keepAllCircularWaves || distanceSquared < circularReach * circularReach)
                list->Append(CopyDisturbance(*disturbance));
            break;
        case LEEWARD_DAMPENER:
            if (distanceSquared < leewardReach * leewardReach) list->Append(CopyDisturbance(*disturbance));
            break;
        }
    }

    // Nearest sources first; within a source the nearest disturbance, then
    // wash in laying order and the strongest rings first.
    list->StableSort([&eye](const WaterDisturbance* a, const WaterDisturbance* b) {
        // Two disturbances without a source also land here, as their null sources are equal, and
        // are ordered by their own distances.
        if (a->source == b->source) {
            const double da = (a->position - eye).SquaredLength();
            const double db = (b->position - eye).SquaredLength();
            if (std::fabs(da - db) >= 0.001) return da < db;
            if (IsPropWash(a) && IsPropWash(b)) return PropWashIndex(a) < PropWashIndex(b);
            if (a->kind == CIRCULAR_WAVE && b->kind == CIRCULAR_WAVE)
                return static_cast<const CircularWave*>(a)->amplitude > static_cast<const CircularWave*>(b)->amplitude;
            return false;
        }
        // A disturbance with a source is ranked by where its generator is, not by its own place,
        // so a long wash is ranked by its ship.
        const Vector3 pa = a->source ? a->source->GetPosition() : a->position;
        const Vector3 pb = b->source ? b->source->GetPosition() : b->position;
        return (pa - eye).SquaredLength() < (pb - eye).SquaredLength();
    });
    return propWashKept;
}

void WakeManager::EmitSprays(ParticleSystem* const* systems, double time, int& nextIndex, Camera* camera,
                             void* context)
{
    // Finds the first system from the given index on whose particles have expired, skipping empty
    // slots; maximumSprays_ means there is none.
    auto nextExpired = [systems, time, this](int from) {
        for (int i = from; i < maximumSprays_; ++i)
            if (systems[i] && systems[i]->GetExpiryTime() < time) return i;
        return maximumSprays_;
    };
    if (!systems) {
        nextIndex = maximumSprays_;
        return;
    }
    // Set before the camera test, so the caller gets the next free index even when nothing can be
    // started.
    nextIndex = nextExpired(0);
    if (!camera) return;

    const Vector3 up = camera->GetUpVector();
    for (const WakeSpray& spray : sprays_) {
        // Once the free systems run out, the remaining requests are not started. The queue is left
        // untouched here; ClearSprays is what empties it.
        if (nextIndex >= maximumSprays_ || !systems[nextIndex]) break;
        const WakeSpraySettings& settings = spraySettings_[spray.kind];
        const double size = spray.sizeFactor * spray.size;
        // Lowers the spray by half its size and then lifts it by the kind's elevation: size 4 and
        // elevation 1 put the origin 1 below the requested position, along the camera's up vector.
        const Vector3 origin = spray.position - up * (0.5 * size) + up * settings.elevation;
        // Skipping a culled spray leaves nextIndex alone, so the system stays free for the next
        // request.
        if (cullSprays_ && camera->CullSphere(origin, spray.size)) continue;
        const Vector3 direction = spray.hasVelocity ? spray.velocity : up;
        ParticleSystem* system = systems[nextIndex];
        system->Start(spray.time, settings.maximumLifetime, direction, static_cast<float>(settings.directionVariation),
                      static_cast<float>(spray.speed), static_cast<float>(spray.speed * settings.velocityVariation),
                      origin, static_cast<float>(spray.sizeFactor * spray.positionVariation),
                      static_cast<float>(size), static_cast<float>(size * settings.sizeVariation), context, camera);
        system->SetAlpha(spray.transparency);
        // Searching on from the next slot keeps a system started in this call from being picked
        // again for another spray.
        nextIndex = nextExpired(nextIndex + 1);
    }
}

float WakeManager::GetHeight(const Vector3& point, ProjectedGrid* grid, Vector3& normal, Camera* camera)
{
    if (!grid) return 0.0f;
    double height = 0.0;
    double gx = 0.0;
    double gy = 0.0;
    for (const WaterDisturbance* disturbance : disturbances_) {
        if (disturbance->kind != CIRCULAR_WAVE) continue;
        const CircularWave* wave = static_cast<const CircularWave*>(disturbance);
        const double r = (point - wave->position).Length();
        const double wavelength = wave->wavelength;
        // Both values are divided by below. The negated tests also skip a wavelength or distance
        // that is not a number, and a point exactly at a ring's centre gets nothing from that
        // ring.
        if (!(wavelength > 0.0) || !(r > 0.0)) continue;
        const double offset = r - wave->radius;
        // A ring acts only within half a wavelength either side of its radius: with radius 50 and
        // wavelength 10, that is between 45 and 55 from the centre.
        if (std::fabs(offset) >= wavelength / 2.0) continue;
        const float e = std::sin(static_cast<float>(kTwoPi / wavelength * offset));
        height += wave->amplitude * std::sqrt(1.0 - static_cast<double>(e) * e);
        // Dividing by r turns the offset from the centre into a unit direction, so the slope does
        // not grow with distance.
        const double c = -wave->amplitude * e / r;
        gx += (point.x - wave->position.x) * c;
        gy += (point.y - wave->position.y) * c;
    }
    // Starts from straight up in the grid's own axes, so where no ring reaches, the normal is
    // plain up turned into world axes. The slopes of overlapping rings are summed before the one
    // normalisation.
    Vector3 local(-gx, -gy, 1.0);
    local.Normalize();
    Matrix3 inverseBasis;
    grid->ComputeInverseBasis(inverseBasis, camera);
    normal = local.MultiplyMatrix(inverseBasis);
    return static_cast<float>(height);
}

} // namespace Marova
