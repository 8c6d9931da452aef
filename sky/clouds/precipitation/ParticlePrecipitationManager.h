#pragma once
// The library's precipitation manager of one camera stream: one Rain, Snow
// and Sleet per (frame key, stream) pair it has been asked about, made on
// first use. It keeps the precipitation the host set through the
// conditions, applies it every frame before the decks add theirs, reports
// how much the precipitation shortens the visibility, and draws the three
// effects at the end of the objects pass.
#include <Welkara/Extension/PrecipitationManager.h>
#include <Welkara/WelkaraAllocator.h>

#include <cstdint>
#include <utility>

namespace Welkara {

struct FrameContext;
class Rain;
struct SkyObjectFactories;
class Sleet;
class Snow;

class ParticlePrecipitationManager : public PrecipitationManager {
public:
    ParticlePrecipitationManager(const FrameContext* context, ThreadCameraStreamData* stream);
    // Deletes every object of every pair.
    ~ParticlePrecipitationManager() override;

    // Empties the object maps without deleting the objects.
    void ClearAll() override;
    Rain* GetRain(void* frameKey, ThreadCameraStreamData* stream) override;
    Sleet* GetSleet(void* frameKey, ThreadCameraStreamData* stream) override;
    Snow* GetSnow(void* frameKey, ThreadCameraStreamData* stream) override;
    void SetFrameKey(void* key) override { frameKey = key; }
    // A type above Sleet counts as None, which forgets every kind's
    // settings; a negative intensity is stored as 0. False, changing
    // nothing, for a NaN or infinite distance, or two above 0 that hold no
    // shell the particles can fill.
    bool SetPrecipitation(int type, double intensity, double nearClip, double volumeRadius, bool flag) override;
    // Rain, dry snow, wet snow or sleet of the current pair; the snow's
    // wetness follows the kind applied last.
    void SetIntensity(int type, double intensity) override;
    // Nothing unless both distances are above 0.
    void SetEffectRange(int type, double nearClip, double volumeRadius, bool flag) override;
    void ResetIntensities() override;
    void ApplySettings() override;
    // The extinction the current precipitation adds, while
    // "enable-precipitation-visibility-effects" is on; else 0.
    double GetVisibilityReduction() override;
    // Rain, snow and sleet in that order, those with an intensity above 0,
    // inside a pushed renderer state; nothing at all when none falls.
    void Draw(const Color& light) override;
    void DeleteCurrentObjects() override;

    // Seconds since the previous call for (key, stream); 0 the first time.
    double GetTimeStep(void* key);
    void* GetFrameKey() const { return frameKey; }

private:
    // Ordered by frame key, then stream, as unsigned addresses.
    using Key = std::pair<std::uintptr_t, std::uintptr_t>;
    Key KeyOf(void* key, ThreadCameraStreamData* s) const;
    Snow* CurrentSnow() { return GetSnow(frameKey, stream); }

    WkMap<Key, Rain*> rainObjects;
    WkMap<Key, Snow*> snowObjects;
    WkMap<Key, Sleet*> sleetObjects;
    WkMap<int, double> intensities;
    WkMap<int, double> nearClips;
    WkMap<int, double> volumeRadii;
    WkMap<int, bool> useDepthBuffer;
    WkMap<Key, std::uint32_t> lastTimes;
    void* frameKey = nullptr;
    const FrameContext* context;
    ThreadCameraStreamData* stream;
};

// Registers ParticlePrecipitationManager as each stream's rain, snow and sleet.
void RegisterParticlePrecipitationManager(SkyObjectFactories& factories);

} // namespace Welkara
