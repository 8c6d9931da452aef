// A cumulus cloud's voxel grid: building it, its extent, culling, fading,
// ray tests, the lean in the wind and the lighting of its voxels.
#include "CumulusCloud.h"

#include "CloudImpostor.h"
#include "CumulusCloudCompilationOperation.h"
#include "CumulusCloudRenderingParameters.h"
#include "Voxel.h"
#include "clouds/CloudGrowthFrame.h"
#include "clouds/LocalFrame.h"

#include "core/ConfigValue.h"

#include <Welkara/AtmosphericConditions.h>
#include <Welkara/Extension/CloudDeck.h>
#include <Welkara/Extension/BillboardBufferProvider.h>
#include <Welkara/Extension/BillboardRenderingParameters.h>
#include <Welkara/Extension/MathFunctions.h>
#include <Welkara/Extension/QuadBatches.h>
#include <Welkara/FrameContext.h>
#include <Welkara/MillisecondTimer.h>
#include <Welkara/RandomNumberGenerator.h>
#include <Welkara/ThreadCameraStreamData.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Welkara {

namespace {

// A voxel on the lighting's list: its level and, once read, its position.
struct LitVoxel {
    Voxel* voxel;
    int level;
    float position[3];
};
// How many places ahead on the list the lighting's walks ask for a voxel.
constexpr std::size_t kLitAhead = 16;

// How far the lean moved a level from where it stood upright: the step per
// level times the level's distance from the mean level.
void LeanOffset(const Vector3& lean, double level, double meanLevel, float* x, float* z)
{
    const double fromMean = level - meanLevel;
    *x = static_cast<float>(lean.x * fromMean);
    *z = static_cast<float>(lean.z * fromMean);
}

// What the lighting's first walk over a cloud's voxels gathers, level by
// level: the sums of a straight line through the voxels' (x, z) against
// their level, which finds the step by which the wind moved each level over
// the one below (in a restored cloud too), and each level's range of x and
// z, from which the range of the voxels with that lean taken back follows:
// the lean moves a whole level by one step.
class LevelFit {
public:
    explicit LevelFit(int levels) : levels_(std::max(levels, 0)), ranges(4 * static_cast<std::size_t>(levels_), kNone)
    {
        for (std::size_t r = 1; r < ranges.size(); r += 2) ranges[r] = -kNone;
    }

    void Add(int level, const float p[3])
    {
        const double k = static_cast<double>(level);
        n += 1.0;
        sk += k;
        skk += k * k;
        sx += p[0];
        skx += k * p[0];
        sz += p[2];
        skz += k * p[2];
        float* range = &ranges[4 * static_cast<std::size_t>(level)];
        range[0] = std::min(range[0], p[0]);
        range[1] = std::max(range[1], p[0]);
        range[2] = std::min(range[2], p[2]);
        range[3] = std::max(range[3], p[2]);
    }

    // The step (x, z) per level, and the voxels' mean level, around which
    // the cloud leans.
    Vector3 Lean(double voxelSize, double* meanLevel) const
    {
        *meanLevel = n > 0.0 ? sk / n : 0.0;
        const double spread = n * skk - sk * sk;
        if (!(spread > 0.0)) return Vector3();
        const Vector3 lean((n * skx - sk * sx) / spread, 0.0, (n * skz - sk * sz) / spread);
        // The voxels' jitter alone tilts the line by a little: a cloud leaning
        // less than half a voxel from base to top stands upright.
        return lean.Length() * (levels_ - 1) < 0.5 * voxelSize ? Vector3() : lean;
    }

    // The range of x (lo[0], hi[0]) and z (lo[1], hi[1]) of the voxels with
    // the lean taken back, the same as from each voxel's own: the voxels of
    // a level move back by one step, so its lowest stays its lowest, rounding
    // and all. False without voxels.
    bool UprightRange(const Vector3& lean, double meanLevel, float lo[2], float hi[2]) const
    {
        lo[0] = lo[1] = kNone;
        hi[0] = hi[1] = -kNone;
        bool any = false;
        for (int level = 0; level < levels_; ++level) {
            const float* range = &ranges[4 * static_cast<std::size_t>(level)];
            if (range[0] > range[1]) continue;
            float x = 0.0f, z = 0.0f;
            LeanOffset(lean, level, meanLevel, &x, &z);
            lo[0] = std::min(lo[0], range[0] - x);
            hi[0] = std::max(hi[0], range[1] - x);
            lo[1] = std::min(lo[1], range[2] - z);
            hi[1] = std::max(hi[1], range[3] - z);
            any = true;
        }
        return any;
    }

private:
    static constexpr float kNone = std::numeric_limits<float>::max();
    int levels_;
    double n = 0.0, sk = 0.0, skk = 0.0, sx = 0.0, skx = 0.0, sz = 0.0, skz = 0.0;
    // Per level: lowest and highest x, lowest and highest z; a level without
    // voxels has its lowest above its highest.
    WkVector<float> ranges;
};

} // namespace

const std::uint8_t CumulusCloud::kTowerAtlasCells[14] = {1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 14, 15, 16};
const std::uint8_t CumulusCloud::kBillowAtlasCells[4] = {9, 13, 8, 9};

CumulusCloud::CumulusCloud(CloudDeck* deck, double random, bool layout, bool indirect,
                           ThreadCameraStreamData* owner)
    : Cloud(deck, random), shaderLayout(layout), bindlessIndirect(indirect), stream(owner)
{
    SetFill(Fill::kBillboards);
    Configuration::GetBool("lazy-voxel-creation", lazyVoxels);
    // Growing clouds need every billboard at hand.
    if (deck && deck->GetGrowthAnimation()) lazyVoxels = false;
    Configuration::GetInt("cumulus-minimum-spin-height", minimumSpinHeight);
    Configuration::GetFloat("cumulus-voxel-flattening", flattening);
    Configuration::GetBool("cumulus-billboards-per-cloud", billboardsPerCloud);
    Configuration::GetDouble("billboard-world-screen-blend-factor", worldScreenBlendFactor);
}

CumulusCloud::~CumulusCloud()
{
    DeleteVoxels();
    delete batches;
    delete compilation;
    delete impostor;
    ReleaseShadow();
}

void CumulusCloud::DeleteVoxels()
{
    for (Voxel* voxel : voxels) delete voxel;
    voxels.clear();
    visibleVoxels.clear();
    nx = ny = nz = 0;
}

void CumulusCloud::AllocateGrid(int countX, int countY, int countZ)
{
    DeleteVoxels();
    nx = countX;
    ny = countY;
    nz = countZ;
    voxels.assign(static_cast<std::size_t>(nx) * ny * nz, nullptr);
}

void CumulusCloud::SetBatches(QuadBatches* compiled)
{
    if (compiled == batches) return;
    delete batches;
    batches = compiled;
}

void CumulusCloud::CopyParameters(const CumulusCloudParameters& p)
{
    parameters = p;
    fadeTime = static_cast<unsigned>(p.timeStepInterval * 1000.0);
}

void CumulusCloud::TakeFogRefreshSlot(ThreadCameraStreamData* s)
{
    fogRefreshSlot = static_cast<std::int32_t>(s->GetCumulusCloudRenderingParameters()->NextFogRefreshCounter());
}

float CumulusCloud::VariedRadius(float r0, ThreadCameraStreamData* s) const
{
    const float variation = s->GetCumulusCloudRenderingParameters()->GetVoxelSizeVariation();
    const float size = static_cast<float>(voxelSize);
    return size + variation * size * (r0 - 0.5f);
}

namespace {

// Cells along a side: one at least, so that a side shorter than a voxel
// (no cells) hides no other side's count from the budget.
double SideCells(double length, double size)
{
    return std::max(1.0, std::floor(length / size));
}

double GridCells(double width, double height, double depth, double size)
{
    return SideCells(width, size) * SideCells(height, size) * SideCells(depth, size);
}

} // namespace

int CumulusCloud::VoxelJitter(double size)
{
    return static_cast<int>(std::min(size * 0.5, static_cast<double>(std::numeric_limits<int>::max()))) - 1;
}

double CumulusCloud::FitVoxelSize(double size, double w, double h, double d)
{
    if (GridCells(w, h, d, size) <= kMaxVoxels) return size;
    // The count falls as the size grows, down to one cell at the longest
    // side; halving the ratio between the bounds finds the step.
    double small = size, large = std::max({w, h, d});
    for (int i = 0; i < 64; ++i) {
        const double middle = std::sqrt(small * large);
        if (!(middle > small && middle < large)) break;
        if (GridCells(w, h, d, middle) <= kMaxVoxels) large = middle;
        else small = middle;
    }
    return large;
}

bool CumulusCloud::CreateVoxels(const CumulusCloudParameters& p, const FrameContext& context, ThreadCameraStreamData* s)
{
    CopyParameters(p);
    const double f = ConfigDouble("cumulus-minimum-voxel-size-factor", 0.25);
    voxelSize = p.voxelDimension;
    voxelSize = std::min(voxelSize, f * p.width);
    voxelSize = std::min(voxelSize, f * p.depth);
    const bool sized = std::isfinite(p.width) && std::isfinite(p.height) && std::isfinite(p.depth) &&
                       p.width >= 0.0 && p.height >= 0.0 && p.depth >= 0.0;
    if (!sized || !(voxelSize > 0.0) || !std::isfinite(voxelSize)) {
        // No cell size, or sizes no grid can take: the cloud stays empty.
        AllocateGrid(0, 0, 0);
        width = height = depth = 0.0;
        return true;
    }
    voxelSize = FitVoxelSize(voxelSize, p.width, p.height, p.depth);
    // Each count is within kMaxVoxels.
    AllocateGrid(static_cast<int>(p.width / voxelSize), static_cast<int>(p.height / voxelSize),
                 static_cast<int>(p.depth / voxelSize));

    RandomNumberGenerator* random = layer->GetRandomNumberGenerator();
    const bool hiRes = layer && layer->IsHighResolution();
    const double n = p.dropletsPerCubicCm;
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < nz; ++j)
            for (int k = 0; k < ny; ++k) {
                Voxel* voxel = nullptr;
                if (lazyVoxels) {
                    voxel = new Voxel(voxelSize, p.dropletSize, n);
                } else {
                    const float r0 = random->UniformRandomFloat();
                    bool tower = false;
                    std::uint8_t atlas = 0;
                    if (hiRes) {
                        const float r = random->UniformRandomFloat();
                        tower = ny > minimumSpinHeight && static_cast<float>(k) / static_cast<float>(ny) > r;
                        atlas = tower ? kTowerAtlasCells[random->UniformRandomIntRange(0, 13)]
                                      : kBillowAtlasCells[random->UniformRandomIntRange(0, 3)];
                    }
                    float angle = GetEpsilon(), rate = GetEpsilon();
                    if (!tower) RandomSpinAngleAndRate(random, static_cast<float>(p.maxSpinRate), &angle, &rate);
                    // The slot comes when the voxel is first drawn (AttachBillboards).
                    voxel = new Voxel(VariedRadius(r0, s), p.dropletSize, n, static_cast<float>(p.maxSpinRate), atlas,
                                      angle, rate, shaderLayout, BillboardBufferSlot());
                }
                voxels[Index(i, j, k)] = voxel;
            }

    const double margin = kMarginVoxels * voxelSize;
    width = (nx + 2) * voxelSize + margin;
    depth = (nz + 2) * voxelSize + margin;
    height = ny * voxelSize + margin;
    voxelsChanged = true;
    // Timed steps count from now, in the timer's milliseconds (as the growth
    // took them while the deck grows).
    if (const CloudGrowthFrame* frame = layer ? layer->GetGrowthFrame() : nullptr) {
        lastGrowthTime = frame->nowMs;
    } else {
        AtmosphericConditions* conditions = context.conditions;
        MillisecondTimer* timer = conditions ? conditions->GetMillisecondTimer() : nullptr;
        lastGrowthTime = timer ? timer->GetMilliseconds() : 0;
    }
    InitializeAutomaton(random, s);
    return true;
}

void CumulusCloud::CreateVoxelBillboard(Voxel* voxel, int k, RandomNumberGenerator* random,
                                        BillboardBufferProvider* provider, ThreadCameraStreamData* s)
{
    if (!voxel) return;
    if (lazyVoxels && !voxel->HasBillboard()) {
        const float r0 = random->UniformRandomFloat();
        bool tower = false;
        std::uint8_t atlas = 0;
        if (layer && layer->IsHighResolution()) {
            tower = true;
            if (ny > minimumSpinHeight)
                tower = static_cast<float>(k) / static_cast<float>(ny) > random->UniformRandomFloat();
            atlas = tower ? kTowerAtlasCells[random->UniformRandomIntRange(0, 13)]
                          : kBillowAtlasCells[random->UniformRandomIntRange(0, 3)];
        }
        voxel->InitializeBillboard(VariedRadius(r0, s), static_cast<float>(parameters.maxSpinRate), atlas, !tower,
                                   random, shaderLayout, nullptr);
    }
    voxel->AttachSlot(provider);
}

void CumulusCloud::AttachBillboards(BillboardBufferProvider* provider)
{
    auto drawn = [](const Voxel* voxel) {
        return voxel && (voxel->Has(Voxel::kCloud) || voxel->Has(Voxel::kVanishing));
    };
    // The cloud's new slots side by side, so that its puffs draw in one call.
    if (provider)
        provider->Reserve(4 * static_cast<int>(std::count_if(voxels.begin(), voxels.end(), [&](const Voxel* v) {
                              return drawn(v) && v->HasBillboard() && !v->GetSharedBuffer();
                          })));
    for (Voxel* voxel : voxels)
        if (drawn(voxel)) voxel->AttachSlot(provider);
}

void CumulusCloud::GetSize(double* outWidth, double* outDepth, double* outHeight) const
{
    *outWidth = width;
    *outDepth = depth;
    *outHeight = height;
}

bool CumulusCloud::VoxelRange(float lo[3], float hi[3]) const
{
    for (int a = 0; a < 3; ++a) {
        lo[a] = std::numeric_limits<float>::max();
        hi[a] = -lo[a];
    }
    bool any = false;
    for (const Voxel* voxel : voxels) {
        if (!voxel) continue;
        float p[3];
        voxel->GetPosition(p);
        for (int a = 0; a < 3; ++a) {
            lo[a] = std::min(lo[a], p[a]);
            hi[a] = std::max(hi[a], p[a]);
        }
        any = true;
    }
    return any;
}

void CumulusCloud::ComputeExtentFromVoxels()
{
    float lo[3], hi[3];
    const double margin = kMarginVoxels * voxelSize;
    if (!VoxelRange(lo, hi)) {
        width = height = depth = margin;
        return;
    }
    width = hi[0] - lo[0] + margin;
    height = hi[1] - lo[1] + margin;
    depth = hi[2] - lo[2] + margin;
}

void CumulusCloud::ShearByWind(double minimumSpeed, const Vector3& wind, ThreadCameraStreamData* s)
{
    if (nx <= 0 || ny <= 0 || !(voxelSize > 0.0)) return;
    const Vector3 w = ToLocal(layer ? layer->GetPlacingBasis(s) : s->GetCamera()->GetBasis3x3(), wind);
    const double top = (ny - 1) * voxelSize;
    const double speed = std::max(w.Length() * top / (nx * voxelSize), minimumSpeed);
    if (!(speed > 0.0)) return;
    const Vector3 reference = w * (top / speed) * 0.5;
    for (int k = 0; k < ny; ++k) {
        const Vector3 shift = w * (k * voxelSize / speed) - reference;
        for (int i = 0; i < nx; ++i)
            for (int j = 0; j < nz; ++j) {
                Voxel* voxel = voxels[Index(i, j, k)];
                if (!voxel) continue;
                float p[3];
                voxel->GetPosition(p);
                p[0] += static_cast<float>(shift.x);
                p[1] += static_cast<float>(shift.y);
                p[2] += static_cast<float>(shift.z);
                voxel->SetPosition(p);
            }
    }
    ComputeExtentFromVoxels();
    voxelsChanged = true;
}

bool CumulusCloud::IsCulled(Camera* camera, ThreadCameraStreamData* s)
{
    const Frustum& frustum = camera->GetFrustum();
    const Vector3& c = worldPosition;
    const double halfHeight = GetCullingHalfHeight(s);
    for (int i = 0; i < frustum.numPlanes; ++i) {
        const Vector4& n = frustum.planes[i];
        const double reach = std::fabs(n.x) * width * 0.5 + std::fabs(n.y) * halfHeight + std::fabs(n.z) * depth * 0.5;
        if (n.x * c.x + n.y * c.y + n.z * c.z + n.w < -reach) return true;
    }
    const FrameContext* context = layer ? layer->GetFrameContext() : nullptr;
    if (visibilityState == kHidden && context && context->conditions) {
        MillisecondTimer* timer = context->conditions->GetMillisecondTimer();
        if (timer && timer->GetMilliseconds() - fadeStartTime > fadeTime) return true;
    }
    // The shadows take no haze: only the eye's view loses a cloud to it.
    if (s->IsInShadowMap()) return false;
    const double threshold = s->GetCumulusCloudRenderingParameters()->GetCullFadeThreshold();
    return s->GetBillboardRenderingParameters()->GetFogFactor(worldPosition, camera) <= threshold ||
           HazeKept(camera, s) <= threshold;
}

double CumulusCloud::HazeKept(Camera* camera, ThreadCameraStreamData* s) const
{
    // From the cloud's middle, where its fog colour is read: a tall cloud
    // rises far out of the haze its base stands in.
    const Vector3 offset = worldPosition + camera->GetUpVector() * (height * 0.5) - camera->GetPosition();
    const Vector3 local = ToLocal(camera->GetBasis3x3(), offset);
    const double kept = s->GetBillboardRenderingParameters()->GetHazeKept(offset.Length(), local.y);
    const double reach = layer && layer->GetWrapAroundCamera()
                             ? 0.5 * std::min(layer->GetBaseLength(), layer->GetBaseWidth())
                             : 0.0;
    if (!(reach > 0.0)) return kept;
    constexpr double kFadeFrom = 0.8;
    const double t = Clamp((std::hypot(local.x, local.z) / reach - kFadeFrom) / (1.0 - kFadeFrom), 0.0, 1.0);
    return kept * (1.0 - t * t * (3.0 - 2.0 * t));
}

void CumulusCloud::StartFade(MillisecondTimer* timer, int state, float sign)
{
    if (visibilityState == state) return;
    fadeStartTime = timer ? timer->GetMilliseconds() : 0;
    // A zero fade time fades at once.
    const float seconds = static_cast<float>(fadeTime) * 0.001f;
    const float rate = seconds > 0.0f ? sign / seconds : sign * std::numeric_limits<float>::max();
    for (Voxel* voxel : voxels)
        if (voxel) voxel->SetFadeRate(rate);
    visibilityState = state;
    lightingDirty = true;
}

void CumulusCloud::Show(MillisecondTimer* timer, const FrameContext*)
{
    StartFade(timer, kShown, 1.0f);
}

void CumulusCloud::Hide(MillisecondTimer* timer, const FrameContext*)
{
    StartFade(timer, kHidden, -1.0f);
}

bool SolveQuadratic(double a, double b, double c, double* t0, double* t1)
{
    const double discriminant = b * b - 4.0 * a * c;
    if (discriminant < 0.0) return false;
    if (discriminant == 0.0) {
        *t0 = *t1 = -0.5 * b / a;
        return true;
    }
    const double root = std::sqrt(discriminant);
    const double q = b > 0.0 ? -0.5 * (b + root) : -0.5 * (b - root);
    *t0 = q / a;
    *t1 = c / q;
    if (*t0 > *t1) std::swap(*t0, *t1);
    return true;
}

bool CumulusCloud::IsInterior(int i, int j, int k) const
{
    if (i <= 0 || j <= 0 || k <= 0 || i >= nx - 1 || j >= nz - 1 || k >= ny - 1) return false;
    static const int kNeighbours[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const auto& d : kNeighbours) {
        const Voxel* neighbour = voxels[Index(i + d[0], j + d[1], k + d[2])];
        if (!neighbour || !neighbour->Has(Voxel::kCloud)) return false;
    }
    return true;
}

void CumulusCloud::IntersectRay(const Vector3& origin, const Vector3& direction, WkVector<double>* hits,
                                ThreadCameraStreamData* s)
{
    const bool cullInterior = s->GetCumulusCloudRenderingParameters()->GetCullInteriorVoxels();
    const Matrix3& basis = s->GetCamera()->GetBasis3x3();
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < nz; ++j)
            for (int k = 0; k < ny; ++k) {
                const Voxel* voxel = voxels[Index(i, j, k)];
                if (!voxel || !(voxel->Has(Voxel::kCloud) || voxel->Has(Voxel::kVanishing))) continue;
                if (cullInterior && IsInterior(i, j, k)) continue;
                float p[3];
                voxel->GetPosition(p);
                const Vector3 centre = worldPosition + ToWorld(Vector3(p[0], p[1], p[2]), basis);
                const Vector3 toOrigin = origin - centre;
                const double radius = voxel->GetRadius();
                double t0 = 0.0, t1 = 0.0;
                if (!SolveQuadratic(direction.SquaredLength(), 2.0 * direction.Dot(toOrigin),
                                    toOrigin.SquaredLength() - radius * radius, &t0, &t1))
                    continue;
                if (t0 >= 0.0) hits->push_back(t0);
                else if (t1 >= 0.0) hits->push_back(t1);
            }
}

void CumulusCloud::ComputeVoxelLighting(const Vector3& lightDirection, const Color& lightColor,
                                        ThreadCameraStreamData* s)
{
    if (!(width > 0.0) || !(height > 0.0) || !(depth > 0.0)) return;
    // A cloud leaning in the wind is lit where its voxels stood before the
    // lean, in the ellipsoid of its upright extent: around the leaning
    // voxels an upright ellipsoid would light or shade whole levels
    // together, with straight cuts between them. One walk over the voxels
    // finds the lean and the upright extent, a second lights them: the
    // voxels of a large deck are far more than the caches hold, each on
    // lines of its own, so the walks go down a list of them with their
    // positions and ask for the voxels a few places ahead.
    WkVector<LitVoxel> lit;
    const std::size_t columns = static_cast<std::size_t>(nx) * static_cast<std::size_t>(nz);
    for (std::size_t column = 0; column < columns; ++column)
        for (int k = 0; k < ny; ++k)
            if (Voxel* voxel = voxels[column * ny + k]) lit.push_back({voxel, k, {}});
    LevelFit fit(ny);
    for (std::size_t i = 0; i < lit.size(); ++i) {
        if (i + kLitAhead < lit.size()) __builtin_prefetch(lit[i + kLitAhead].voxel);
        lit[i].voxel->GetPosition(lit[i].position);
        fit.Add(lit[i].level, lit[i].position);
    }
    double meanLevel = 0.0;
    const Vector3 lean = fit.Lean(voxelSize, &meanLevel);
    const bool leaning = lean.x != 0.0 || lean.z != 0.0;
    double uprightWidth = width, uprightDepth = depth;
    float lo[2], hi[2];
    if (leaning && fit.UprightRange(lean, meanLevel, lo, hi)) {
        uprightWidth = hi[0] - lo[0] + kMarginVoxels * voxelSize;
        uprightDepth = hi[1] - lo[1] + kMarginVoxels * voxelSize;
    }
    const double halfWidth = uprightWidth * 0.5;
    const double d = (uprightWidth / (2.0 * height)) * (uprightWidth / (2.0 * height));
    const double g = (uprightWidth / uprightDepth) * (uprightWidth / uprightDepth);
    const Vector3 walk = -ToLocal(s->GetCamera()->GetBasis3x3(), lightDirection);
    const double a = walk.x * walk.x + d * walk.y * walk.y + g * walk.z * walk.z;

    const CumulusCloudRenderingParameters* rendering = s->GetCumulusCloudRenderingParameters();
    double attenuation = 0.0;
    if (layer && layer->IsHighResolution())
        attenuation = parameters.attenuationHiRes > 0.0 ? parameters.attenuationHiRes
                                                         : rendering->GetLightingAttenuationHiRes();
    else
        attenuation = parameters.attenuation > 0.0 ? parameters.attenuation : rendering->GetLightingAttenuation();
    const double k = parameters.albedo / (4.0 * Pi());
    const bool shaded = a > 0.0 && attenuation > 0.0;

    for (std::size_t i = 0; i < lit.size(); ++i) {
        if (i + kLitAhead < lit.size()) {
            const Voxel* ahead = lit[i + kLitAhead].voxel;
            __builtin_prefetch(&ahead->opticalDepth);
            __builtin_prefetch(&ahead->GetLitColor(), 1);
        }
        Voxel* voxel = lit[i].voxel;
        float* p = lit[i].position;
        if (leaning) {
            float x = 0.0f, z = 0.0f;
            LeanOffset(lean, lit[i].level, meanLevel, &x, &z);
            p[0] -= x;
            p[2] -= z;
        }
        const double b = 2.0 * (p[0] * walk.x + d * p[1] * walk.y + g * p[2] * walk.z);
        const double c = p[0] * p[0] + d * p[1] * p[1] + g * p[2] * p[2] - halfWidth * halfWidth;
        const double discriminant = b * b - 4.0 * a * c;
        double f = k * voxel->opticalDepth;
        if (discriminant >= 0.0 && shaded) {
            // Distance from the voxel to the ellipsoid's surface toward the light.
            const double t = (b + std::sqrt(discriminant)) / (2.0 * a);
            f *= 1.0 - Clamp(t / attenuation, 0.0, 1.0);
        }
        voxel->SetLitColor(static_cast<float>(lightColor.r * f), static_cast<float>(lightColor.g * f),
                           static_cast<float>(lightColor.b * f));
    }
}

} // namespace Welkara
