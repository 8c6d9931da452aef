#pragma once
// What the sky is computed for: the simulated local time (fixed, or running
// on from a millisecond clock), the observer's location, turbidity,
// visibility, light pollution, wind by altitude band and the cloud decks the
// application has added. Wind volumes and decks are kept under handles that
// are unique in the process (the first is 1, none is reused). Tables iterate
// in handle order, which is the order of addition.
#include <Welkara/LocalTime.h>
#include <Welkara/Location.h>
#include <Welkara/MemObject.h>
#include <Welkara/WelkaraAllocator.h>
#include <Welkara/WindVolume.h>

namespace Welkara {

class Camera;
class CloudLayer;
class MillisecondTimer;
class ThreadCameraStreamData;

class AtmosphericConditions : public MemObject {
public:
    using WindVolumeTable = WkMap<int, WindVolume>;
    using CloudLayerTable = WkMap<int, CloudLayer*>;

    AtmosphericConditions();
    AtmosphericConditions(const AtmosphericConditions&) = delete;
    AtmosphericConditions& operator=(const AtmosphericConditions&) = delete;
    // Removes every deck for the default stream, releasing its per-stream
    // data before deleting it.
    virtual ~AtmosphericConditions();

    // The default stream, which a null stream argument stands for.
    void SetDefaultStream(ThreadCameraStreamData* stream) { defaultStream_ = stream; }
    ThreadCameraStreamData* GetDefaultStream() const { return defaultStream_; }

    // False, keeping the location, for one that is not valid
    // (Location::IsValid).
    bool SetLocation(const Location& location);
    const Location& GetLocation() const { return location_; }

    // Also requests a relight and restarts the passage of time from now.
    void SetTime(const LocalTime& time);
    // The set time while time passage is off; else the set time advanced by
    // the whole seconds elapsed on the current timer since the time was set.
    const LocalTime& GetTime();

    // relightPeriodMs: how often IsTimeToRelight answers true while time
    // passes; -1 never (after any pending request).
    void EnableTimePassage(bool on, int relightPeriodMs);
    bool GetTimePassage() const { return timePassage_; }
    // The caller keeps ownership of its timer; null restores the library's
    // own without restarting the passage of time.
    void SetMillisecondTimer(MillisecondTimer* timer);
    MillisecondTimer* GetMillisecondTimer() const { return timer_; }
    // True once after SetTime, always while time stands still, and once per
    // relight period while it passes.
    bool IsTimeToRelight();

    // Each setter returns false and keeps the value for one that is not a
    // number or out of its range.
    // Limited to [1.8, 8]; false only for NaN.
    bool SetTurbidity(double turbidity);
    double GetTurbidity() const { return turbidity_; }
    // Metres, above 0 (infinity: no fog).
    bool SetVisibility(double metres);
    double GetVisibility() const { return visibility_; }
    // Finite, 0 or more.
    bool SetLightPollution(double amount);
    double GetLightPollution() const { return lightPollution_; }

    // Stores a copy; returns its handle.
    int AddWindVolume(const WindVolume& volume);
    void RemoveAllWindVolumes();
    // The first volume whose band holds the altitude gives speed (metres per
    // second) and direction (degrees); without one both are 0 and the result
    // is null.
    const WindVolume* GetWindAtAltitude(double& speed, double& direction, double altitude) const;
    const WindVolume* GetWindAtAltitude(double* speed, double* direction, double altitude) const;
    const WindVolumeTable& GetWindVolumes() const { return windVolumes_; }

    // Takes ownership and returns the deck's new handle, which is also
    // written into it. Null gives 0; a deck already held keeps its handle.
    int AddCloudLayer(CloudLayer* layer);
    // Deletes the deck's clouds for the stream; with detach also its
    // per-stream data there. Only with deleteLayer is the deck deleted and
    // dropped, and only then is the result true.
    bool RemoveCloudLayer(int handle, ThreadCameraStreamData* stream, bool deleteLayer, bool detach);
    void RemoveAllCloudLayers(ThreadCameraStreamData* stream, bool deleteLayers, bool detach);
    const CloudLayerTable& GetCloudLayers() const { return cloudLayers_; }

    // Hands a precipitation setting (a PrecipitationType, millimetres per
    // hour, and an effect range used only when both distances are above 0) to
    // the stream's precipitation manager. False, changing nothing, without a
    // manager or when it refuses the range (PrecipitationManager).
    bool SetPrecipitation(int type, double intensity, double nearClip, double volumeRadius, bool flag,
                          ThreadCameraStreamData* stream);

    // Moves every deck by dt seconds of the wind at its base altitude plus its
    // own drift. Direction 0 blows toward +z and 90 toward -x of the local
    // frame; the camera's basis turns that into world axes. False, moving
    // nothing, for a dt that is not finite; a deck the step would carry past
    // any finite number stays.
    bool ApplyWindDrift(double dt, const Camera& camera, ThreadCameraStreamData* stream);

private:
    ThreadCameraStreamData* Resolve(ThreadCameraStreamData* stream) const;
    void ReleaseLayer(CloudLayer* layer, ThreadCameraStreamData* stream, bool detach);

    Location location_;
    LocalTime time_;
    LocalTime passedTime_;
    double turbidity_ = 2.0;
    double visibility_ = 30000.0;
    double lightPollution_ = 0.0;
    MillisecondTimer* timer_ = nullptr;
    MillisecondTimer* defaultTimer_ = nullptr;
    ThreadCameraStreamData* defaultStream_ = nullptr;
    WindVolumeTable windVolumes_;
    CloudLayerTable cloudLayers_;
    bool timePassage_ = false;
    unsigned lastRelight_ = 0;
    unsigned timeBase_ = 0;
    int relightPeriod_ = -1;
    bool relightRequested_ = true;
};

} // namespace Welkara
