// A particle stratocumulus block: where it lies, whether it is in view, and
// its puffs drawn far to near from compiled quad batches.
#include "StratocumulusParticleCloud.h"

#include "StratocumulusParticleCloudLayer.h"
#include "StratocumulusParticleCloudQuadCompilationOperation.h"
#include "StratocumulusPuff.h"
#include "clouds/LocalFrame.h"
#include "core/BlendFactorCodes.h"
#include "core/ConfigValue.h"

#include <Welkara/AtmosphericConditions.h>
#include <Welkara/Camera.h>
#include <Welkara/Extension/BillboardMatrixSource.h>
#include <Welkara/Extension/BillboardRenderingParameters.h>
#include <Welkara/Extension/MathFunctions.h>
#include <Welkara/Extension/MetaballRenderingParameters.h>
#include <Welkara/Extension/MetaballTextureManager.h>
#include <Welkara/Extension/QuadBatches.h>
#include <Welkara/Extension/Renderer.h>
#include <Welkara/FrameContext.h>
#include <Welkara/MillisecondTimer.h>
#include <Welkara/ThreadCameraStreamData.h>
#include <Welkara/UnitScale.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace Welkara {

// The constructor of each block writes this again from the settings, so the value here holds only
// until the first block is made, and the last block made sets it for all decks.
double StratocumulusParticleCloud::resortThreshold = std::cos(DegreesToRadians(10.0));
int StratocumulusParticleCloud::resortBudget = 10;
// Draw only counts this up, so it has to be set back to 0 for each deck draw; left at the budget,
// no block would re-sort for a changed view any more.
int StratocumulusParticleCloud::resortCount = 0;

namespace {

// Takes a copy because Normalize works in place, so the caller's vector keeps its length.
Vector3 Normalized(Vector3 v)
{
    v.Normalize();
    return v;
}

// Scales red, green and blue and leaves alpha, which carries the puff's opacity rather than its
// light: a red of 0.9 becomes 0.72. It multiplies the colour the puff already has, so it must run
// once after each ComputeColor.
void ShadeUnderside(StratocumulusPuff* puff)
{
    Color c;
    puff->GetColor(&c);
    const float k = StratocumulusParticleCloud::kUndersideShade;
    puff->SetColor(Color(c.r * k, c.g * k, c.b * k, c.a));
}

// The puff's colour that share of the way to the light on the deck's top.
void LightFromAbove(StratocumulusPuff* puff, const Color& top, float share)
{
    Color c;
    puff->GetColor(&c);
    // A plain blend per channel: 0.72 under a top light of 1.0 with a share of 0.5 gives 0.86.
    // Alpha stays the puff's own.
    puff->SetColor(Color(c.r + (top.r - c.r) * share, c.g + (top.g - c.g) * share, c.b + (top.b - c.b) * share, c.a));
}

} // namespace

StratocumulusParticleCloud::StratocumulusParticleCloud(StratocumulusParticleCloudLayer* owner,
                                                       const Vector3& offset, double blockSize,
                                                       double deckThickness, double voxel,
                                                       ThreadCameraStreamData* s)
    : cellOffset(offset), size(blockSize), thickness(deckThickness), voxelSize(voxel), deck(owner), stream(s)
{
    colorRandomness = ConfigDouble("stratocumulus-particle-randomness", 0.1);
    ambientScattering = static_cast<float>(ConfigDouble("stratocumulus-particle-ambient-scattering", 1.0));
    // The deck reads the same setting to scatter its puffs in height, and Place sizes the culling
    // box with it, so the two must stay the same or puffs could stick out of the box and vanish
    // while in view.
    baseHeightVariation = ConfigDouble("stratocumulus-particle-base-height-variation", 1500.0) * UnitScale;
    resortThreshold = std::cos(DegreesToRadians(ConfigDouble("stratocumulus-particle-sort-angle", 10.0)));
    Configuration::GetInt("stratocumulus-particle-recompile-frame-limit", resortBudget);

    // With no stream to take textures from, or no texture manager on it, the texture stays null.
    ThreadCameraStreamData* textureStream = TextureStream(owner ? owner->GetFrameContext() : nullptr, s);
    if (textureStream)
        if (MetaballTextureManager* textures = textureStream->GetMetaballTextureManager())
            texture = textures->GetStratusTexture();
}

StratocumulusParticleCloud::~StratocumulusParticleCloud()
{
    for (StratocumulusPuff* puff : puffs) delete puff;
    delete batches;
    delete compilation;
}

void StratocumulusParticleCloud::SetBatches(QuadBatches* newBatches)
{
    // Handing in the batches already held must change nothing; without this check they would be
    // deleted and then kept.
    if (newBatches == batches) return;
    delete batches;
    batches = newBatches;
}

void StratocumulusParticleCloud::Place(const Matrix3& basis)
{
    if (!deck) return;
    // The drop is added, so a block sinking with the earth's curvature carries a negative one.
    // Only this sum and the basis decide whether the box is worked out again.
    const Vector3 local = placementPoint + cellOffset + Vector3(0.0, thickness * 0.5 + verticalDrop, 0.0);
    if (placed && local == lastLocalCenter && basis.IsEqual(lastBasis)) return;
    lastLocalCenter = local;
    // Half a voxel more than the block on each side, as puffs reach past its square: ten voxels of
    // 1000 give 5000 + 500 = 5500 from the centre.
    const double a = size * 0.5 + voxelSize * 0.5;
    // Puff centres spread half the height variation above and below the centre, and half the
    // deck's thickness is added for their bodies.
    const double b = baseHeightVariation * 0.5 + thickness * 0.5;
    int i = 0;
    for (double dx : {-a, a})
        for (double dy : {-b, b})
            for (double dz : {-a, a}) corners[i++] = ToWorld(local + Vector3(dx, dy, dz), basis);
    center = ToWorld(local, basis);
    lastBasis = basis;
    placed = true;
}

void StratocumulusParticleCloud::Replace()
{
    // Before the first Place there is no basis to reuse, so an unplaced block is left for its
    // first Place.
    if (placed) Place(lastBasis);
}

bool StratocumulusParticleCloud::UpdateCull(Camera* camera)
{
    const Frustum& frustum = camera->GetFrustum();
    const FrameContext* context = deck ? deck->GetFrameContext() : nullptr;
    // The far plane is the last.
    const int planes = context && context->cullBlocksWithoutFarPlane ? std::min(5, frustum.numPlanes)
                                                                                : frustum.numPlanes;
    culled = false;
    for (int p = 0; p < planes && !culled; ++p) {
        // A corner lying on the plane counts as outside. All eight must fail the same plane, so a
        // box beyond a corner of the frustum may be kept although it is out of view, but one that
        // reaches into the frustum is not dropped.
        culled = std::all_of(std::begin(corners), std::end(corners),
                             [&](const Vector3& c) { return frustum.planes[p].PlaneDistance(c) <= 0.0; });
    }
    return culled;
}

void StratocumulusParticleCloud::MarkForRecompile()
{
    // A block without batches needs no flag, because Draw compiles it anyway.
    if (batches) batches->SetResortFlag(true);
}

double StratocumulusParticleCloud::TopLightShare(double eyeHeight, double puffHeight, double reach, double spread)
{
    // A puff without height has no upper face, and dividing by its reach would fail.
    if (reach <= 0.0) return 0.0;
    const double above = Clamp((eyeHeight - puffHeight) / reach, 0.0, 1.0);
    const double depth = spread + 2.0 * reach;
    // Measures the puff's top against the full depth of the puffs. With a spread of 1500 and a
    // reach of 500 the depth is 2500: a puff at 750 gets 1.0, one at 0 gets 0.7 and one at -750
    // gets 0.4. An eye 250 above the middle puff halves its 0.7 to 0.35.
    return above * Clamp((puffHeight + 0.5 * spread + 2.0 * reach) / depth, 0.0, 1.0);
}

bool StratocumulusParticleCloud::Draw(double fade, const Matrix3&, const CloudLight& light, const Color* topLight,
                                      const FrameContext* context, Camera* camera, Camera* placedCamera,
                                      BillboardMatrixSource* matrixSource, ThreadCameraStreamData* s)
{
    if (culled || fade < 0.01) return true;
    Renderer* renderer = s->GetRenderer();
    BillboardRenderingParameters* billboards = s->GetBillboardRenderingParameters();
    MetaballRenderingParameters* metaballs = s->GetMetaballRenderingParameters();
    renderer->EnableBlending(kBlendSourceAlpha, kBlendOneMinusSourceAlpha, false);
    renderer->EnableDepthReads(true);
    // The puffs are translucent: solid things drawn before hide them, but they must not hide each
    // other through the depth buffer, which is why their order matters.
    renderer->EnableDepthWrites(false);
    billboards->SetFogEnabled(false);
    // Has to come before the sort, which reads this offset back to find where each puff lies.
    metaballs->SetPositionOffset(center);

    // Re-sort when the view of the block turned far enough, or the eye rose
    // or sank by half the deck's thickness (which faces of the puffs it sees,
    // tops or undersides, and so their light, changes with its height),
    // within the budget of re-sorts of this deck draw.
    const Vector3& eye = camera->GetPosition();
    // Over budget, lastSortPosition stays as it was, so the block still counts as turned and gets
    // its chance in a later draw.
    if (resortCount < resortBudget) {
        const Vector3 a = Normalized(eye - center);
        const Vector3 c = Normalized(lastSortPosition - center);
        const double climb = ToLocal(s->GetCamera()->GetBasis3x3(), eye - lastSortPosition).y;
        // At the default 10 degrees the threshold is about 0.985, so a view turned by 15 degrees,
        // with a cosine of 0.966, asks for a re-sort.
        if (std::fabs(a.Dot(c)) < resortThreshold || std::fabs(climb) > 0.5 * thickness) {
            lastSortPosition = eye;
            if (batches) {
                batches->SetResortFlag(true);
                ++resortCount;
            }
        }
    }

    AtmosphericConditions* conditions = context ? context->conditions : nullptr;
    MillisecondTimer* timer = conditions ? conditions->GetMillisecondTimer() : nullptr;
    const unsigned now = timer ? timer->GetMilliseconds() : 0;
    const BillboardMatrixSource sourceCopy = matrixSource ? *matrixSource : BillboardMatrixSource(camera);

    // Rebuilds asked for by MarkForRecompile, and the first compilation, come through here without
    // counting against the budget.
    if (!batches || batches->GetResortFlag()) {
        // Far puffs first, by their squared distance from the eye.
        const Matrix3& basis = s->GetCamera()->GetBasis3x3();
        const Vector3& from = *metaballs->GetCameraPosition();
        WkVector<std::pair<double, StratocumulusPuff*>> keyed;
        keyed.reserve(puffs.size());
        // Each distance is worked out once and kept beside its puff, so the sort compares plain
        // numbers.
        for (StratocumulusPuff* puff : puffs) {
            float p[3];
            puff->GetPosition(p);
            const Vector3 at = metaballs->GetPositionOffset() + ToWorld(Vector3(p[0], p[1], p[2]), basis);
            keyed.emplace_back((from - at).SquaredLength(), puff);
        }
        // Stable, so puffs at equal distances keep their order from the last sort and do not swap
        // places between rebuilds.
        std::stable_sort(keyed.begin(), keyed.end(), [](const auto& x, const auto& y) { return y.first < x.first; });
        for (std::size_t i = 0; i < keyed.size(); ++i) puffs[i] = keyed[i].second;
        // A puff reaches its radius up and down, flattened as the billboards are.
        const double eyeHeight = ToLocal(basis, from - center).y;
        const double flattening = billboards->GetFlattening();
        for (StratocumulusPuff* puff : puffs) {
            // Two fades multiply: the one for the deck's visible fraction, which can change later,
            // and the one fixed at seeding.
            puff->SetOpacity(puff->visibilityFade * puff->gradient);
            puff->SetLitColor(light.direct.r, light.direct.g, light.direct.b);
            puff->ComputeColor(true, colorRandomness, light.ambient, ambientScattering, s);
            // Shaded before the top light is blended in, so that light is not darkened along with
            // the underside.
            ShadeUnderside(puff);
            if (!topLight) continue;
            float p[3];
            puff->GetPosition(p);
            const double share =
                TopLightShare(eyeHeight, p[1], puff->GetRadius() * flattening, baseHeightVariation);
            if (share > 0.0) LightFromAbove(puff, *topLight, static_cast<float>(share));
        }
        // Made at the first compilation and kept for later ones, with the handedness of the camera
        // of that time.
        if (!compilation) compilation = new StratocumulusParticleCloudQuadCompilationOperation(camera->IsRightHanded());
        if (compilation) {
            compilation->Prepare(this, texture, fade, context ? context->outputScale : 1.0f, now,
                                 *placedCamera, sourceCopy);
            compilation->Execute(s);
        }
    } else {
        BillboardMatrixSource drawSource = sourceCopy;
        batches->Draw(texture, fade, context, now, placedCamera, &drawSource, false, s);
    }
    // Undoes the switch above; the early return for a culled or faded block comes before the fog
    // is touched.
    billboards->SetFogEnabled(true);
    return true;
}

} // namespace Welkara
