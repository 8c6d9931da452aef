// The particle stratocumulus deck: its settings and per-stream records,
// seeding from the coverage image, and where its blocks lie (altitude,
// position, wrapping, the earth's curvature, wind) and which puffs show.
#include "StratocumulusParticleCloudLayer.h"

#include "StratocumulusDeckMakers.h"
#include "StratocumulusParticleCloud.h"
#include "StratocumulusPuff.h"
#include "clouds/LocalFrame.h"
#include "core/BoundedSetting.h"
#include "core/ConfigValue.h"
#include "core/TGALoader.h"

#include <Welkara/AtmosphericConditions.h>
#include <Welkara/Extension/BillboardBufferProvider.h>
#include <Welkara/Extension/BillboardShader.h>
#include <Welkara/Extension/CloudLayerTcsUserData.h>
#include <Welkara/Extension/MathFunctions.h>
#include <Welkara/Extension/Renderer.h>
#include <Welkara/FrameContext.h>
#include <Welkara/RandomNumberGenerator.h>
#include <Welkara/ThreadCameraStreamData.h>
#include <Welkara/UnitScale.h>

#include <algorithm>
#include <cmath>

namespace Welkara {

namespace {

// Brings v back inside (centre - half, centre + half] by whole steps of
// 2 half - size; only called with half > size, so the step is positive.
double WrapInto(double v, double centre, double half, double size)
{
    // With centre 0, half 10000 and size 5000 the step is 15000, so a block at 10500 goes to
    // -4500. A value already inside comes back unchanged, to the bit, and WrapClouds relies on
    // that to tell which blocks moved.
    const double step = 2.0 * half - size;
    if (v > centre + half) v -= std::ceil((v - (centre + half)) / step) * step;
    else if (v < centre - half) v += std::ceil(((centre - half) - v) / step) * step;
    return v;
}

// Whole voxels along a side of the deck: none for a side or voxel of no
// length, and at most a million, so that no length overflows the count.
int VoxelsAlong(double length, float voxelSize)
{
    // A part of a voxel at the end is cut off: 20500 over 1000 gives 20. The test below is written
    // as greater than zero so that a negative length or one that is not a number also gives none.
    const double voxels = voxelSize > 0.0f ? length / voxelSize : 0.0;
    return voxels > 0.0 ? static_cast<int>(std::min(voxels, 1e6)) : 0;
}

} // namespace

// The record owns its blocks. DeleteClouds empties the list after deleting them, so none is
// deleted twice when the record goes later.
StratocumulusParticleCloudLayerTcsUserData::~StratocumulusParticleCloudLayerTcsUserData()
{
    for (StratocumulusParticleCloud* cloud : clouds) delete cloud;
}

StratocumulusParticleCloudLayer::StratocumulusParticleCloudLayer(const FrameContext* context)
    : CloudDeck(context), Renderable(true)
{
    // The deck's colour tints its puffs' sky light as well as the sun's.
    overrideReach = OverrideReach::kDirectAndAmbient;
    SetFill(Fill::kBillboards);
    voxelSize = static_cast<float>(ConfigDouble("stratocumulus-particle-voxel-size", 1000.0) * UnitScale);
    puffGradient = static_cast<float>(ConfigDouble("stratocumulus-particle-puff-gradient", 0.3));
    thicknessVariance = ConfigDouble("stratocumulus-particle-thickness-variance", 0.2);
    relightThreshold = std::cos(DegreesToRadians(ConfigDouble("cloud-light-change-angle", 1.0)));
    ambientBlend = static_cast<float>(ConfigDouble("stratocumulus-particle-ambient-blend", 0.5));
    diffuseScale = static_cast<float>(ConfigDouble("stratocumulus-diffuse-scale", 0.5));
    // Must be the setting the blocks read too: CreateBlock scatters the puffs over this height and
    // each block's culling box allows for it.
    baseHeightVariation = ConfigDouble("stratocumulus-particle-base-height-variation", 1500.0) * UnitScale;
    voxelFlattening = static_cast<float>(ConfigDouble("stratocumulus-voxel-flattening", 0.6));
}

CloudLayer* MakeStratocumulusParticleCloudLayer(const FrameContext* context)
{
    return new StratocumulusParticleCloudLayer(context);
}

// Looks only and makes nothing, so null means that this stream has not been seeded. The cast holds
// as long as the deck keeps no other type of record under its own key.
StratocumulusParticleCloudLayerTcsUserData* StratocumulusParticleCloudLayer::FindStreamRecord(
    ThreadCameraStreamData* stream) const
{
    if (!stream) return nullptr;
    return static_cast<StratocumulusParticleCloudLayerTcsUserData*>(FindUserData(stream));
}

// Makes the record on first use and hands it to the stream's user data. Seeding goes through here;
// the per-frame methods use FindStreamRecord and simply do nothing when there is no record.
StratocumulusParticleCloudLayerTcsUserData* StratocumulusParticleCloudLayer::GetStreamRecord(
    ThreadCameraStreamData* stream)
{
    if (!stream) return nullptr;
    StratocumulusParticleCloudLayerTcsUserData* record = FindStreamRecord(stream);
    if (record) return record;
    record = new StratocumulusParticleCloudLayerTcsUserData();
    if (record) KeepUserData(stream, record);
    return record;
}

// Empties the stream's record but keeps it, so a following SeedClouds can fill it again.
void StratocumulusParticleCloudLayer::DeleteClouds(ThreadCameraStreamData* stream)
{
    ThreadCameraStreamData* s = ResolveStream(stream);
    if (StratocumulusParticleCloudLayerTcsUserData* record = FindStreamRecord(s)) {
        for (StratocumulusParticleCloud* cloud : record->clouds) delete cloud;
        record->clouds.clear();
    }
    // Asks for the renderer only if there is one, since deleting clouds should not bring one into
    // being.
    if (s && s->GetRendererIfCreated()) {
        // Out of the renderer's queue and registrations too.
        RenderableListener* listener = s->GetRenderer()->GetRenderableListener();
        if (listener && HasListener(listener)) {
            // The listener is told while it is still registered, and only then let go.
            listener->RenderableBeingDeleted(this);
            RemoveListener(listener);
        }
    }
    CloudDeck::DeleteClouds(stream);
}

// Moves all blocks of a stream to the deck's present position, keeping their cell offsets. They
// are placed at once, and also marked, so that the next Update puts their height at the base
// altitude and places them again.
void StratocumulusParticleCloudLayer::ReanchorClouds(ThreadCameraStreamData* s)
{
    StratocumulusParticleCloudLayerTcsUserData* record = FindStreamRecord(s);
    CloudLayerTcsUserData* data = GetStreamData(s);
    if (!record || !data) return;
    Vector3 world;
    GetWorldPosition(&world, s);
    const Vector3 anchor = ToLocal(s->GetCamera()->GetBasis3x3(), world);
    for (StratocumulusParticleCloud* cloud : record->clouds) {
        cloud->SetPlacementPoint(anchor);
        cloud->Place(GetFrameBasis(data));
        cloud->SetNeedsPlacement(true);
    }
}

bool StratocumulusParticleCloudLayer::SetBaseAltitude(double altitude, bool captureFrame,
                                                      ThreadCameraStreamData* stream)
{
    if (!CloudLayer::SetBaseAltitude(altitude, captureFrame, stream)) return false;
    // Runs after the base class has taken the new altitude, because the anchor is read back from
    // the deck's world position.
    if (captureFrame) ReanchorClouds(ResolveStream(stream));
    return true;
}

bool StratocumulusParticleCloudLayer::SetLayerPosition(double east, double south, ThreadCameraStreamData* stream)
{
    if (!CloudLayer::SetLayerPosition(east, south, stream)) return false;
    ReanchorClouds(ResolveStream(stream));
    return true;
}

bool StratocumulusParticleCloudLayer::HasPrecipitationAtCamera(Camera* camera, ThreadCameraStreamData* stream)
{
    return IsCameraUnderPrecipitation(camera, stream);
}

// Tests the deck's slab and footprint, not its puffs, so a gap between puffs counts as inside. The
// height is compared with baseAltitude, which Update raises by the earth's radius in geocentric
// use, so the point must be measured the same way.
bool StratocumulusParticleCloudLayer::IsInsideCloud(double x, double y, double z, ThreadCameraStreamData* stream)
{
    if (!IsEnabledFor(stream)) return false;
    CloudLayerTcsUserData* data = GetStreamData(ResolveStream(stream));
    const Vector3 p = ToLocal(GetFrameBasis(data), Vector3(x, y, z));
    if (p.y < baseAltitude || p.y > baseAltitude + thickness) return false;
    return IsOverFootprint(p, data);
}

bool StratocumulusParticleCloudLayer::SeedClouds(const FrameContext* context, ThreadCameraStreamData* stream)
{
    if (!context || !IsRendererInitialized(context, stream)) return false;
    ThreadCameraStreamData* s = stream ? stream : context->defaultStream;
    if (!GetStreamRecord(s)) return false;
    const int columns = VoxelsAlong(baseLength, voxelSize), rows = VoxelsAlong(baseWidth, voxelSize);
    // Multiplied as long long, because two sides of a million voxels give 1e12, far beyond an int.
    // Refusing here, before anything is changed, leaves the old clouds and grid standing.
    if (static_cast<long long>(columns) * rows > kMaxVoxels) return false;
    // Each return from here on has to switch this off again, the failing one included.
    s->SetForceImmediate(true);
    // CreateBlock draws its numbers in a fixed order after this, so adding, removing or moving a
    // draw shifts all the puffs that follow.
    RestartRandom();
    gridX = columns;
    gridZ = rows;
    // The old clouds go before the image is loaded, so a missing or unsuitable image leaves the
    // stream with an empty deck.
    DeleteClouds(s);

    TGALoader image;
    // One byte per pixel: the coverage is an 8-bit grey image.
    if (!image.Load("stratus.tga") || image.GetBitsPerPixel() != 8 || image.GetWidth() <= 0 ||
        image.GetHeight() <= 0) {
        s->SetForceImmediate(false);
        return false;
    }
    // A block of at least one voxel, so that the rows advance, and at most
    // a side of the largest deck seeded: 2147483647 overflowed the walk,
    // which never ended.
    const int q = BoundedConfigInt("stratocumulus-particle-quad-size", 10, 1, 1000);
    // A grid of 25 voxels in blocks of 10 starts blocks at 0, 10 and 20; the last one hangs over
    // the edge, and CreateBlock skips its cells beyond the deck.
    for (int bx = 0; bx < gridX; bx += q)
        for (int bz = 0; bz < gridZ; bz += q) CreateBlock(bx, bz, q, image, context, s);
    s->SetForceImmediate(false);
    return true;
}

// Makes one block and a puff for each of its cells whose pixel is dark enough, then hands the
// block to the stream's record, which owns it from there. The block is added even when no cell
// gets a puff.
void StratocumulusParticleCloudLayer::CreateBlock(int bx, int bz, int q, const TGALoader& image,
                                                  const FrameContext* context, ThreadCameraStreamData* s)
{
    StratocumulusParticleCloudLayerTcsUserData* record = GetStreamRecord(s);
    CloudLayerTcsUserData* data = GetStreamData(s);
    if (!record || !data) return;
    RandomNumberGenerator* random = GetRandomNumberGenerator();
    const double v = voxelSize;
    const double half = q * 0.5;
    // Drawn in statements of their own, because C++ does not fix the order in which arguments of
    // one call are evaluated.
    const double r1 = random->UniformRandomDouble();
    const double r2 = random->UniformRandomDouble();
    // The block's centre measured from the deck's centre: for the first of ten-voxel blocks with
    // voxels of 1000 and a length of 20000 it is 5000 - 10000 = -5000, plus a tiny random shift.
    const Vector3 offset(v * (bx + half) - baseLength * 0.5 + (r1 - 0.5), 0.0,
                         v * (bz + half) - baseWidth * 0.5 + (r2 - 0.5));
    auto* cloud = new StratocumulusParticleCloud(this, offset, q * v, thickness, v, s);
    Vector3 world;
    GetWorldPosition(&world, s);
    cloud->SetPlacementPoint(ToLocal(s->GetCamera()->GetBasis3x3(), world));
    // A first position only: a new block starts out marked for placement, so the next Update sets
    // its height.
    cloud->Place(GetFrameBasis(data));

    // Density above 1 would wrap the byte threshold round to a thin deck.
    const auto threshold = static_cast<std::uint8_t>(static_cast<int>(Clamp(density, 0.0, 1.0) * 255.0));
    const float scale = static_cast<float>(ConfigDouble("stratocumulus-particles-voxel-scale", 1.5));
    BillboardShader* shader = s->GetBillboardShader(false);
    const bool layout = shader && shader->GetShader();
    BillboardBufferProvider* provider = s->GetBillboardBufferProvider();
    // Room for four vertices per cell, the most the block can need, as each cell makes one puff at
    // most.
    if (provider) provider->Reserve(4 * q * q);
    const unsigned char* pixels = image.GetPixels();
    const int width = image.GetWidth(), height = image.GetHeight();
    const double h = baseHeightVariation;
    for (int u = 0; u < q; ++u)
        for (int i = 0; i < q; ++i) {
            // The cell's place along the whole deck, not within the block, so the image is
            // stretched once over the deck: cell 5 of 20 is at 0.25 and reads column 64 of an
            // image 256 wide.
            const float fx = static_cast<float>(bx + u) / static_cast<float>(gridX);
            const float fz = static_cast<float>(bz + i) / static_cast<float>(gridZ);
            // Cells past the deck's edge end here, and with them any pixel index beyond the end of
            // a row or the last row.
            if (fx >= 1.0f || fz >= 1.0f) continue;
            const std::uint8_t value =
                pixels[static_cast<int>(width * fx) + static_cast<std::size_t>(width) * static_cast<int>(height * fz)];
            // Dark pixels are cloud: the lower the value, the sooner a rising density brings the
            // puff in.
            if (value >= threshold) continue;
            // Thins out the puffs at a cloud's edge. With a threshold of 127, a pixel of 63 or
            // less is full, since 64 / 127 is over the 0.5 where the ramp ends, while one of 126
            // is barely there.
            const float gradient =
                static_cast<float>(SmoothStep(0.0, 0.5, static_cast<double>(threshold - value) / threshold));
            auto* puff = new StratocumulusPuff(gradient, value, random->UniformRandomFloat());
            const auto atlas = static_cast<std::uint8_t>(random->UniformRandomIntRange(1, 16));
            BillboardBufferSlot slot;
            if (provider) provider->AllocateQuad(&slot);
            // Brighter pixels give shallower puffs: a thickness of 1000, a value of 51 and a
            // variance of 0.2 give 1000 - 0.2 * 1000 * 0.2 = 960.
            const float depth = static_cast<float>(thickness) -
                                value / 255.0f * static_cast<float>(thickness) * static_cast<float>(thicknessVariance);
            // The larger of the scaled voxel and the depth counts, so neighbouring puffs overlap
            // even in a thin deck: a scale of 1.5 on voxels of 1000 gives 1500, which beats a
            // depth of 960.
            const float radius = std::max(scale * static_cast<float>(v), depth) * 0.5f * Metaball::kDiagonal;
            puff->Initialize(radius, 0.0f, atlas, GetEpsilon(), GetEpsilon(), layout, slot);
            const double r3 = random->UniformRandomDouble();
            const double r4 = random->UniformRandomDouble();
            const double r5 = random->UniformRandomDouble();
            // Measured from the block's centre, as Draw adds that back. Sideways it is the cell's
            // low corner plus up to half a voxel: cell 0 of 10 with voxels of 1000 and a draw of
            // 0.5 gives 250 - 5000 = -4750. In height it is anywhere within half the variation of
            // the centre.
            const float position[3] = {static_cast<float>(r5 * v * 0.5 + (u * v - q * v * 0.5)),
                                       static_cast<float>(r4 * h - h * 0.5),
                                       static_cast<float>(r3 * v * 0.5 + (i * v - q * v * 0.5))};
            puff->SetPosition(position);
            cloud->GetPuffs().push_back(puff);
        }
    record->clouds.push_back(cloud);
}

bool StratocumulusParticleCloudLayer::UnserializeClouds(const FrameContext* context, std::istream&,
                                                        ThreadCameraStreamData* stream)
{
    // Nothing is read from the saved stream; the blocks are seeded afresh from the coverage image
    // and the deck's present settings.
    return SeedClouds(context ? context : GetFrameContext(), stream);
}

void StratocumulusParticleCloudLayer::UpdateCullSet(Camera* camera, Camera* frustumCamera,
                                                    ThreadCameraStreamData* stream)
{
    StratocumulusParticleCloudLayerTcsUserData* record = FindStreamRecord(ResolveStream(stream));
    // A separate frustum camera takes precedence. The result stays in each block until the next
    // call, and Draw skips the blocks marked culled.
    Camera* cull = frustumCamera ? frustumCamera : camera;
    if (!record || !cull) return;
    for (StratocumulusParticleCloud* cloud : record->clouds) cloud->UpdateCull(cull);
}

void StratocumulusParticleCloudLayer::Update(bool geocentric, const FrameContext* context, unsigned, Camera* camera,
                                             ThreadCameraStreamData* stream)
{
    ThreadCameraStreamData* s = ResolveStream(stream);
    if (!IsEnabledFor(s)) return;
    CloudLayerTcsUserData* data = GetStreamData(s);
    if (!camera) camera = s->GetCamera();
    // The order matters: this sets baseAltitude and places the blocks marked so far, wrapping then
    // marks the ones it moves, and the curvature is worked out from where the blocks stand.
    ApplyGeocentricAdjustment(geocentric, camera, data);
    WrapClouds(geocentric, camera, data);
    ApplyEarthCurvature(geocentric, context, camera, data);
    UpdateCloudVisibility(camera, context, data);
}

void StratocumulusParticleCloudLayer::ApplyGeocentricAdjustment(bool geocentric, Camera* camera,
                                                                CloudLayerTcsUserData* data)
{
    const double altitude = data->altitude;
    baseAltitude = altitude;
    // An altitude beyond the earth's radii is already measured from its centre.
    if (geocentric && altitude <= earthRadii.y && altitude <= earthRadii.z) baseAltitude = altitude + EarthRadiusUnder(camera);
    StratocumulusParticleCloudLayerTcsUserData* record = FindStreamRecord(data->stream);
    if (!record) return;
    // baseAltitude is refreshed each time, but only marked blocks take it over. Just the height of
    // their anchor is replaced, so a sideways shift by wind or wrapping is kept.
    for (StratocumulusParticleCloud* cloud : record->clouds) {
        if (!cloud->GetNeedsPlacement()) continue;
        Vector3 anchor = cloud->GetPlacementPoint();
        anchor.y = baseAltitude;
        cloud->SetPlacementPoint(anchor);
        cloud->Place(GetFrameBasis(data));
        cloud->SetNeedsPlacement(false);
    }
}

void StratocumulusParticleCloudLayer::WrapClouds(bool, Camera* camera, CloudLayerTcsUserData* data)
{
    if (!wrapAroundCamera && !cloudWrapping) return;
    StratocumulusParticleCloudLayerTcsUserData* record = FindStreamRecord(data->stream);
    if (!record) return;
    if (wrapAroundCamera) {
        // The deck's centre follows the camera here; with cloudWrapping alone the centre stays and
        // blocks wrap around it.
        const Vector3 eye = LocalCameraPosition(camera ? camera : data->stream->GetCamera());
        data->centerX = eye.x;
        data->centerZ = eye.z;
    }
    const double cx = data->centerX, cz = data->centerZ;
    const double hl = baseLength * 0.5, hw = baseWidth * 0.5;
    const Matrix3& frame = GetFrameBasis(data);
    for (StratocumulusParticleCloud* cloud : record->clouds) {
        const double s = cloud->GetSize();
        // A block as wide as half the deck could never come to rest.
        if (hl <= s) continue;
        const Vector3 p = ToLocal(frame, cloud->GetCenter());
        const double x = WrapInto(p.x, cx, hl, s);
        // A deck too narrow across to wrap on this axis still wraps along its length, since
        // WrapInto needs half to be greater than size.
        const double z = hw > s ? WrapInto(p.z, cz, hw, s) : p.z;
        if (x == p.x && z == p.z) continue;
        // Offset and anchor are split anew around the centre, so that their sum is the wrapped
        // position. The anchor's height of 0 is a placeholder that ApplyGeocentricAdjustment fills
        // in at the next Update.
        cloud->SetCellOffset(Vector3(x - cx, 0.0, z - cz));
        cloud->SetPlacementPoint(Vector3(cx, 0.0, cz));
        cloud->SetNeedsPlacement(true);
        // The block now lies on the other side of the eye, so its puffs' far-to-near order no
        // longer holds.
        cloud->MarkForRecompile();
    }
}

void StratocumulusParticleCloudLayer::ApplyEarthCurvature(bool, const FrameContext* context, Camera* camera,
                                                          CloudLayerTcsUserData* data)
{
    StratocumulusParticleCloudLayerTcsUserData* record = FindStreamRecord(data->stream);
    CurvatureSphere sphere;
    if (!record || !GetCurvatureSphere(context, data, &sphere)) return;
    const Vector3& eye = camera->GetPosition();
    for (StratocumulusParticleCloud* cloud : record->clouds) {
        const Vector3& offset = cloud->GetCellOffset();
        // Around the camera the earth falls away from the eye, so the distance is taken from
        // there; a fixed deck bends from its own centre, by the level offset alone.
        const double d2 = wrapAroundCamera ? (cloud->GetCenter() - eye).SquaredLength()
                                           : offset.x * offset.x + offset.z * offset.z;
        double drop = 0.0;
        if (!sphere.DropAt(d2, &drop)) continue;
        // The stored drop is negative, so the sum is the change: -12 with a new 12.6 is 0.6 and is
        // let be, while a new 14 gives 2 and moves the block. This spares placing blocks again for
        // shifts of a unit or less.
        if (std::fabs(cloud->GetVerticalDrop() + drop) <= 1.0) continue;
        cloud->SetVerticalDrop(-drop);
        cloud->Replace();
    }
}

void StratocumulusParticleCloudLayer::ApplyWindDisplacement(double dx, double dy, double dz,
                                                            ThreadCameraStreamData* stream)
{
    ThreadCameraStreamData* s = ResolveStream(stream);
    CloudLayerTcsUserData* data = GetStreamData(s);
    if (!data || (dx == 0.0 && dy == 0.0 && dz == 0.0)) return;
    const Vector3 local = ToLocal(s->GetCamera()->GetBasis3x3(), Vector3(dx, dy, dz));
    if (StratocumulusParticleCloudLayerTcsUserData* record = FindStreamRecord(s)) {
        for (StratocumulusParticleCloud* cloud : record->clouds) {
            cloud->SetPlacementPoint(cloud->GetPlacementPoint() + local);
            cloud->Replace();
        }
    }
    // A wrapping deck keeps its centre while the blocks drift past it and come back in on the
    // other side. Otherwise the centre and altitude move along, so that a block placed again later
    // does not jump back to where the wind found it.
    if (!wrapAroundCamera && !cloudWrapping) {
        data->centerX += local.x;
        data->centerZ += local.z;
        data->altitude += local.y;
    }
}

void StratocumulusParticleCloudLayer::UpdateCloudVisibility(Camera*, const FrameContext*, CloudLayerTcsUserData* data)
{
    if (!visibleFractionSet || !visibleFractionChanged) return;
    // Seeding's threshold scaled by the visible fraction: a density of 0.5 and a fraction of 0.5
    // give 63. Only puffs made at seeding can show, so a higher fraction brings back faded ones
    // but makes no new ones.
    const auto threshold = static_cast<std::uint8_t>(
        static_cast<int>(Clamp(density, 0.0, 1.0) * 255.0 * Clamp(visibleFraction, 0.0, 1.0)));
    if (StratocumulusParticleCloudLayerTcsUserData* record = FindStreamRecord(data->stream)) {
        for (StratocumulusParticleCloud* cloud : record->clouds) {
            for (StratocumulusPuff* puff : cloud->GetPuffs()) {
                // The same ramp as in CreateBlock, against the lowered threshold. A threshold of 0
                // lets no puff through the comparison, so it is not divided by.
                const float f =
                    puff->coverageValue < threshold
                        ? static_cast<float>(SmoothStep(0.0, 0.5,
                                                        static_cast<double>(threshold - puff->coverageValue) / threshold))
                        : 0.0f;
                // Compared with the fade last applied, not the last one asked for, so small steps
                // add up until they pass 0.1 and only then cost a rebuild.
                if (std::fabs(f - puff->visibilityFade) <= 0.1f) continue;
                puff->visibilityFade = f;
                // Draw turns the fade into opacity only while it rebuilds the batches, so without
                // this the new value would not show.
                cloud->MarkForRecompile();
            }
        }
    }
    visibleFractionChanged = false;
}

} // namespace Welkara
