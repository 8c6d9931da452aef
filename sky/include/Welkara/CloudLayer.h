#pragma once
// Base of every cloud deck: a box of baseLength x baseWidth x thickness above a
// base altitude, in a local frame with x east, y up and z south (a world
// point w and a local point l are related by a camera basis B: w = l B,
// l = B w). The deck keeps one CloudLayerTcsUserData per camera stream with
// its position, frame, fade and clouds; the atmospheric conditions own the
// decks the host adds and drive them each frame.
//
// Wherever an operation takes a stream, null means the atmosphere's default
// stream. The deck reads what it needs of the atmosphere from its frame
// context; the calls a host makes with the atmosphere itself hand the deck
// the atmosphere's context.
//
// What a host sets and asks of a deck; what the façade runs on it each
// frame, and what a deck class builds on, is Welkara/Extension/CloudDeck.h.
#include <Welkara/Color.h>
#include <Welkara/DefaultRandomNumberGenerator.h>
#include <Welkara/MemObject.h>
#include <Welkara/ObjectListener.h>
#include <Welkara/UnitScale.h>
#include <Welkara/Vector3.h>
#include <Welkara/WelkaraAllocator.h>

#include <atomic>
#include <iosfwd>
#include <string>

namespace Welkara {

class Atmosphere;
class Camera;
class Cloud;
struct CloudGrowthFrame;
class CloudLayerTcsUserData;
struct FrameContext;
class LightningListener;
class Matrix3;
class Matrix4;
class RandomNumberGenerator;
class TcsUserData;
class ThreadCameraStreamData;

class CloudLayer : public MemObject {
public:
    // The widest deck, a side (world units): seen from the ground, clouds
    // 100 km off stand within a few degrees of the horizon, and the clouds a
    // cumulus deck holds grow with its area.
    static constexpr double kMaxBaseSize = 200000.0 * UnitScale;
    // The thickest: no cloud rises above the tropopause, 18 km high at most.
    static constexpr double kMaxThickness = 20000.0 * UnitScale;
    static constexpr double kMaxDensity = 2.0;

    // The effect range of one kind of precipitation, handed to the stream's
    // precipitation manager.
    struct PrecipitationRange {
        double nearClip = -1.0;
        double volumeRadius = -1.0;
        bool flag = false;
    };
    using PrecipitationTable = WkMap<int, double>;
    using PrecipitationRangeTable = WkMap<int, PrecipitationRange>;

    CloudLayer(const CloudLayer&) = delete;
    CloudLayer& operator=(const CloudLayer&) = delete;
    // Frees the deck's own tables only: clouds and per-stream records go when
    // the conditions remove the deck (DeleteClouds, ReleaseStreamData). Records
    // still in a stream leave its maps, so that a deck made later at this
    // address finds none of them; the stream deletes them with itself.
    virtual ~CloudLayer();

    // Settings the host makes.
    // Enables or disables the deck for the stream, fading over fadeMs (0: at
    // once). Only enabling with fadeIn fades in; any other fade fades out and
    // hides the deck for the stream when it ends.
    virtual void SetEnabled(bool enabled, unsigned fadeMs, ThreadCameraStreamData* stream, bool fadeIn);
    // Each setter of a size, place or amount returns false and keeps its
    // value for one no deck can mean: NaN, an infinity, a negative size or
    // amount, or a size beyond its bound (memory grows with a deck's sizes).
    // From 0 to kMaxBaseSize.
    virtual bool SetBaseLength(double length);
    virtual bool SetBaseWidth(double width);
    // Finite. captureFrame: the stream camera's current frame becomes the
    // deck's and the clouds move to the new altitude in it. False, changing
    // nothing, too when the stream has no record for the deck.
    virtual bool SetBaseAltitude(double altitude, bool captureFrame, ThreadCameraStreamData* stream);
    // From 0 to kMaxThickness.
    virtual bool SetThickness(double newThickness);
    // Coverage, 0 to 1; up to kMaxDensity piles clouds over one another (the
    // sandstorm's dust).
    virtual bool SetDensity(double newDensity);
    // The deck's centre in the local frame, finite; the clouds move with it.
    virtual bool SetLayerPosition(double east, double south, ThreadCameraStreamData* stream);
    virtual void SetWrapAroundCamera(bool wrap) { wrapAroundCamera = wrap; }
    // Cumulus decks: the puffs' maximum spin rate, and for congestus decks the
    // growth switch, the initial evolve steps and the growth time step (s).
    // False, changing nothing, for other decks, for a spin rate that is not
    // finite, for more than 100 initial steps (seeding runs them on every
    // cloud) and for a time step of more than 4294967 s.
    virtual bool SetGrowthAnimation(double maxSpinRate, bool grow, int initialEvolveSteps, int timeStepInterval)
    {
        return false;
    }
    virtual void SetCloudWrapping(bool wrap) { cloudWrapping = wrap; }

    // Queries at world points.
    virtual bool HasPrecipitationAt(double x, double y, double z, ThreadCameraStreamData* stream);
    virtual bool HasPrecipitationAtCamera(Camera* camera, ThreadCameraStreamData* stream);
    virtual bool IsInsideCloud(double x, double y, double z, ThreadCameraStreamData* stream);
    virtual bool IsCameraInsideCloud(Camera* camera, ThreadCameraStreamData* stream);

    // Makes the deck's clouds for the stream from its current settings.
    bool SeedClouds(Atmosphere* atmosphere, ThreadCameraStreamData* stream);
    virtual bool SeedClouds(const FrameContext* context, ThreadCameraStreamData* stream) = 0;
    // Seeding in three steps, for a host that grows decks on a thread of its
    // own (the library starts none); SeedClouds is the three at once.
    // BeginGrowth, on the drawing thread, with the deck configured and not in
    // the conditions: takes what growing reads of the atmosphere and the
    // stream, and restarts the deck's random sequence. False, with nothing to
    // grow, when the stream's renderer is not initialised.
    bool BeginGrowth(Atmosphere* atmosphere, ThreadCameraStreamData* stream);
    bool BeginGrowth(const FrameContext* context, ThreadCameraStreamData* stream);
    // On any one thread, once after BeginGrowth: the costly part, on the CPU.
    // It reads only the deck and what BeginGrowth took, so the drawing thread
    // may go on meanwhile, and other decks may grow on other threads; the
    // deck itself and the sky's configuration must stay as they are.
    void Grow();
    // On the drawing thread once Grow has returned: uploads the deck's
    // textures and buffers and hands its clouds to the stream. The result is
    // SeedClouds'; false when there was no growth to finish.
    bool FinishGrowth();
    // Grow has returned since the last BeginGrowth (asked from any thread).
    bool IsGrown() const { return growthState == kGrown; }
    // While a growth is under way (from BeginGrowth to FinishGrowth), what it
    // took of the atmosphere and the stream; null otherwise.
    const CloudGrowthFrame* GetGrowthFrame() const { return growthFrame; }
    // The basis clouds are placed with: the growth's for the stream it grows
    // for, else the stream camera's.
    const Matrix3& GetPlacingBasis(ThreadCameraStreamData* stream) const;
    // Cumulus decks: one cloud of the given size with the centre of its base
    // at a point of the local frame relative to the deck's centre and base.
    bool AddCloudAt(Atmosphere& atmosphere, const Vector3& position, const Vector3& size,
                    ThreadCameraStreamData* stream);
    virtual bool AddCloudAt(const FrameContext& context, const Vector3& position, const Vector3& size,
                            ThreadCameraStreamData* stream)
    {
        return false;
    }
    virtual bool CanAddClouds() { return false; }
    virtual bool ForceLightning(bool on, ThreadCameraStreamData* stream) { return false; }
    // A LightningDischargeMode value, for decks with lightning; false, changing
    // nothing, for any other value and for decks without lightning.
    virtual bool SetLightningDischargeMode(int mode) { return false; }
    // 3: the deck makes no lightning.
    virtual int GetLightningDischargeMode() { return 3; }

    // The deck's record (version 15): files, streams and a model export.
    virtual bool SaveToFile(const char* path, ThreadCameraStreamData* stream);
    bool RestoreFromFile(Atmosphere* atmosphere, const char* path, ThreadCameraStreamData* stream);
    virtual bool RestoreFromFile(const FrameContext* context, const char* path, ThreadCameraStreamData* stream);
    // One model file per cloud, "<directory>/000.wrl" onward; false when a
    // path does not fit or a cloud wrote nothing.
    virtual bool ExportToVRML(const char* directory, ThreadCameraStreamData* stream);
    virtual bool Serialize(std::ostream& out, ThreadCameraStreamData* stream);
    // A record of another version, or one that is short or damaged, is
    // refused with false and leaves the deck and its clouds as they were.
    bool Unserialize(Atmosphere* atmosphere, std::istream& in, ThreadCameraStreamData* stream);
    virtual bool Unserialize(const FrameContext* context, std::istream& in, ThreadCameraStreamData* stream);

    virtual double GetThickness() { return thickness; }
    // From 0 to 1.
    virtual bool SetVisibleCloudFraction(double fraction);
    virtual double GetVisibleCloudFraction() { return visibleFraction; }
    virtual void SetCurveTowardGround(bool curve) { curveTowardGround = curve; }
    virtual bool GetCurveTowardGround() { return curveTowardGround; }
    // Cumulus decks keep the option flag in their record.
    virtual bool SupportsOptionFlag() { return false; }
    virtual void SetOptionFlag(bool on) {}
    // Takes back the drift the wind has given the stream's clouds since they
    // were seeded or last taken back: the deck lies as it was laid out,
    // shown or not, and drifts on from there.
    void ReturnFromDrift(ThreadCameraStreamData* stream);
    // The density below the deck, falling to 0 through it, 0 above it and
    // when culled, for the stream. The horizontal extent does not count.
    virtual double GetCoverageAtCamera(Camera* camera, ThreadCameraStreamData* stream);
    // The context the deck was made with; null for a deck that only keeps settings.
    const FrameContext* GetFrameContext() const { return context; }

protected:
    // The context and stream of the last BeginGrowth.
    const FrameContext* GetGrowthContext() const { return growthContext; }
    ThreadCameraStreamData* GetGrowthStream() const { return growthStream; }

    // The sphere the clouds drop along with their horizontal distance from
    // the deck's centre (from the camera while the deck wraps around it): the
    // earth's, or for a deck curving toward the ground the one whose cap
    // drops by the deck's altitude over half its diagonal, of which the
    // clouds take the share the viewer stands below the deck.
    struct CurvatureSphere {
        double radius = 0.0;
        double share = 1.0;
        // False beyond the sphere's rim, where nothing drops.
        bool DropAt(double squaredDistance, double* drop) const;
    };
    // False when the clouds keep level.
    bool GetCurvatureSphere(const FrameContext* context, const CloudLayerTcsUserData* data,
                            CurvatureSphere* out) const;
    // The point of the local frame lies within the deck's footprint, as any
    // does while the deck wraps around the camera.
    bool IsOverFootprint(const Vector3& local, const CloudLayerTcsUserData* data) const;
    // The deck has precipitation, is enabled for the stream, and the camera
    // stands under its base over its footprint.
    bool IsCameraUnderPrecipitation(Camera* camera, ThreadCameraStreamData* stream);

public:
    // The stream an operation works on: the given one, else the default.
    ThreadCameraStreamData* ResolveStream(ThreadCameraStreamData* stream) const;
    // The deck's record in a stream, made on first use; null for a null stream.
    CloudLayerTcsUserData* GetStreamData(ThreadCameraStreamData* stream);
    // The record when it exists; made on first use only by GetStreamData.
    CloudLayerTcsUserData* FindStreamData(ThreadCameraStreamData* stream) const;
    // A deck class's own record in a (non-null) stream's general map, under the
    // deck: kept (an existing one stays), and found.
    void KeepUserData(ThreadCameraStreamData* stream, TcsUserData* data);
    TcsUserData* FindUserData(ThreadCameraStreamData* stream) const;
    // The stream's list takes ownership; without a stream record the cloud is
    // deleted and the result is false.
    bool AddCloud(Cloud* cloud, ThreadCameraStreamData* stream);
    // The deck is enabled (visible) for the stream.
    bool IsEnabledFor(ThreadCameraStreamData* stream);
    double GetBaseAltitude(ThreadCameraStreamData* stream);
    void GetLayerPosition(double* east, double* south, ThreadCameraStreamData* stream);
    double GetFade(ThreadCameraStreamData* stream);
    // The frame that places the deck: the stream camera's current one while
    // the deck wraps around the camera, else the one captured in the record.
    const Matrix4& GetFrameMatrix(CloudLayerTcsUserData* data) const;
    const Matrix3& GetFrameBasis(CloudLayerTcsUserData* data) const;
    Vector3 GetFrameUp(CloudLayerTcsUserData* data) const;
    // A colour that replaces the light colour of the clouds, or multiplies it.
    void SetOverrideColor(const Vector3& rgb, bool multiply);
    bool GetOverrideColor(Vector3* rgb, bool* multiply) const;
    // Types 1 to 4 store the intensity (at least 0) and the effect range for
    // that type; None, or any type above Sleet, clears every type. False,
    // changing nothing, for a range no shell can have: a NaN or infinite
    // distance, or both above 0 without 0 < nearClip < volumeRadius <= 100 km
    // (either at 0 or below sets no range).
    bool SetPrecipitation(int type, double intensity, double nearClip, double volumeRadius, bool flag);
    const PrecipitationTable& GetPrecipitation() const { return precipitation; }
    const PrecipitationRangeTable& GetPrecipitationRanges() const { return precipitationRanges; }
    // 0..1: precipitation thins out toward the edges of the cloud above the
    // camera and stops outside the deck (1 for wrapped flat decks).
    double GetPrecipitationEdgeFactor(Camera* camera, double scale, ThreadCameraStreamData* stream);
    // Listeners are not owned and are told in the order they were added;
    // null is ignored. A listener must be removed before it is destroyed.
    void AddLightningListener(LightningListener* listener);
    void RemoveLightningListener(LightningListener* listener);
    void NotifyLightningListeners(const Vector3& position);
    // Cirrocumulus, cirrus, stratus and both stratocumulus decks that wrap
    // around the camera: drawn between flushes of the renderer's queue.
    bool IsWrappedFlatLayer() const;

    int GetType() const { return type; }
    double GetBaseLength() const { return baseLength; }
    double GetBaseWidth() const { return baseWidth; }
    // The working base altitude the geometry uses, set each frame by Update.
    double GetWorkingBaseAltitude() const { return baseAltitude; }
    double GetDensity() const { return density; }
    bool GetEnabled() const { return enabled; }
    bool GetWrapAroundCamera() const { return wrapAroundCamera; }
    bool GetCloudWrapping() const { return cloudWrapping; }
    bool IsHighResolution() const { return highResolution; }
    bool IsSandstorm() const { return sandstorm; }
    // Whether the per-frame update steps the clouds' growth.
    bool GetGrowthAnimation() const { return growthAnimation; }
    // The deck's own random numbers: whatever the deck draws to make, grow
    // and restore its clouds comes from them, so that its clouds depend on
    // its seed and settings alone, not on what else drew numbers before, nor
    // on the order in which decks grow. Every seeding restarts the sequence
    // from the seed.
    void SetRandomSeed(int seed) { randomSeed = seed; }
    int GetRandomSeed() const { return randomSeed; }
    RandomNumberGenerator* GetRandomNumberGenerator() { return &deckRandom; }
    bool IsCullingEnabled() const { return cullingEnabled; }
    const Vector3& GetEarthRadii() const { return earthRadii; }
    // The key the atmospheric conditions hold the deck under; 0 while none holds it.
    int GetHandle() const { return handle; }
    void SetHandle(int newHandle) { handle = newHandle; }
    // The deck's own horizontal wind (local x and z, per second), added to the
    // wind at its altitude.
    double GetDriftX() const { return driftX; }
    double GetDriftZ() const { return driftZ; }

    // Written by the host directly: the opacity factor of every cloud, and
    // whether clouds near the edges of a wrapping deck fade out.
    double alpha = 0.8;
    bool fadeEdges = false;

    // The first key the deck needs that the sky's configuration lacks (a
    // file cut short or edited), as the deck was made; null when it has them
    // all. Such a deck grows no clouds, or clouds of no sense.
    const char* GetMissingSetting() const { return missingSetting.empty() ? nullptr : missingSetting.c_str(); }
    // Why the deck's last seeding made fewer clouds than its density asks (a
    // cumulus deck's clouds would pass what a seeding may grow) or none (a
    // stratocumulus volume longer than the renderer's 3D textures), with the
    // figures and the settings that would fit it; null when it made them all.
    const char* GetSeedingShortfall() const
    {
        return seedingShortfall.empty() ? nullptr : seedingShortfall.c_str();
    }

protected:
    friend class CloudLayerFactory;
    // The fields of the common part of the record.
    struct CommonRecord;
    void StoreCommonRecord(CommonRecord* out, CloudLayerTcsUserData* data) const;
    void ApplyCommonRecord(const CommonRecord& record, CloudLayerTcsUserData* data);

    // The stream camera's frame becomes the record's.
    void CaptureFrame(CloudLayerTcsUserData* data) const;
    // The earth's radius under the camera, along its up vector.
    double EarthRadiusUnder(const Camera* camera) const;
    // The deck's centre (local x, z): the camera's while the deck wraps
    // around it, else the record's.
    void GetCenter(Camera* camera, CloudLayerTcsUserData* data, double* x, double* z) const;
    // The deck's random sequence back at its seed: each seeding starts here.
    void RestartRandom() { deckRandom.Seed(randomSeed); }
    // Keeps the key as the missing setting when the configuration lacks it
    // and none is kept yet.
    void RequireSetting(const std::string& key);

    double edgeFadeThreshold = 0.1;
    double baseLength = 2000.0;
    double baseWidth = 2000.0;
    double thickness = 700.0;
    double baseAltitude = 1000.0;
    double density = 0.5;
    double visibleFraction = 1.0;
    bool enabled = true;
    bool wrapAroundCamera = false;
    double driftX = 0.0;
    double driftZ = 0.0;
    bool cloudWrapping = false;
    bool curveTowardGround = false;
    int type = -1;
    bool growthAnimation = false;
    bool cullingEnabled = true;
    bool visibleFractionSet = false;
    Vector3 earthRadii;
    Vector3 overrideColor;
    bool hasOverrideColor = false;
    bool multiplyOverrideColor = true;
    bool highResolution = false;
    bool sandstorm = false;
    PrecipitationTable precipitation;
    PrecipitationRangeTable precipitationRanges;
    WkVector<LightningListener*> lightningListeners;
    bool visibleFractionChanged = true;
    const FrameContext* context;
    int handle = 0;
    DefaultRandomNumberGenerator deckRandom;
    int randomSeed = 0;
    std::string missingSetting;
    std::string seedingShortfall;

private:
    // Every deck is a CloudDeck, which makes it: reads
    // "cloud-edge-fade-threshold", "enable-cloud-layer-culling" and the earth
    // radii, and draws the deck's random seed from the context's generator.
    // The atmosphere owns the deck once it is added to its conditions; the
    // context may be null for a deck that only keeps settings.
    friend class CloudDeck;
    explicit CloudLayer(const FrameContext* context);

    // The streams the deck has kept records in, forgotten when one goes.
    class RecordStreams final : public ObjectListener<ThreadCameraStreamData> {
    public:
        void ObjectBeingDeleted(ThreadCameraStreamData* stream) override;
        WkVector<ThreadCameraStreamData*> streams;
    };
    void NoteRecordStream(ThreadCameraStreamData* stream);
    RecordStreams recordStreams;

    enum GrowthState { kIdle, kBegun, kGrown };
    std::atomic<int> growthState{kIdle};
    const FrameContext* growthContext = nullptr;
    ThreadCameraStreamData* growthStream = nullptr;
    CloudGrowthFrame* growthFrame = nullptr;
};

} // namespace Welkara
