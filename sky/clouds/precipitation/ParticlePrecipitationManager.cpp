/*
 * Keeps the rain, snow and sleet objects of each frame key and stream pair, and drives those of
 * the current pair. SetPrecipitation only stores settings by type; ApplySettings later hands them
 * to the objects through SetIntensity and SetEffectRange. SetFrameKey has to come before these, as
 * it chooses the pair they act on. Draw and GetVisibilityReduction then read the state of the same
 * objects. The getters make an object that is missing, so even a query can allocate.
 */
#include "ParticlePrecipitationManager.h"

#include "EffectRange.h"
#include "Rain.h"
#include "Sleet.h"
#include "Snow.h"

#include "core/ConfigValue.h"
#include "core/SkyObjectFactories.h"

#include <Welkara/AtmosphericConditions.h>
#include <Welkara/Extension/Renderer.h>
#include <Welkara/FrameContext.h>
#include <Welkara/MillisecondTimer.h>
#include <Welkara/PrecipitationType.h>
#include <Welkara/ThreadCameraStreamData.h>

#include <algorithm>

namespace Welkara {

namespace {

// Finds the pair's object or makes one at the camera's present position. Without a stream there is
// no camera to start from, so a missing object gives null and nothing is stored; callers test the
// result for this reason.
template <typename T>
T* FindOrMake(WkMap<std::pair<std::uintptr_t, std::uintptr_t>, T*>& objects,
              const std::pair<std::uintptr_t, std::uintptr_t>& key, const FrameContext* context,
              ThreadCameraStreamData* stream)
{
    auto found = objects.find(key);
    if (found != objects.end()) return found->second;
    if (!stream) return nullptr;
    T* object = new T(context, stream->GetCamera()->GetPosition(), stream);
    if (object) objects[key] = object;
    return object;
}

// The maps hold raw pointers, so each object is deleted before clear(), which by itself frees only
// the map's own nodes.
template <typename Map>
void DeleteAll(Map& objects)
{
    for (auto& entry : objects) delete entry.second;
    objects.clear();
}

} // namespace

void RegisterParticlePrecipitationManager(SkyObjectFactories& factories)
{
    factories.createPrecipitationManager = [](const FrameContext* context,
                                              ThreadCameraStreamData* stream) -> PrecipitationManager* {
        return new ParticlePrecipitationManager(context, stream);
    };
}

ParticlePrecipitationManager::ParticlePrecipitationManager(const FrameContext* context, ThreadCameraStreamData* s)
    : context(context), stream(s)
{
}

ParticlePrecipitationManager::~ParticlePrecipitationManager()
{
    DeleteAll(rainObjects);
    DeleteAll(snowObjects);
    DeleteAll(sleetObjects);
}

// Addresses are compared as integers because < between pointers to unrelated objects has no
// specified order, and the maps need a consistent one.
ParticlePrecipitationManager::Key ParticlePrecipitationManager::KeyOf(void* key, ThreadCameraStreamData* s) const
{
    return Key(reinterpret_cast<std::uintptr_t>(key), reinterpret_cast<std::uintptr_t>(s));
}

// The stored settings and last times stay, so the next getter makes fresh objects and
// ApplySettings can fill them again.
void ParticlePrecipitationManager::ClearAll()
{
    rainObjects.clear();
    snowObjects.clear();
    sleetObjects.clear();
}

Rain* ParticlePrecipitationManager::GetRain(void* key, ThreadCameraStreamData* s)
{
    return FindOrMake(rainObjects, KeyOf(key, s), context, s);
}

Sleet* ParticlePrecipitationManager::GetSleet(void* key, ThreadCameraStreamData* s)
{
    return FindOrMake(sleetObjects, KeyOf(key, s), context, s);
}

Snow* ParticlePrecipitationManager::GetSnow(void* key, ThreadCameraStreamData* s)
{
    return FindOrMake(snowObjects, KeyOf(key, s), context, s);
}

bool ParticlePrecipitationManager::SetPrecipitation(int type, double intensity, double nearClip, double volumeRadius,
                                                    bool flag)
{
    // The four maps are cleared together, as they are filled together below: ApplySettings walks
    // the intensities and expects the other three to hold the same types. Objects already set keep
    // their intensity until it is reset.
    if (type <= PrecipitationType::None || type > PrecipitationType::Sleet) {
        intensities.clear();
        nearClips.clear();
        volumeRadii.clear();
        useDepthBuffer.clear();
        return true;
    }
    if (!IsEffectRangeSetting(nearClip, volumeRadius)) return false;
    // With 0.0 as the first argument a NaN intensity also becomes 0, since 0.0 < NaN is false and
    // max then returns its first argument.
    intensities[type] = std::max(0.0, intensity);
    nearClips[type] = nearClip;
    volumeRadii[type] = volumeRadius;
    useDepthBuffer[type] = flag;
    return true;
}

// Zeroes the objects, not the stored settings, so a following ApplySettings brings the host's
// precipitation back.
void ParticlePrecipitationManager::ResetIntensities()
{
    if (Rain* rain = GetRain(frameKey, stream)) rain->SetIntensity(0.0);
    if (Snow* snow = GetSnow(frameKey, stream)) snow->SetIntensity(0.0);
    if (Sleet* sleet = GetSleet(frameKey, stream)) sleet->SetIntensity(0.0);
}

void ParticlePrecipitationManager::ApplySettings()
{
    for (const auto& entry : intensities) {
        SetIntensity(entry.first, entry.second);
        SetEffectRange(entry.first, nearClips[entry.first], volumeRadii[entry.first], useDepthBuffer[entry.first]);
    }
}

void ParticlePrecipitationManager::SetIntensity(int type, double intensity)
{
    switch (type) {
    case PrecipitationType::Rain:
        if (Rain* rain = GetRain(frameKey, stream)) rain->SetIntensity(intensity);
        break;
    // Both snow kinds act on the pair's one Snow object, so a dry and a wet setting cannot keep
    // separate wetness.
    case PrecipitationType::DrySnow:
    case PrecipitationType::WetSnow:
        if (Snow* snow = CurrentSnow()) {
            snow->SetWet(type == PrecipitationType::WetSnow);
            snow->SetIntensity(intensity);
        }
        break;
    case PrecipitationType::Sleet:
        if (Sleet* sleet = GetSleet(frameKey, stream)) sleet->SetIntensity(intensity);
        break;
    default:
        break;
    }
}

void ParticlePrecipitationManager::SetEffectRange(int type, double nearClip, double volumeRadius, bool flag)
{
    // SetPrecipitation also stores pairs that mean no range, such as -1 and -1. They end here, and
    // the object keeps the range it had. The negated tests turn away a NaN as well.
    if (!(nearClip > 0.0) || !(volumeRadius > 0.0) || !stream) return;
    Camera* camera = stream->GetCamera();
    Precipitation* target = nullptr;
    switch (type) {
    case PrecipitationType::Rain: target = GetRain(frameKey, stream); break;
    case PrecipitationType::DrySnow:
    case PrecipitationType::WetSnow: target = CurrentSnow(); break;
    case PrecipitationType::Sleet: target = GetSleet(frameKey, stream); break;
    default: break;
    }
    if (target) target->SetEffectRange(nearClip, volumeRadius, flag, camera);
}

// The objects are fetched before the setting is read, so they come into being even while the
// result is 0. A null object, as when there is no stream, adds nothing to the sum.
double ParticlePrecipitationManager::GetVisibilityReduction()
{
    Rain* rain = GetRain(frameKey, stream);
    Snow* snow = GetSnow(frameKey, stream);
    Sleet* sleet = GetSleet(frameKey, stream);
    if (!ConfigBool("enable-precipitation-visibility-effects", false)) return 0.0;
    double sum = 0.0;
    if (rain) sum += rain->GetVisibilityTerm();
    if (snow) sum += snow->GetVisibilityTerm();
    if (sleet) sum += sleet->GetVisibilityTerm();
    return sum;
}

// Measures from the time stored for this key and the manager's stream, then stores the present
// one, so each call starts a new interval.
double ParticlePrecipitationManager::GetTimeStep(void* key)
{
    std::uint32_t& last = lastTimes[KeyOf(key, stream)];
    AtmosphericConditions* conditions = context ? context->conditions : nullptr;
    MillisecondTimer* timer = conditions ? conditions->GetMillisecondTimer() : nullptr;
    const std::uint32_t now = timer ? timer->GetMilliseconds() : 0;
    const std::uint32_t previous = last;
    last = now;
    // 0 marks an entry just made by the lookup above. A missing timer also reads as 0, so the step
    // after such a reading is 0 too.
    if (previous == 0) return 0.0;
    // Unsigned subtraction survives the wrap of the 32-bit counter: from 4294967290 to 10 is 16
    // ms, or 0.016 s. The signed cast makes a clock that went back by 5 ms give -0.005 instead of
    // some 49 days.
    return static_cast<std::int32_t>(now - previous) * 0.001;
}

void ParticlePrecipitationManager::Draw(const Color& light)
{
    Rain* rain = GetRain(frameKey, stream);
    Snow* snow = GetSnow(frameKey, stream);
    Sleet* sleet = GetSleet(frameKey, stream);
    const bool raining = rain && rain->GetIntensity() > 0.0;
    const bool snowing = snow && snow->GetIntensity() > 0.0;
    const bool sleeting = sleet && sleet->GetIntensity() > 0.0;
    // Getting past this line implies a stream, since no object is made without one; the code below
    // therefore uses it untested.
    if (!raining && !snowing && !sleeting) return;

    // Taken once and shared by the three effects: a second call in the same frame would measure
    // almost nothing, as the first has already stored the time.
    const double dt = GetTimeStep(frameKey);
    Renderer* renderer = stream->GetRenderer();
    Camera* camera = stream->GetCamera();
    // The push and the pop below must stay paired, so that neither the default state nor what the
    // effects set reaches later drawing. The early return comes before the push.
    renderer->PushAllState();
    renderer->SetDefaultState();
    if (raining) rain->Draw(dt, light, camera);
    if (snowing) snow->Draw(dt, light, camera);
    if (sleeting) sleet->Draw(dt, light, camera);
    renderer->PopAllState();
}

// Drops only the current pair's objects. Each entry is erased along with its object, so that the
// next getter makes a new one instead of returning a dangling pointer. The pair's last time stays.
void ParticlePrecipitationManager::DeleteCurrentObjects()
{
    const Key key = KeyOf(frameKey, stream);
    // A generic lambda, because the three maps hold different pointer types; a pair without an
    // object in a map is skipped.
    auto drop = [&key](auto& objects) {
        auto found = objects.find(key);
        if (found == objects.end()) return;
        delete found->second;
        objects.erase(found);
    };
    drop(rainObjects);
    drop(snowObjects);
    drop(sleetObjects);
}

} // namespace Welkara
