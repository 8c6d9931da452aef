// The stratus deck: seeding its slab, its record, its box, and the queries
// at points.
#include "StratusCloudLayer.h"

#include "FlatDeckRecord.h"
#include "StratiformDeckMakers.h"
#include "StratusCloud.h"
#include "StratusShader.h"
#include "clouds/LocalFrame.h"
#include "core/ConfigValue.h"

#include <Welkara/CloudType.h>
#include <Welkara/Extension/CloudLayerTcsUserData.h>
#include <Welkara/FrameContext.h>
#include <Welkara/RandomNumberGenerator.h>
#include <Welkara/ThreadCameraStreamData.h>
#include <Welkara/UnitScale.h>

namespace Welkara {

StratusCloudLayer::StratusCloudLayer(const FrameContext* context) : CloudDeck(context)
{
    // Under the deck's colour the slab's sky light follows the sun's it made.
    overrideReach = OverrideReach::kDirectAndAmbientFromDirect;
    type = CloudType::Stratus;
    alpha = 0.95;
}

CloudLayer* MakeStratusCloudLayer(const FrameContext* context)
{
    return new StratusCloudLayer(context);
}

// The cast relies on SeedClouds, which empties the stream and then adds a single StratusCloud.
// Callers must allow for null, both before seeding and after a seeding that made no slab.
StratusCloud* StratusCloudLayer::GetStratusCloud(ThreadCameraStreamData* stream)
{
    CloudLayerTcsUserData* data = FindStreamData(ResolveStream(stream));
    if (!data || data->clouds.empty()) return nullptr;
    return static_cast<StratusCloud*>(data->clouds.front());
}

// The point must already be in the deck's frame, as both callers convert it. A deck 1000 long
// centred at 200 holds x from -300 to 700.
bool StratusCloudLayer::IsWithinDeck(const Vector3& p, CloudLayerTcsUserData* data) const
{
    if (wrapAroundCamera) return true;
    const double halfLength = baseLength * 0.5, halfWidth = baseWidth * 0.5;
    return p.x >= data->centerX - halfLength && p.x <= data->centerX + halfLength &&
           p.z >= data->centerZ - halfWidth && p.z <= data->centerZ + halfWidth;
}

bool StratusCloudLayer::HasPrecipitationAt(double x, double y, double z, ThreadCameraStreamData* stream)
{
    ThreadCameraStreamData* s = ResolveStream(stream);
    CloudLayerTcsUserData* data = GetStreamData(s);
    if (precipitation.empty() || !data || !data->visible) return false;
    const Vector3 p = ToLocal(GetFrameBasis(data), Vector3(x, y, z));
    // The base itself doesn't count as below: a point at exactly that height is inside the cloud
    // for IsInsideCloud, so no point answers true to both.
    return IsWithinDeck(p, data) && p.y < baseAltitude;
}

bool StratusCloudLayer::IsInsideCloud(double x, double y, double z, ThreadCameraStreamData* stream)
{
    CloudLayerTcsUserData* data = GetStreamData(ResolveStream(stream));
    if (!data) return false;
    const Vector3 p = ToLocal(GetFrameBasis(data), Vector3(x, y, z));
    return IsWithinDeck(p, data) && p.y >= baseAltitude && p.y <= baseAltitude + thickness;
}

bool StratusCloudLayer::SeedClouds(const FrameContext* context, ThreadCameraStreamData* stream)
{
    if (!context || !IsRendererInitialized(context, nullptr)) return false;
    ThreadCameraStreamData* s = ResolveStream(stream);
    CloudLayerTcsUserData* data = GetStreamData(s);
    if (!data) return false;
    // Immediate mode has to be switched off again on each way out below, the early return
    // included.
    s->SetForceImmediate(true);
    // The old slab goes before the new size is checked, so a deck without area ends up with no
    // slab rather than a stale one.
    DeleteClouds(s);
    // Starting the random sequence again before the slab draws its number lets the same deck be
    // seeded alike each time.
    RestartRandom();
    double length = baseLength, width = baseWidth;
    if (wrapAroundCamera) {
        // The configured sides are scaled by UnitScale here, while the deck's own length and width
        // are used as they are.
        length = ConfigDouble("stratus-deck-width", 50000.0) * UnitScale;
        width = ConfigDouble("stratus-deck-height", 50000.0) * UnitScale;
    }
    // A side of 0 makes no deck: the deck is left without a slab.
    if (!StratusCloud::HasArea(length, width)) {
        s->SetForceImmediate(false);
        return false;
    }
    auto* cloud = new StratusCloud(this, GetRandomNumberGenerator()->UniformRandomDouble());
    if (cloud) {
        const Vector3 centre(data->centerX, data->altitude, data->centerZ);
        // The centre is built in the local frame with the altitude as y, then turned into world
        // coordinates, which is what SeeSlab converts back.
        cloud->SetWorldPosition(ToWorld(centre, s->GetCamera()->GetBasis3x3()));
        cloud->CreateGeometry(length, width, thickness, density, s);
        // From here GetStratusCloud finds the slab at the front of the stream's list.
        AddCloud(cloud, s);
    }
    s->SetForceImmediate(false);
    return cloud != nullptr;
}

void* StratusCloudLayer::GetShader(ThreadCameraStreamData* stream)
{
    ThreadCameraStreamData* s = ResolveStream(stream);
    StratusShader* shader = s ? s->GetStratusShader() : nullptr;
    return shader ? shader->GetShader() : nullptr;
}

void StratusCloudLayer::ReleaseShader(ThreadCameraStreamData* stream)
{
    if (ThreadCameraStreamData* s = ResolveStream(stream)) s->DeleteStratusShader();
}

void StratusCloudLayer::GetWorldBoxCorners(Vector3 corners[8], Camera* camera, ThreadCameraStreamData* stream)
{
    ThreadCameraStreamData* s = ResolveStream(stream);
    CloudLayerTcsUserData* data = GetStreamData(s);
    // Without stream data the corners are left as the caller passed them.
    if (!data) return;
    // Without a slab the sides stay 0 and the box shrinks to a vertical line at the centre. The
    // height comes from the deck and not from the slab.
    double sx = 0.0, sz = 0.0, sy = 0.0;
    if (StratusCloud* cloud = GetStratusCloud(s)) cloud->GetSize(&sx, &sz, &sy);
    double cx = 0.0, cz = 0.0;
    GetCenter(camera, data, &cx, &cz);
    const double xs[2] = {cx - sx * 0.5, cx + sx * 0.5};
    const double ys[2] = {baseAltitude, baseAltitude + GetThickness()};
    const double zs[2] = {cz - sz * 0.5, cz + sz * 0.5};
    const Matrix3& frame = GetFrameBasis(data);
    int i = 0;
    // z changes fastest and x slowest, so the index is 4 for high x plus 2 for high y plus 1 for
    // high z. Corner 5 has high x, low y and high z.
    for (double x : xs)
        for (double y : ys)
            for (double z : zs) corners[i++] = ToWorld(Vector3(x, y, z), frame);
}

bool StratusCloudLayer::UnserializeClouds(const FrameContext* context, std::istream& in, ThreadCameraStreamData* stream)
{
    return ReadFlatDeckBlock(this, context, in, stream);
}

} // namespace Welkara
