#pragma once
// One lightning bolt under a storm cloud. At creation it grows a random
// branched channel downward from its start: a main channel of jittered
// segments reaching the given depth, with side branches that split off more
// often the further down they are and split again with thinner children.
// It then keeps a strike schedule (random intervals, or on request, by the
// deck's discharge mode), tells the deck's lightning listeners of every
// strike and, while a strike lasts, is queued and drawn as glowing line
// strips whose brightness flickers and fades.
//
// All bolts of the process share one LightningParameters record (colours
// and widths), made by the first bolt and deleted with the last under a
// process-wide mutex.
#include <Welkara/Color.h>
#include <Welkara/Extension/Renderable.h>
#include <Welkara/MemObject.h>
#include <Welkara/RendererLists.h>
#include <Welkara/Vector3.h>
#include <Welkara/WelkaraAllocator.h>

#include <cstdint>

namespace Welkara {

class Cloud;
struct FrameContext;
class RandomNumberGenerator;
class Renderer;
class ThreadCameraStreamData;
class VertexBuffer;

// The colours and glow width of every bolt.
class LightningParameters : public MemObject {
public:
    // "lightning-glow-width" and the "lightning-color-*" and
    // "lightning-glow-color-*" channels (each key replaces one channel of the
    // default), "tcs-data-effects-rng-unique".
    LightningParameters();
    virtual ~LightningParameters() = default;

    double glowWidth = 1.5;
    Color color{0.8f, 0.8f, 1.0f, 1.0f};
    Color glowColor{0.8f, 0.8f, 1.0f, 0.3f};
    // Bolts schedule with their stream's own generator.
    bool uniqueRandom = false;
};

// One polyline of a bolt, relative to the bolt's world position.
class LightningBranch : public MemObject {
public:
    LightningBranch(double thickness, bool isMain, LightningParameters* parameters, ThreadCameraStreamData* stream);
    // Gives the vertex buffer back to the stream's billboard renderer.
    virtual ~LightningBranch();
    LightningBranch(const LightningBranch&) = delete;
    LightningBranch& operator=(const LightningBranch&) = delete;

    // The polyline on the GPU, taken from the billboard renderer's pool and
    // filled when dirty.
    void UpdateVertexBuffer();

    LinePointList points;
    VertexBuffer* vertexBuffer = nullptr;
    bool dirty = true;
    double thickness;
    bool isMain;
    LightningParameters* parameters;
    ThreadCameraStreamData* stream;
};

class Lightning : public MemObject, public Renderable {
public:
    // The longest a main channel grows, however its settings make it step.
    static constexpr int kMaxMainSegments = 100000;
    // The most segments a bolt's side branches have in all, ten times what
    // the default settings give a bolt 3 km deep: each segment of a branch
    // may split off another, so that with a high branch probability they
    // would multiply without end.
    static constexpr int kMaxBranchSegments = 10000;
    // "lightning-max-discharge-period" when the configuration lacks it, for
    // the bolts and the storm cloud alike (ms).
    static constexpr double kDefaultMaxDischargePeriod = 20000.0;

    // cloud: the storm cloud it hangs under (its world position, size and
    // deck). height: depth of the main channel below its start; position:
    // the start relative to the cloud's world position, in world axes. The
    // channel is grown with the generator.
    Lightning(Cloud* cloud, double height, const Vector3& position, RandomNumberGenerator* random,
              ThreadCameraStreamData* stream);
    ~Lightning() override;

    // The cloud's world position plus the bolt's start.
    Vector3* GetWorldPosition(Vector3* out, ThreadCameraStreamData* stream) override;
    // The middle of the bolt.
    Vector3* GetSortPosition(Vector3* out, Camera* camera, ThreadCameraStreamData* stream) override;
    // The branches as line strips: the glow, then the core, faded by fog and
    // thinned with distance; nothing while the stream draws its shadow map.
    void Draw(const FrameContext* context, Camera* camera, Camera* viewCamera, BillboardMatrixSource* matrixSource,
              ViewPositionSource* viewSource, bool flag, ThreadCameraStreamData* stream) override;
    // Pass 1 while striking: the flash and discharge factors for the time
    // since the strike began, and the bolt queued in the stream's renderer.
    virtual bool QueueForPass(int pass, const FrameContext* context, ThreadCameraStreamData* stream);
    // Pass 1: strikes when due (telling the deck's listeners), schedules the
    // next strike and decides whether a strike is visible now. A scheduled
    // strike more than its discharge late was over unseen and only
    // reschedules.
    virtual void UpdateSchedule(int pass, const FrameContext* context, ThreadCameraStreamData* stream);
    // Distance from p (world axes, relative to the cloud) to the main
    // channel's first-to-last segment.
    virtual double GetDistanceToChannel(const Vector3& p) const;
    virtual bool IsStriking() const { return striking; }
    virtual bool IsIlluminating() const { return illuminating; }
    virtual void SetIlluminating(bool on) { illuminating = on; }
    // The next update strikes, even one that comes after more than a
    // discharge (up to a period); in FireOnOff mode the bolt is switched on
    // or off. Returns the deck's discharge mode.
    virtual int ForceStrike(const FrameContext* context, bool on);
    virtual const Color* GetGlowColor() const;
    // The next update only schedules.
    virtual void ResetSchedule()
    {
        nextStrike = 0;
        strikeRequested = false;
    }
    virtual double GetFlashIntensity() const { return flashIntensity; }
    virtual double GetDischargeFraction() const { return dischargeFraction; }
    virtual float GetFogFade() const { return fogFade; }

    const WkVector<LightningBranch*>& GetBranches() const { return branches; }
    const Vector3& GetChannelStart() const { return channelStart; }
    const Vector3& GetChannelEnd() const { return channelEnd; }
    const Vector3& GetPosition() const { return position; }
    double GetHeight() const { return height; }
    std::uint32_t GetNextStrike() const { return nextStrike; }
    std::uint32_t GetStrikeStart() const { return strikeStart; }
    int GetDischargeMs() const { return dischargeMs; }

    // The flicker of a strike t milliseconds old: cos(0.1 t) / e^(0.005 t) +
    // 0.5 within [0, 1]; a flash of period about 63 ms that settles at 0.5.
    static double FlashIntensityAt(double t);

private:
    void GenerateBranches(RandomNumberGenerator* random);
    // One jittered segment on from p, turned by up to the segment angle from
    // the base angles; theta and phi receive the angles drawn.
    Vector3 NextPoint(const Vector3& p, double baseTheta, double basePhi, RandomNumberGenerator* random,
                      double* theta, double* phi) const;
    // A side branch from start and its descendants (appended before it),
    // within what is left of the branches' segments.
    LightningBranch* GrowBranch(const Vector3& start, double baseTheta, double basePhi, double branchThickness,
                                int segments, RandomNumberGenerator* random);
    double LocalUp(const Vector3& p) const;
    void DrawBranch(Renderer* renderer, LightningBranch* branch, double scale);
    void DeleteBranches();

    double flashIntensity = 1.0;
    double dischargeFraction = 1.0;
    float fogFade = 1.0f;
    double initialThickness = 3.0;
    int maxSegmentsPerBranch = 30;
    double maxSegmentLength;
    double maxSegmentAngle = 50.0;
    double maxBranchProbability = 0.15;
    double minBranchThickness = 0.3;
    double maxBranchThickness = 0.5;
    double thicknessReduction = 0.8;
    double maxDischargePeriod = kDefaultMaxDischargePeriod;
    double perspectiveDistance;
    // What is left of kMaxBranchSegments while the branches grow.
    int branchSegmentsLeft = 0;
    bool forcedOn = false;
    // ForceStrike asked for the next strike.
    bool strikeRequested = false;
    std::uint32_t strikeStart = 0;
    std::uint32_t nextStrike = 0;
    int dischargeMs = 500;
    bool striking = false;
    bool illuminating = false;
    double height;
    Vector3 position;
    Vector3 channelStart;
    Vector3 channelEnd;
    Cloud* cloud;
    WkVector<LightningBranch*> branches;
    LightningParameters* parameters = nullptr;
    ThreadCameraStreamData* stream;
};

} // namespace Welkara
