// Where a deck and its clouds lie for a stream: placing and moving them, the
// wrapping and curving of the per-frame update, the box and its culling, and
// the geometric queries.
#include <Welkara/Extension/CloudDeck.h>

#include "CloudLayerCullSet.h"
#include "CloudLayerLimits.h"
#include "LocalFrame.h"
#include "core/ConfigValue.h"

#include <Welkara/AtmosphericConditions.h>
#include <Welkara/Camera.h>
#include <Welkara/Extension/Cloud.h>
#include <Welkara/Extension/CloudLayerTcsUserData.h>
#include <Welkara/Extension/MathFunctions.h>
#include <Welkara/FrameContext.h>
#include <Welkara/ThreadCameraStreamData.h>
#include <Welkara/UnitScale.h>

#include <algorithm>
#include <cmath>

namespace Welkara {

namespace {

// Moves v back inside [low, high] by whole steps; a step that is not positive
// (a cloud as wide as the deck) cannot bring it back and leaves it alone.
double WrapInto(double v, double low, double high, double step)
{
    // With limits -50 and 50 and a step of 90, a v of 150 lies 100 too high; 100 / 90 rounds up to
    // 2 steps and gives -30.
    if (step <= 0.0) return v;
    if (v > high) v -= std::ceil((v - high) / step) * step;
    else if (v < low) v += std::ceil((low - v) / step) * step;
    return v;
}

} // namespace

// A wrapped deck has its centre wherever the camera is, the stream's own when none is passed; any
// other deck has the centre stored in its record.
void CloudLayer::GetCenter(Camera* camera, CloudLayerTcsUserData* data, double* x, double* z) const
{
    if (wrapAroundCamera) {
        const Vector3 c = LocalCameraPosition(camera ? camera : data->stream->GetCamera());
        *x = c.x;
        *z = c.z;
    } else {
        *x = data->centerX;
        *z = data->centerZ;
    }
}

// Stores the altitude for the stream and, when captureFrame is set, also moves the existing clouds
// to it. Without captureFrame they stay where they are. baseAltitude is not touched;
// ApplyGeocentricAdjustment brings it up to date.
bool CloudLayer::SetBaseAltitude(double altitude, bool captureFrame, ThreadCameraStreamData* stream)
{
    if (!DeckLimits::IsPlace(altitude)) return false;
    CloudLayerTcsUserData* data = GetStreamData(ResolveStream(stream));
    if (!data) return false;
    data->altitude = altitude;
    if (!captureFrame) return true;
    CaptureFrame(data);
    const Matrix3& basis = data->stream->GetCamera()->GetBasis3x3();
    for (Cloud* cloud : data->clouds) {
        // Only the local height is replaced, so each cloud keeps its place across the deck.
        Vector3 local = ToLocal(basis, cloud->worldPosition);
        local.y = altitude;
        cloud->SetWorldPosition(ToWorld(local, basis));
        cloud->needsReposition = true;
    }
    return true;
}

// Rebuilds each cloud from the new centre plus its own layerOffset, so the clouds keep their
// arrangement. Both coordinates are checked before anything is stored, so a refused call changes
// nothing.
bool CloudLayer::SetLayerPosition(double east, double south, ThreadCameraStreamData* stream)
{
    if (!DeckLimits::IsPlace(east) || !DeckLimits::IsPlace(south)) return false;
    CloudLayerTcsUserData* data = GetStreamData(ResolveStream(stream));
    if (!data) return false;
    data->centerX = east;
    data->centerZ = south;
    CaptureFrame(data);
    const Matrix3& basis = data->stream->GetCamera()->GetBasis3x3();
    for (Cloud* cloud : data->clouds) {
        const Vector3 local(east + cloud->layerOffset.x, data->altitude + cloud->layerOffset.y,
                            south + cloud->layerOffset.z);
        cloud->SetWorldPosition(ToWorld(local, basis));
        // The height just set lacks the Earth's radius; the flag makes ApplyGeocentricAdjustment
        // add it where the world is geocentric.
        cloud->needsReposition = true;
    }
    return true;
}

// Gives the distance from the Earth's centre to the ellipsoid along the camera's up vector.
// Dividing by the radii, normalizing and multiplying back lands on the surface: straight up the
// polar axis it yields the polar radius. A zero up vector yields 0.
double CloudLayer::EarthRadiusUnder(const Camera* camera) const
{
    const Vector3& up = camera->GetUpVector();
    Vector3 v(up.x / earthRadii.x, up.y / earthRadii.y, up.z / earthRadii.z);
    if (v.Length() > 0.0) v.Normalize();
    return Vector3(v.x * earthRadii.x, v.y * earthRadii.y, v.z * earthRadii.z).Length();
}

// Derives baseAltitude, which the box, curvature and inside tests use, from the altitude of the
// stream's record. In a geocentric world it is measured from the Earth's centre: altitude 2000
// over a radius of 6371000 gives 6373000, while the record keeps 2000.
void CloudDeck::ApplyGeocentricAdjustment(bool geocentric, Camera* camera, CloudLayerTcsUserData* data)
{
    const double altitude = data->altitude;
    if (!geocentric) {
        baseAltitude = altitude;
        return;
    }
    const double r = EarthRadiusUnder(camera);

    // An altitude beyond the radius is already measured from the centre.
    if (altitude > earthRadii.z || altitude > earthRadii.y) {
        baseAltitude = altitude;
        return;
    }
    baseAltitude = altitude + r;

    const bool alternate = ConfigBool("alternate-geocentric-adjustment", true);
    const Matrix3& cameraBasis = camera->GetBasis3x3();
    const Matrix3& frame = GetFrameBasis(data);
    double cx = 0.0, cz = 0.0;
    GetCenter(camera, data, &cx, &cz);
    for (Cloud* cloud : data->clouds) {
        // Only clouds moved since the last pass are lifted; the flag is cleared below so that the
        // others are not placed anew each time.
        if (!cloud->needsReposition) continue;
        Vector3 local;
        // The alternate way keeps the cloud's current local x and z and sets only the height; the
        // other rebuilds all three from layerOffset and the centre, and so also keeps the cloud's
        // own height offset.
        if (alternate) {
            local = ToLocal(cameraBasis, cloud->worldPosition);
            local.y = altitude + r;
        } else {
            local = Vector3(cloud->layerOffset.x + cx, cloud->layerOffset.y + altitude + r, cloud->layerOffset.z + cz);
        }
        cloud->SetWorldPosition(ToWorld(local, frame));
        cloud->needsReposition = false;
    }
}

void CloudDeck::WrapClouds(bool, Camera* camera, CloudLayerTcsUserData* data)
{
    if (!wrapAroundCamera && !cloudWrapping) return;
    double cx = data->centerX, cz = data->centerZ;
    if (wrapAroundCamera) {
        // The record's centre follows the camera, so that code reading centerX and centerZ
        // directly finds the deck where it is now.
        GetCenter(camera, data, &cx, &cz);
        data->centerX = cx;
        data->centerZ = cz;
    }
    const Matrix3& frame = GetFrameBasis(data);
    const Matrix3& cameraBasis = camera->GetBasis3x3();
    const double halfLength = baseLength * 0.5;
    const double halfWidth = baseWidth * 0.5;
    for (Cloud* cloud : data->clouds) {
        const Vector3 before = ToLocal(frame, cloud->worldPosition);
        double sx = 0.0, sz = 0.0, sy = 0.0;
        // The sizes come back in the order x, z, y.
        cloud->GetSize(&sx, &sz, &sy);
        Vector3 p = before;
        // Leaving one side, the cloud comes back on the other by the deck's
        // extent less its own size, as often as it takes.
        p.x = WrapInto(p.x, cx - halfLength, cx + halfLength, baseLength - sx);
        p.z = WrapInto(p.z, cz - halfWidth, cz + halfWidth, baseWidth - sz);
        // WrapInto returns an unmoved value unchanged, so exact comparison works here. Clouds
        // still inside are not converted back, which spares them rounding drift.
        if (p == before) continue;
        cloud->layerOffset.x = p.x;
        cloud->layerOffset.z = p.z;
        cloud->needsReposition = true;
        cloud->SetWorldPosition(ToWorld(p, cameraBasis));
    }
}

// Gives how far a sphere's surface has sunk at a distance from its top, times share. With radius
// 100, squared distance 3600 and share 1 the drop is 100 - 80 = 20. At or beyond the radius there
// is no surface, so it returns false and leaves drop alone.
bool CloudLayer::CurvatureSphere::DropAt(double squaredDistance, double* drop) const
{
    const double r2 = radius * radius;
    if (r2 <= squaredDistance) return false;
    *drop = (radius - std::sqrt(r2 - squaredDistance)) * share;
    return true;
}

// Chooses the sphere the clouds are bent over: the Earth's, or with curveTowardGround a smaller
// one that brings the deck's corners down to the ground. False means no bending, and out must then
// not be used.
bool CloudLayer::GetCurvatureSphere(const FrameContext* context, const CloudLayerTcsUserData* data,
                                    CurvatureSphere* out) const
{
    const bool roundEarth = ConfigBool("cumulus-round-earth", true);
    out->radius = ConfigDouble("earth-radius-meters-polar", 6371000.0) * UnitScale;
    out->share = 1.0;
    if (!curveTowardGround) return roundEarth;
    const double scale = ConfigDouble("curve-toward-ground-radius-scale", 1.0);
    const double diagonal = std::sqrt(baseLength * baseLength + baseWidth * baseWidth);
    const double altitude = data->altitude;
    if (altitude <= 0.0) return false;
    if (altitude < out->radius) {
        const double viewer = context && context->conditions ? context->conditions->GetLocation().altitude : 0.0;
        // The bending weakens as the viewer climbs: at half the deck's altitude the share is 0.5,
        // and at or above the deck it is 0.
        out->share = 1.0 - Clamp(viewer / altitude, 0.0, 1.0);
    }
    // This sphere sinks by the full altitude at half the diagonal. Altitude 1000 and diagonal 6000
    // give (1000000 + 9000000) / 2000 = 5000, and at distance 3000 the drop is 5000 - 4000 = 1000.
    // A scale above 1 flattens the curve.
    out->radius = (altitude * altitude + diagonal * diagonal * 0.25) / (2.0 * altitude) * scale;
    return true;
}

bool CloudLayer::IsOverFootprint(const Vector3& local, const CloudLayerTcsUserData* data) const
{
    // A wrapped deck goes wherever the camera goes, so every point counts as under it.
    if (wrapAroundCamera) return true;
    return std::fabs(local.x - data->centerX) <= baseLength * 0.5 &&
           std::fabs(local.z - data->centerZ) <= baseWidth * 0.5;
}

// True when some precipitation rate is positive, the deck is visible and the camera is at or below
// its base within the footprint.
bool CloudLayer::IsCameraUnderPrecipitation(Camera* camera, ThreadCameraStreamData* stream)
{
    const bool precipitates = std::any_of(precipitation.begin(), precipitation.end(),
                                          [](const PrecipitationTable::value_type& e) { return e.second > 0.0; });
    // IsEnabledFor is true only when the stream resolves to one with a record, which is why s and
    // data are used unchecked below.
    if (!precipitates || !IsEnabledFor(stream)) return false;
    ThreadCameraStreamData* s = ResolveStream(stream);
    CloudLayerTcsUserData* data = GetStreamData(s);
    if (!camera) camera = s->GetCamera();
    const Vector3 p = ToLocal(GetFrameBasis(data), camera->GetPosition());
    return p.y <= baseAltitude && IsOverFootprint(p, data);
}

// Lowers each cloud by the sphere's drop at its distance. Heights are measured from baseAltitude,
// so ApplyGeocentricAdjustment has to have set it for this stream first.
void CloudDeck::ApplyEarthCurvature(bool geocentric, const FrameContext* context, Camera* camera,
                                     CloudLayerTcsUserData* data)
{
    CurvatureSphere sphere;
    if (!GetCurvatureSphere(context, data, &sphere)) return;

    const Matrix3& cameraBasis = camera->GetBasis3x3();
    const Matrix3& frame = GetFrameBasis(data);
    const Vector3 eye = LocalCameraPosition(camera);
    double cx = 0.0, cz = 0.0;
    GetCenter(camera, data, &cx, &cz);
    for (Cloud* cloud : data->clouds) {
        const Vector3& offset = cloud->layerOffset;
        double d2 = offset.x * offset.x + offset.z * offset.z;
        // A wrapped deck curves away from the viewer, so the distance is taken from the eye
        // instead of from the deck's centre.
        if (wrapAroundCamera) {
            const Vector3 local = ToLocal(cameraBasis, cloud->worldPosition);
            d2 = (local.x - eye.x) * (local.x - eye.x) + (local.z - eye.z) * (local.z - eye.z);
        }
        double drop = 0.0;
        // A cloud too far out for the sphere keeps its position.
        if (!sphere.DropAt(d2, &drop)) continue;
        if (geocentric && !wrapAroundCamera) {
            const Vector3 local(offset.x + cx, baseAltitude - drop + offset.y, offset.z + cz);
            cloud->SetWorldPosition(ToWorld(local, frame));
        } else {
            Vector3 local = ToLocal(cameraBasis, cloud->worldPosition);
            // The height is computed anew from the offset and the base, not from the cloud's
            // current height, so repeated calls do not add up their drops.
            local.y = offset.y + baseAltitude - drop;
            cloud->SetWorldPosition(ToWorld(local, cameraBasis));
        }
    }
}

// Moves the clouds by a world-space displacement and keeps the deck's records in step with them.
// ReturnFromDrift uses the same path with the opposite sign.
void CloudDeck::ApplyWindDisplacement(double dx, double dy, double dz, ThreadCameraStreamData* stream)
{
    ThreadCameraStreamData* s = ResolveStream(stream);
    CloudLayerTcsUserData* data = GetStreamData(s);
    if (!data) return;
    const Vector3 displacement(dx, dy, dz);
    const Vector3 local = ToLocal(s->GetCamera()->GetBasis3x3(), displacement);
    const bool wrapping = wrapAroundCamera || cloudWrapping;
    for (Cloud* cloud : data->clouds) {
        cloud->SetWorldPosition(cloud->worldPosition + displacement);
        if (wrapping) cloud->layerOffset += local;
    }
    // The move is booked either in the offsets or in the centre, not in both. Unwrapped, a centre
    // at 100 moved by 5 becomes 105, and a cloud with offset 20 goes from 120 to 125. With
    // wrapping the centre stays and the offset becomes 25.
    if (!wrapping) {
        data->centerX += local.x;
        data->centerZ += local.z;
        data->altitude += local.y;
    }
}

void CloudDeck::DriftWithWind(double dx, double dy, double dz, ThreadCameraStreamData* stream)
{
    ThreadCameraStreamData* s = ResolveStream(stream);
    CloudLayerTcsUserData* data = GetStreamData(s);
    // A hidden deck does not drift, and nothing is added to windDrift for it.
    if (!data || !data->visible) return;
    ApplyWindDisplacement(dx, dy, dz, s);
    // The running sum is what ReturnFromDrift takes back, so it must match what was applied above.
    data->windDrift += Vector3(dx, dy, dz);
}

// Undoes the drift gathered since the last return or reseeding. It looks the record up without
// creating one, and calls ApplyWindDisplacement directly so that a hidden deck is moved too and
// nothing is added to windDrift.
void CloudLayer::ReturnFromDrift(ThreadCameraStreamData* stream)
{
    ThreadCameraStreamData* s = ResolveStream(stream);
    CloudLayerTcsUserData* data = FindStreamData(s);
    if (!data) return;
    const Vector3 back = -data->windDrift;
    data->windDrift = Vector3();
    if (back.x != 0.0 || back.y != 0.0 || back.z != 0.0)
        CloudDeck::Of(this)->ApplyWindDisplacement(back.x, back.y, back.z, s);
}

// Without a record the corners are left unwritten.
void CloudDeck::GetWorldBoxCorners(Vector3 corners[8], Camera* camera, ThreadCameraStreamData* stream)
{
    CloudLayerTcsUserData* data = GetStreamData(ResolveStream(stream));
    if (!data) return;
    double cx = 0.0, cz = 0.0;
    GetCenter(camera, data, &cx, &cz);
    // The overhang is added to the whole extent, so half of it goes to each side.
    const double overhang = GetEdgeOverhang();
    const double halfLength = (baseLength + overhang) * 0.5;
    const double halfWidth = (baseWidth + overhang) * 0.5;
    const double xs[2] = {cx - halfLength, cx + halfLength};
    const double ys[2] = {baseAltitude, baseAltitude + GetThickness()};
    const double zs[2] = {cz - halfWidth, cz + halfWidth};
    const Matrix3& frame = GetFrameBasis(data);
    // The last axis runs fastest: the index is 4 for high x plus 2 for high y plus 1 for high z,
    // so corner 5 has high x, low y and high z.
    int i = 0;
    for (double x : xs)
        for (double y : ys)
            for (double z : zs) corners[i++] = ToWorld(Vector3(x, y, z), frame);
}

// Tells that the deck cannot be seen, erring toward keeping it: the box counts as outside only
// when all eight corners lie on or behind the same plane. A box beyond a frustum corner may fail
// this for each single plane and is then kept. A wrapped deck is never outside.
bool CloudDeck::IsBoxOutsideFrustum(Camera* camera, Camera* frustumCamera, ThreadCameraStreamData* stream)
{
    if (wrapAroundCamera) return false;
    if (!IsEnabledFor(stream)) return true;
    Vector3 corners[8];
    GetWorldBoxCorners(corners, camera, stream);
    const Frustum& frustum = frustumCamera->GetFrustum();
    for (int p = 0; p < frustum.numPlanes; ++p) {
        const Vector4& plane = frustum.planes[p];
        bool allOutside = true;
        for (const Vector3& corner : corners) {
            if (plane.PlaneDistance(corner) > 0.0) {
                allOutside = false;
                break;
            }
        }
        if (allOutside) return true;
    }
    return false;
}

// Finds the point on the deck's base or top plane, whichever is nearer to the camera in height. It
// lies at the camera's own x and z for a wrapped deck, otherwise at the deck's centre.
void CloudDeck::GetNearestPlanePoint(double* x, double* y, double* z, Camera* camera, ThreadCameraStreamData* stream)
{
    CloudLayerTcsUserData* data = GetStreamData(ResolveStream(stream));
    if (!data) return;
    if (!camera) camera = data->stream->GetCamera();
    const Vector3 c = LocalCameraPosition(camera);
    Vector3 point = wrapAroundCamera ? c : Vector3(data->centerX, baseAltitude, data->centerZ);
    const double top = baseAltitude + GetThickness();
    // With base 1000 and top 1200, a camera at 1150 gets the top; exactly midway, at 1100, it gets
    // the top too.
    point.y = std::fabs(c.y - baseAltitude) < std::fabs(c.y - top) ? baseAltitude : top;
    const Vector3 world = ToWorld(point, camera->GetBasis3x3());
    *x = world.x;
    *y = world.y;
    *z = world.z;
}

double CloudDeck::GetEdgeFade(Cloud* cloud, const Vector3* viewPosition, bool allow, CloudLayerTcsUserData* data)
{
    // Only wrapped decks fade at their edges, where a cloud would otherwise vanish on one side and
    // appear on the other in plain sight.
    if (!(wrapAroundCamera || cloudWrapping) || !fadeEdges || !allow) return 1.0;
    double sx = 0.0, sz = 0.0, sy = 0.0;
    cloud->GetSize(&sx, &sz, &sy);
    const double halfLength = baseLength * 0.5;
    const double halfWidth = baseWidth * 0.5;
    const Vector3 p = ToLocal(GetFrameBasis(data), cloud->worldPosition);
    const Vector3& v = *viewPosition;
    // Measures the room left between the cloud and each of the four edges around the viewer, as a
    // share of the half extent; the nearest edge decides. viewPosition must be in the same local
    // axes as p.
    const double m = std::min({1.0, (v.x + halfLength - (p.x + sx)) / halfLength,
                               (p.x - sx - (v.x - halfLength)) / halfLength,
                               (v.z + halfWidth - (p.z + sz)) / halfWidth,
                               (p.z - sz - (v.z - halfWidth)) / halfWidth});
    const double o = Clamp(1.0 - m, 0.0, 1.0);
    // The fifth power keeps the fade near the rim. With half extent 1000, size 100 and the cloud
    // 400 away along x, m is 0.5 and the fade 1 - 0.03125 = 0.969; at 900 away m is 0 and the
    // cloud is gone.
    return 1.0 - std::pow(o, 5.0);
}

double CloudLayer::GetCoverageAtCamera(Camera* camera, ThreadCameraStreamData* stream)
{
    // A hidden deck covers nothing: the decks a host keeps switched off
    // would otherwise close the sky to the shafts of light.
    CloudLayerTcsUserData* data = GetStreamData(ResolveStream(stream));
    if (!data || !data->visible || (data->cullSet && data->cullSet->IsCulled())) return 0.0;
    if (!camera) camera = data->stream->GetCamera();
    const double y = LocalCameraPosition(camera).y;
    const double top = baseAltitude + GetThickness();
    if (y < baseAltitude) return density;
    // Inside the deck the coverage falls evenly toward the top: base 1000, top 1400, camera at
    // 1100 and density 0.8 give 0.75 * 0.8 = 0.6. At the base it meets the full density returned
    // below it.
    if (y < top) return (top - y) / (top - baseAltitude) * density;
    return 0.0;
}

// Rejects hidden decks and points below the base or off the footprint before the costlier search
// through the clouds. Height above the deck is not tested here but left to IsInsideCloudBox.
bool CloudLayer::IsInsideCloud(double x, double y, double z, ThreadCameraStreamData* stream)
{
    ThreadCameraStreamData* s = ResolveStream(stream);
    CloudLayerTcsUserData* data = GetStreamData(s);
    if (!data || !data->visible) return false;
    const Vector3 p = ToLocal(GetFrameBasis(data), Vector3(x, y, z));
    if (p.y < baseAltitude) return false;
    double cx = 0.0, cz = 0.0;
    GetCenter(nullptr, data, &cx, &cz);
    CloudDeck* deck = CloudDeck::Of(this);
    const double overhang = deck->GetEdgeOverhang();
    const double halfLength = (baseLength + overhang) * 0.5;
    const double halfWidth = (baseWidth + overhang) * 0.5;
    if (p.x < cx - halfLength || p.x > cx + halfLength || p.z < cz - halfWidth || p.z > cz + halfWidth) return false;
    return deck->IsInsideCloudBox(&p, s, data);
}

// Falls back to the stream's own camera, and answers false when neither is there. The eye is
// passed in world coordinates, which IsInsideCloud converts itself.
bool CloudLayer::IsCameraInsideCloud(Camera* camera, ThreadCameraStreamData* stream)
{
    ThreadCameraStreamData* s = ResolveStream(stream);
    if (!camera && s) camera = s->GetCamera();
    if (!camera) return false;
    const Vector3& eye = camera->GetPosition();
    return IsInsideCloud(eye.x, eye.y, eye.z, s);
}

// Expects the point in local coordinates. Goes through the clouds until one box holds the point;
// the sizes are full extents centred on the cloud, hence the halves, and a point on the face
// counts as inside.
bool CloudDeck::IsInsideCloudBox(const Vector3* localPoint, ThreadCameraStreamData* stream,
                                  CloudLayerTcsUserData* data)
{
    if (!stream || !data) return false;
    const Matrix3& basis = stream->GetCamera()->GetBasis3x3();
    for (Cloud* cloud : data->clouds) {
        double sx = 0.0, sz = 0.0, sy = 0.0;
        cloud->GetSize(&sx, &sz, &sy);
        const Vector3 c = ToLocal(basis, cloud->worldPosition);
        if (std::fabs(localPoint->x - c.x) <= sx * 0.5 && std::fabs(localPoint->z - c.z) <= sz * 0.5 &&
            std::fabs(localPoint->y - c.y) <= sy * 0.5)
            return true;
    }
    return false;
}

} // namespace Welkara
