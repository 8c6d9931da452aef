// A bolt's channel, its strike schedule and its drawing.
#include "Lightning.h"

#include "clouds/LocalFrame.h"
#include "core/ConfigValue.h"

#include <Welkara/AtmosphericConditions.h>
#include <Welkara/Camera.h>
#include <Welkara/Extension/CloudDeck.h>
#include <Welkara/DefaultRandomNumberGenerator.h>
#include <Welkara/Extension/BillboardRenderingParameters.h>
#include <Welkara/Extension/Cloud.h>
#include <Welkara/Extension/MathFunctions.h>
#include <Welkara/Extension/Renderer.h>
#include <Welkara/Extension/VertexBuffer.h>
#include <Welkara/FrameContext.h>
#include <Welkara/LightningDischargeMode.h>
#include <Welkara/MillisecondTimer.h>
#include <Welkara/RandomNumberGenerator.h>
#include <Welkara/ThreadCameraStreamData.h>
#include <Welkara/UnitScale.h>

#include <HalvanePlatform/Mutex.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Welkara {

namespace {

// Blend codes of the back-ends: source alpha, one minus source alpha.
constexpr int kBlendSourceAlpha = 4;
constexpr int kBlendOneMinusSourceAlpha = 5;
// The largest 32-bit millisecond count, nearly 50 days on a clock that starts at 0, so the due
// test in UpdateSchedule does not pass for it in any ordinary run.
constexpr std::uint32_t kNever = std::numeric_limits<std::uint32_t>::max();

// The shared parameters and the number of bolts that use them.
Platform::Mutex& LightningMutex()
{
    // Built on the first call, which the language makes thread-safe, so a bolt created during
    // static initialisation still finds a working mutex.
    static Platform::Mutex mutex;
    return mutex;
}
// Both change only under LightningMutex: the record exists while the count is above zero, and the
// bolts keep their own pointer to read it without the lock.
LightningParameters* g_parameters = nullptr;
int g_bolts = 0;

std::uint32_t Now(const FrameContext* context)
{
    // A missing context, conditions or timer gives time 0 instead of a failure.
    AtmosphericConditions* conditions = context ? context->conditions : nullptr;
    MillisecondTimer* timer = conditions ? conditions->GetMillisecondTimer() : nullptr;
    return timer ? timer->GetMilliseconds() : 0;
}

int DischargeMode(Cloud* cloud)
{
    CloudLayer* deck = cloud ? cloud->GetLayer() : nullptr;
    return deck ? deck->GetLightningDischargeMode() : LightningDischargeMode::NoLightning;
}

Matrix4 Translation(const Vector3& t)
{
    return Matrix4(1.0, 0.0, 0.0, t.x,
                   0.0, 1.0, 0.0, t.y,
                   0.0, 0.0, 1.0, t.z,
                   0.0, 0.0, 0.0, 1.0);
}

} // namespace

// The cosine takes radians. At t = 0 the sum is 1.5, cut to 1; at 31 ms it is about -0.35, cut to
// 0, so the bolt goes dark between flashes. Once e^(-0.005 t) drops below 0.5, after about 139 ms,
// the troughs stay above 0 and the flicker narrows toward 0.5.
double Lightning::FlashIntensityAt(double t)
{
    return Clamp(std::cos(0.1 * t) / std::exp(0.005 * t) + 0.5, 0.0, 1.0);
}

Lightning::Lightning(Cloud* owner, double depth, const Vector3& start, RandomNumberGenerator* random,
                     ThreadCameraStreamData* s)
    : Renderable(false),
      maxSegmentLength(50.0 * UnitScale),
      perspectiveDistance(50000.0 * UnitScale),
      height(depth),
      position(start),
      cloud(owner),
      stream(s)
{
    {
        Platform::ScopedLock lock(&LightningMutex());
        ++g_bolts;
        if (!g_parameters) g_parameters = new LightningParameters();
        parameters = g_parameters;
    }
    Configuration::GetDouble("lightning-initial-thickness", initialThickness);
    Configuration::GetInt("lightning-max-segments-per-branch", maxSegmentsPerBranch);
    // Lengths are configured in metres and kept in world units, so they are scaled after reading;
    // read straight into the member, as the unitless settings are, the value would miss UnitScale.
    maxSegmentLength = ConfigDouble("lightning-max-segment-length", 50.0) * UnitScale;
    Configuration::GetDouble("lightning-max-segment-angle", maxSegmentAngle);
    Configuration::GetDouble("lightning-max-branch-probability", maxBranchProbability);
    Configuration::GetDouble("lightning-min-branch-thickness", minBranchThickness);
    Configuration::GetDouble("lightning-max-branch-thickness", maxBranchThickness);
    Configuration::GetDouble("lightning-thickness-reduction", thicknessReduction);
    Configuration::GetDouble("lightning-max-discharge-period", maxDischargePeriod);
    perspectiveDistance = ConfigDouble("lightning-perspective-distance", 50000.0) * UnitScale;
    Configuration::GetInt("lightning-discharge-ms", dischargeMs);

    if (cloud) {
        // Drawn behind its cloud, among the rain shafts it comes down
        // between, which take the same bias: sorted behind all of them, by
        // the cloud's whole size, it stood under the rain behind it too.
        double x = 0.0, z = 0.0, y = 0.0;
        cloud->GetSize(&x, &z, &y);
        // Half the diagonal of the cloud's box, for which the order of the three sizes does not
        // matter: 6 by 8 by 24 units give a diagonal of 26 and a bias of 13.
        SetDepthBias(0.5 * Vector3(x, y, z).Length());
    }
    // Comes last because growing reads the settings and hands the shared parameters to each
    // branch. Without a generator the bolt has no branches, draws nothing, and its channel is the
    // single point at its start.
    if (random) GenerateBranches(random);
}

Lightning::~Lightning()
{
    // The branches hold pointers to the shared record, so they go before the count drops and the
    // record may be deleted.
    DeleteBranches();
    Platform::ScopedLock lock(&LightningMutex());
    if (--g_bolts == 0) {
        delete g_parameters;
        g_parameters = nullptr;
    }
}

void Lightning::DeleteBranches()
{
    // Each branch returns its vertex buffer through the stream, so the stream has to outlive the
    // bolt.
    for (LightningBranch* branch : branches) delete branch;
    branches.clear();
}

// Height of p along the vertical of the stream camera's basis. For points relative to the bolt's
// start, the start is 0 and the ground end is near -height.
double Lightning::LocalUp(const Vector3& p) const
{
    return stream ? ToLocal(stream->GetCamera()->GetBasis3x3(), p).y : p.y;
}

Vector3 Lightning::NextPoint(const Vector3& p, double baseTheta, double basePhi, RandomNumberGenerator* random,
                             double* theta, double* phi) const
{
    // Both angles are drawn evenly from base - a to base + a: at 50 degrees, a draw of 0.75 turns
    // the segment by +25. The length is drawn from zero up to the maximum, so a default segment
    // averages 25 m.
    const double a = DegreesToRadians(maxSegmentAngle);
    *theta = baseTheta + random->UniformRandomDouble() * 2.0 * a - a;
    *phi = basePhi + random->UniformRandomDouble() * 2.0 * a - a;
    const double length = random->UniformRandomDouble() * maxSegmentLength;
    // theta from straight down, phi around the vertical.
    const Vector3 step(std::cos(*phi) * std::sin(*theta) * length, -std::cos(*theta) * length,
                       -std::sin(*theta) * std::sin(*phi) * length);
    return p + (stream ? ToWorld(step, stream->GetCamera()->GetBasis3x3()) : step);
}

void Lightning::GenerateBranches(RandomNumberGenerator* random)
{
    DeleteBranches();
    branchSegmentsLeft = kMaxBranchSegments;
    auto* main = new LightningBranch(initialThickness, true, parameters, stream);
    channelStart = Vector3();
    Vector3 p = channelStart;
    // A height of zero or less fails the test at once, which leaves one point and also keeps the
    // divisions by height below, here and in GrowBranch, from running.
    main->points.push_back(p);
    // A channel whose segments cannot reach the depth stops at a bound.
    for (int segment = 0; LocalUp(p) > -height && segment < kMaxMainSegments; ++segment) {
        double theta = 0.0, phi = 0.0;
        // The base angles stay 0 for the whole main channel, so each segment jitters around
        // straight down and the turns do not add up to a drift.
        p = NextPoint(p, 0.0, 0.0, random, &theta, &phi);
        main->points.push_back(p);
        const double r = random->UniformRandomDouble();
        // The chance grows linearly with depth: with the default 0.15 it is 0.075 halfway down and
        // 0.15 at full depth.
        const double probability = std::fabs(LocalUp(p)) / height * maxBranchProbability;
        if (probability > r) {
            const double thickness =
                (minBranchThickness + random->UniformRandomDouble() * (maxBranchThickness - minBranchThickness)) *
                initialThickness;
            // The cast rounds down, so with the default 30 a draw below 1/30 gives no segments and
            // a branch that is only its starting point.
            const int segments = static_cast<int>(random->UniformRandomDouble() * maxSegmentsPerBranch);
            branches.push_back(GrowBranch(p, theta, phi, thickness, segments, random));
        }
    }
    channelEnd = p;
    // Added after its side branches, so Draw, which goes through the list in order, paints the
    // main channel last.
    branches.push_back(main);
    for (LightningBranch* branch : branches) branch->UpdateVertexBuffer();
}

// Keeps the angles of the segment it split from as its base throughout, so a side branch heads on
// in that direction. A child gets k - 1 segments, fewer than its parent had left, which ends the
// recursion; branchSegmentsLeft is shared by all side branches and caps their total.
LightningBranch* Lightning::GrowBranch(const Vector3& start, double baseTheta, double basePhi, double thickness,
                                       int segments, RandomNumberGenerator* random)
{
    auto* branch = new LightningBranch(thickness, false, parameters, stream);
    branch->points.push_back(start);
    Vector3 p = start;
    for (int k = segments; k >= 1 && branchSegmentsLeft > 0; --k) {
        --branchSegmentsLeft;
        double theta = 0.0, phi = 0.0;
        p = NextPoint(p, baseTheta, basePhi, random, &theta, &phi);
        branch->points.push_back(p);
        const double y = LocalUp(p);
        // Tested after the point is stored, so a branch may end one segment below the depth but
        // does not split there.
        if (y < -height) break;
        const double r = random->UniformRandomDouble();
        if (r < std::fabs(y) / height * maxBranchProbability)
            branches.push_back(GrowBranch(p, theta, phi, thickness * thicknessReduction, k - 1, random));
    }
    return branch;
}

Vector3* Lightning::GetWorldPosition(Vector3* out, ThreadCameraStreamData* s)
{
    Vector3 base;
    if (cloud) cloud->GetWorldPosition(&base, s);
    *out = base + position;
    return out;
}

Vector3* Lightning::GetSortPosition(Vector3* out, Camera* camera, ThreadCameraStreamData* s)
{
    GetWorldPosition(out, s);
    const Camera* frame = camera ? camera : (stream ? stream->GetCamera() : nullptr);
    // Half the depth below the start, along the local vertical; the side branches and the sideways
    // wander of the channel are not counted.
    if (frame) *out -= ToWorld(Vector3(0.0, 0.5 * height, 0.0), frame->GetBasis3x3());
    return out;
}

double Lightning::GetDistanceToChannel(const Vector3& p) const
{
    const Vector3 a = position + channelStart, b = position + channelEnd;
    const Vector3 ab = b - a;
    const double lengthSquared = ab.SquaredLength();
    // Projects p on the straight line from start to end and clamps to its ends, so a point above
    // the start is measured to the start itself. A channel of zero length has no direction and is
    // treated as a point.
    const double t = lengthSquared > 0.0 ? Clamp((p - a).Dot(ab) / lengthSquared, 0.0, 1.0) : 0.0;
    return (p - (a + ab * t)).Length();
}

int Lightning::ForceStrike(const FrameContext* context, bool on)
{
    nextStrike = Now(context);
    // Exempts this strike from the dischargeMs test in UpdateSchedule: with 500 ms, a request
    // served 700 ms late still strikes, but one later than maxDischargePeriod does not.
    strikeRequested = true;
    const int mode = DischargeMode(cloud);
    if (mode == LightningDischargeMode::FireOnOff) forcedOn = on;
    return mode;
}

const Color* Lightning::GetGlowColor() const
{
    return &parameters->glowColor;
}

void Lightning::UpdateSchedule(int pass, const FrameContext* context, ThreadCameraStreamData* s)
{
    if (pass != 1) return;
    const std::uint32_t now = Now(context);
    // A schedule never made, or one that fell more than a period behind,
    // only reschedules; so does a strike the schedule set that was over
    // before this update came: started now instead, every strike due in a
    // long frame (or while the clock ran on between frames) would flash
    // together.
    const double late = static_cast<double>(now - nextStrike);
    // With the default 500 ms, a scheduled strike due at 10000 fires when seen at 10016 and is
    // only rescheduled when seen at 10700.
    const bool lapsed = nextStrike == 0 || late > maxDischargePeriod || (!strikeRequested && late > dischargeMs);
    // The clock has gone back behind the last strike. Pulling both times to now lets the due test
    // pass and set a new time, instead of waiting for the old clock value to come round.
    if (now < strikeStart) nextStrike = strikeStart = now;

    ThreadCameraStreamData* own = s ? s : stream;
    RandomNumberGenerator* random = context ? context->random : nullptr;
    if (parameters->uniqueRandom && own) random = own->GetRandomNumberGenerator();
    const int mode = DischargeMode(cloud);
    if (now >= nextStrike) {
        strikeRequested = false;
        if (mode == LightningDischargeMode::AutoDischarge) {
            const double r = random ? random->UniformRandomDouble() : 0.0;
            // A draw of 0.25 with the default period of 20000 ms puts the next strike 5 seconds
            // from now.
            nextStrike = now + static_cast<std::uint32_t>(r * maxDischargePeriod);
        } else {
            // Outside AutoDischarge nothing recurs by itself; ForceStrike or ResetSchedule brings
            // nextStrike back into reach.
            nextStrike = kNever;
        }
        if (!lapsed) {
            if (mode != LightningDischargeMode::FireOnOff) strikeStart = now;
            CloudLayer* deck = cloud ? cloud->GetLayer() : nullptr;
            Vector3 where;
            GetWorldPosition(&where, own);
            if (deck) deck->NotifyLightningListeners(where);
        }
    }
    // Worked out after strikeStart is set, so a strike shows in the update that starts it. The
    // window excludes its end: from 10000 with 500 ms, 10499 is the last visible millisecond. The
    // sum is taken in double because it could wrap in 32 bits.
    striking = mode == LightningDischargeMode::FireOnOff
                   ? forcedOn
                   : strikeStart <= now && static_cast<double>(now) < static_cast<double>(strikeStart) + dischargeMs;
}

bool Lightning::QueueForPass(int pass, const FrameContext* context, ThreadCameraStreamData* s)
{
    Configuration::GetInt("lightning-discharge-ms", dischargeMs);
    Configuration::GetDouble("lightning-max-discharge-period", maxDischargePeriod);
    // Relies on UpdateSchedule having run for this pass, since it sets striking and strikeStart.
    if (pass == 1 && striking) {
        const double t = static_cast<double>(Now(context) - strikeStart);
        // Falls in a straight line: 125 ms into a 500 ms discharge it is 0.75.
        dischargeFraction = dischargeMs > 0 ? Clamp(1.0 - t / dischargeMs, 0.0, 1.0) : 0.0;
        flashIntensity = FlashIntensityAt(t);
        ThreadCameraStreamData* own = s ? s : stream;
        if (own) own->GetRenderer()->AddRenderable(this);
    }
    return true;
}

void Lightning::Draw(const FrameContext* context, Camera* camera, Camera* viewCamera, BillboardMatrixSource*,
                     ViewPositionSource*, bool, ThreadCameraStreamData* s)
{
    ThreadCameraStreamData* own = s ? s : stream;
    if (!own || !camera) return;
    if (!viewCamera) viewCamera = camera;
    double d = 0.0;
    if (context) {
        if (own->IsInShadowMap()) return;
        Vector3 middle;
        GetSortPosition(&middle, camera, own);
        d = (camera->GetPosition() - middle).Length();
        const double fog = Clamp(own->GetBillboardRenderingParameters()->GetFogDensity() * d, 0.0, 1.0);
        // Squaring keeps near bolts bright: a density times distance of 0.5 still leaves 0.75, and
        // 1 or more hides the bolt.
        fogFade = static_cast<float>(Clamp(1.0 - fog * fog, 0.0, 1.0));
    }
    Renderer* renderer = own->GetRenderer();
    renderer->UnbindShader();
    renderer->EnableLighting(false);
    for (int unit = 0; unit < 8; ++unit) renderer->DisableTexture(unit);
    renderer->EnableBlending(kBlendSourceAlpha, kBlendOneMinusSourceAlpha, true);

    Vector3 where;
    GetWorldPosition(&where, own);
    // Branch points are relative to the bolt's start, so one translation places them all. It goes
    // on a copy, which leaves the caller's camera as it was for the restore below.
    Camera placed(*viewCamera);
    placed.MultiplyModelview(Translation(where));
    renderer->SetModelviewMatrix(placed.GetModelview());
    renderer->EnableTexture2D(false);
    renderer->EnableDepthReads(true);

    // Line widths are not shrunk by perspective, so distance does it here: 25 km of the default 50
    // km halves them, and from 50 km on they are 0. A perspective distance of zero or less turns
    // this off.
    const double scale = perspectiveDistance > 0.0 ? 1.0 - std::min(1.0, d / perspectiveDistance) : 1.0;
    for (LightningBranch* branch : branches) DrawBranch(renderer, branch, scale);

    renderer->SetModelviewMatrix(viewCamera->GetModelview());
    renderer->EnableTexture2D(true);
}

void Lightning::DrawBranch(Renderer* renderer, LightningBranch* branch, double scale)
{
    const double glowWidth = parameters->glowWidth * branch->thickness;
    // The main channel flickers while the side branches fade steadily to nothing by the end of the
    // discharge.
    const double f = (branch->isMain ? GetFlashIntensity() : GetDischargeFraction()) * GetFogFade();
    Color glow = parameters->glowColor, core = parameters->color;
    glow.a = static_cast<float>(glow.a * f);
    core.a = static_cast<float>(core.a * f);
    branch->UpdateVertexBuffer();

    const bool fog = renderer->IsFogEnabled();
    // The fade is already in the alpha, so the renderer's own fog would count it twice; its
    // earlier state is put back at the end.
    renderer->EnableFog(false);
    renderer->EnableBackfaceCulling(false);
    void* vertices = branch->vertexBuffer ? branch->vertexBuffer->GetHandle() : nullptr;
    const unsigned count = static_cast<unsigned>(branch->points.size());
    auto strip = [&](const Color& colour, double width) {
        if (!renderer->DrawLineStrip(vertices, &colour.r, count, static_cast<float>(width)))
            renderer->DrawAALines(&colour.r, width, &branch->points);
    };
    // The test uses the width before distance scaling, so a branch does not lose its glow by being
    // far away. At the default 1.5, a thickness of 0.72 glows (1.08) and 0.576 does not (0.864).
    if (glowWidth > 1.0) strip(glow, glowWidth * scale);
    strip(core, scale * branch->thickness);
    renderer->EnableFog(fog);
}

} // namespace Welkara
