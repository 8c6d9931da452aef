/*
 * Holds the weather and time a sky is drawn under, and owns the cloud layers added to it. Time is
 * a set value plus the milliseconds a replaceable timer has counted since a base, and the same
 * timer paces relighting. Calls that touch per-stream data take a stream or fall back on the
 * default one. Wind volumes are looked up by altitude, and ApplyWindDrift uses that lookup to move
 * each deck. The setters refuse or clamp bad numbers, so later arithmetic does not meet them.
 */
#include <Welkara/AtmosphericConditions.h>

#include "core/DefaultMillisecondTimer.h"

#include <Welkara/Camera.h>
#include <Welkara/Extension/CloudDeck.h>
#include <Welkara/Extension/MathFunctions.h>
#include <Welkara/Extension/PrecipitationManager.h>
#include <Welkara/Matrix3.h>
#include <Welkara/ThreadCameraStreamData.h>

#include <atomic>
#include <cmath>

namespace Welkara {

namespace {

// Handles are unique across every conditions object of the process.
std::atomic<int> lastWindHandle{0};
// The counters are incremented before use, so the first handle is 1 and 0 stays free to mean that
// no layer was added.
std::atomic<int> lastCloudHandle{0};

} // namespace

AtmosphericConditions::AtmosphericConditions()
{
    defaultTimer_ = new DefaultMillisecondTimer();
    timer_ = defaultTimer_;
}

AtmosphericConditions::~AtmosphericConditions()
{
    // Layers still held are deleted with the conditions, so a caller must not delete a layer it
    // has added and not removed. A timer set from outside is left to its owner.
    RemoveAllCloudLayers(nullptr, true, true);
    delete defaultTimer_;
}

ThreadCameraStreamData* AtmosphericConditions::Resolve(ThreadCameraStreamData* stream) const
{
    return stream ? stream : defaultStream_;
}

void AtmosphericConditions::SetTime(const LocalTime& time)
{
    time_ = time;
    // Makes the next IsTimeToRelight return true even if the relight period has not run out.
    relightRequested_ = true;
    timeBase_ = timer_->GetMilliseconds();
}

const LocalTime& AtmosphericConditions::GetTime()
{
    if (!timePassage_) return time_;
    // Unsigned subtraction survives one wrap of the timer: from 4294967290 to 10 is 16 ms.
    const unsigned elapsedMs = timer_->GetMilliseconds() - timeBase_;
    // Starts from the set time on each call, so rounding does not build up. The returned reference
    // shows a later time after the next call.
    passedTime_ = time_;
    // Whole seconds only: 2999 ms adds 2.
    passedTime_.AddSeconds(static_cast<int>(static_cast<float>(elapsedMs) * 0.001f));
    return passedTime_;
}

void AtmosphericConditions::EnableTimePassage(bool on, int relightPeriodMs)
{
    timePassage_ = on;
    relightPeriod_ = relightPeriodMs;
    // Passage counts from this moment, so time spent with it off is not added. GetTime starts
    // again from the time last set.
    timeBase_ = timer_->GetMilliseconds();
    lastRelight_ = timeBase_;
}

void AtmosphericConditions::SetMillisecondTimer(MillisecondTimer* timer)
{
    if (!timer) {
        timer_ = defaultTimer_;
        return;
    }
    timer_ = timer;
    // Another timer may count from another origin, and a base taken from the old one would give a
    // meaningless elapsed time.
    timeBase_ = timer_->GetMilliseconds();
}

bool AtmosphericConditions::IsTimeToRelight()
{
    // A request is used up by the first call that sees it, so asking has a side effect. It comes
    // before the other rules and overrides them.
    if (relightRequested_) {
        relightRequested_ = false;
        return true;
    }
    if (!timePassage_) return true;
    // A period of -1 turns periodic relighting off, leaving only the requests made by SetTime.
    if (relightPeriod_ == -1) return false;
    const unsigned now = timer_->GetMilliseconds();
    // Signed, so a timer that wrapped since the last relight still counts on.
    if (static_cast<int>(now - lastRelight_) <= relightPeriod_) return false;
    lastRelight_ = now;
    return true;
}

bool AtmosphericConditions::SetLocation(const Location& location)
{
    if (!location.IsValid()) return false;
    location_ = location;
    return true;
}

bool AtmosphericConditions::SetTurbidity(double turbidity)
{
    // NaN is refused because clamping cannot order it. Other values are accepted and pulled into
    // range: 1 becomes 1.8 and 12 becomes 8.
    if (std::isnan(turbidity)) return false;
    turbidity_ = Clamp(turbidity, 1.8, 8.0);
    return true;
}

bool AtmosphericConditions::SetVisibility(double metres)
{
    // The fog density is 1 / visibility.
    if (!(metres > 0.0)) return false;
    visibility_ = metres;
    return true;
}

bool AtmosphericConditions::SetLightPollution(double amount)
{
    // Written as a negated test so that NaN, which fails every comparison, is refused too. Zero is
    // allowed.
    if (!(amount >= 0.0 && std::isfinite(amount))) return false;
    lightPollution_ = amount;
    return true;
}

int AtmosphericConditions::AddWindVolume(const WindVolume& volume)
{
    const int handle = ++lastWindHandle;
    windVolumes_.emplace(handle, volume);
    return handle;
}

void AtmosphericConditions::RemoveAllWindVolumes()
{
    windVolumes_.clear();
}

const WindVolume* AtmosphericConditions::GetWindAtAltitude(double& speed, double& direction, double altitude) const
{
    // The first volume found to contain the altitude wins; overlapping volumes are not blended.
    for (const auto& entry : windVolumes_) {
        if (entry.second.Contains(altitude)) {
            speed = entry.second.GetWindSpeed();
            direction = entry.second.GetDirection();
            return &entry.second;
        }
    }
    // Outside every volume the air is calm, and the outputs are written so that callers need not
    // initialise them.
    speed = 0.0;
    direction = 0.0;
    return nullptr;
}

const WindVolume* AtmosphericConditions::GetWindAtAltitude(double* speed, double* direction, double altitude) const
{
    double s = 0.0;
    double d = 0.0;
    // Works on locals, so either pointer may be null.
    const WindVolume* volume = GetWindAtAltitude(s, d, altitude);
    if (speed) *speed = s;
    if (direction) *direction = d;
    return volume;
}

int AtmosphericConditions::AddCloudLayer(CloudLayer* layer)
{
    // Null yields 0, and a layer already held yields the handle it has.
    if (!layer) return 0;
    // Holding one deck twice would delete it twice.
    for (const auto& entry : cloudLayers_) {
        if (entry.second == layer) return entry.first;
    }
    const int handle = ++lastCloudHandle;
    cloudLayers_.emplace(handle, layer);
    layer->SetHandle(handle);
    return handle;
}

void AtmosphericConditions::ReleaseLayer(CloudLayer* layer, ThreadCameraStreamData* stream, bool detach)
{
    CloudDeck* deck = CloudDeck::Of(layer);
    deck->DeleteClouds(stream);
    // Deleting the clouds alone leaves the deck's data for the stream in place; detaching gives
    // that up as well.
    if (detach) {
        deck->ReleaseStreamData(stream);
        deck->ReleaseUserData(stream);
    }
}

bool AtmosphericConditions::RemoveCloudLayer(int handle, ThreadCameraStreamData* stream, bool deleteLayer,
                                             bool detach)
{
    const auto found = cloudLayers_.find(handle);
    if (found == cloudLayers_.end()) return false;
    CloudLayer* layer = found->second;
    ReleaseLayer(layer, Resolve(stream), detach);
    // Without deletion the layer stays in the table under the same handle, having lost only what
    // ReleaseLayer took for this stream.
    if (!deleteLayer) return false;
    cloudLayers_.erase(found);
    delete layer;
    return true;
}

void AtmosphericConditions::RemoveAllCloudLayers(ThreadCameraStreamData* stream, bool deleteLayers, bool detach)
{
    ThreadCameraStreamData* target = Resolve(stream);
    for (const auto& entry : cloudLayers_) ReleaseLayer(entry.second, target, detach);
    if (!deleteLayers) return;
    // The table is emptied before the first delete, so it never holds a pointer to a deleted
    // layer.
    CloudLayerTable layers;
    layers.swap(cloudLayers_);
    for (const auto& entry : layers) delete entry.second;
}

bool AtmosphericConditions::SetPrecipitation(int type, double intensity, double nearClip, double volumeRadius,
                                             bool flag, ThreadCameraStreamData* stream)
{
    ThreadCameraStreamData* target = Resolve(stream);
    // With neither a given nor a default stream there is no manager, and the call reports false.
    PrecipitationManager* manager = target ? target->GetPrecipitationManager() : nullptr;
    return manager && manager->SetPrecipitation(type, intensity, nearClip, volumeRadius, flag);
}

bool AtmosphericConditions::ApplyWindDrift(double dt, const Camera& camera, ThreadCameraStreamData* stream)
{
    if (!std::isfinite(dt)) return false;
    ThreadCameraStreamData* target = Resolve(stream);
    const Matrix3& basis = camera.GetBasis3x3();
    for (const auto& entry : cloudLayers_) {
        CloudDeck* layer = CloudDeck::Of(entry.second);
        double speed = 0.0;
        double direction = 0.0;
        // The wind is taken at the deck's base, so decks at different heights can drift
        // differently. Calm air gives zero speed, leaving only the deck's own drift.
        GetWindAtAltitude(speed, direction, layer->GetBaseAltitude(target));
        const double driftX = layer->GetDriftX();
        const double driftZ = layer->GetDriftZ();
        if (driftX == 0.0 && driftZ == 0.0 && speed == 0.0) continue;

        const double angle = DegreesToRadians(direction);
        // Direction 0 pushes toward +z and 90 toward -x: at 90 degrees, speed 10 and dt 2, without
        // drift of the deck's own, dx is -20 and dz about 0.
        const double dx = -(std::sin(angle) * speed + driftX) * dt;
        const double dz = (std::cos(angle) * speed + driftZ) * dt;
        // A step of ages would carry the deck past any number.
        if (!std::isfinite(dx) || !std::isfinite(dz)) continue;
        // The local displacement (dx, 0, dz) as a row vector times the basis.
        layer->DriftWithWind(dx * basis.elem[0][0] + dz * basis.elem[2][0],
                             dx * basis.elem[0][1] + dz * basis.elem[2][1],
                             dx * basis.elem[0][2] + dz * basis.elem[2][2], target);
    }
    return true;
}

} // namespace Welkara
