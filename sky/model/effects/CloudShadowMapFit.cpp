// Fitting the shadow map's orthographic light camera: the box of what casts
// or receives shadows, then a view from the light onto it and a projection
// that just holds it.
#include "CloudShadowMap.h"

#include "clouds/CloudLayerSorter.h"
#include "core/ConfigValue.h"

#include <Welkara/Camera.h>
#include <Welkara/Extension/CloudDeck.h>
#include <Welkara/CloudType.h>
#include <Welkara/Extension/Renderer.h>
#include <Welkara/ThreadCameraStreamData.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace Welkara {

namespace {

bool IsStratocumulus(int type)
{
    return type == CloudType::Stratocumulus || type == CloudType::StratocumulusParticle;
}

// Below this a cross product of unit vectors counts as parallel.
constexpr double kParallel = 1e-6;

} // namespace

void CloudShadowMap::Fit(bool wholeLayers, double maxDistance, Camera* camera, ThreadCameraStreamData* s)
{
    // Cleared first, so each early return leaves the map marked as unusable and DrawQueuedObjects
    // draws nothing. The box members then still hold their earlier values.
    valid = false;
    const WkVector<CloudDeck*>& layers = sorter->GetLayers();
    if (layers.empty()) return;
    Renderer* renderer = s->GetRenderer();

    std::vector<Vector3> points;
    if (!wholeLayers) {
        // The depths of the near and far planes in clip space differ by API: 0 to 1 for Direct3D,
        // -1 to 1 for OpenGL, unless configured otherwise.
        double nearDepth = -1.0, farDepth = 1.0;
        if (renderer->IsDirect3D()) {
            nearDepth = ConfigDouble("directx-near-clip-plane", 0.0);
            farDepth = ConfigDouble("directx-far-clip-plane", 1.0);
        } else {
            nearDepth = ConfigDouble("opengl-near-clip-plane", -1.0);
            farDepth = ConfigDouble("opengl-far-clip-plane", 1.0);
        }
        // The inverse takes the eight corners of the clip cube back to the corners of the view
        // frustum in world space.
        const Matrix4 unproject = camera->GetModelviewProjectionMatrix().Inverse();
        for (double x : {-1.0, 1.0})
            for (double y : {-1.0, 1.0})
                for (double z : {nearDepth, farDepth}) points.push_back(unproject.MultiplyVector3(Vector3(x, y, z)));
    }

    const bool cull = ConfigBool("cull-shadow-map-layers", true);
    for (CloudDeck* layer : layers) {
        const int type = layer->GetType();
        // The comparison relies on the order of the CloudType values: the cirrus kinds must stay
        // at or below Cirrus.
        if (!layer->GetEnabled() || type <= CloudType::Cirrus) continue;
        if (!wholeLayers && !IsStratocumulus(type)) continue;
        // Culling is judged from the viewing camera, not from the light. With the setting off,
        // decks outside the view also widen the box.
        if (cull && layer->IsCulled(context, camera, camera, s)) continue;
        Vector3 corners[8];
        layer->GetWorldBoxCorners(corners, camera, s);
        points.insert(points.end(), corners, corners + 8);
    }
    // Happens only with wholeLayers, when every deck was skipped; otherwise the frustum has
    // already given eight points.
    if (points.empty()) return;

    // Far points come in onto the sphere of maxDistance around the camera.
    const Vector3 eye = camera->GetPosition();
    if (maxDistance > 0.0) {
        for (Vector3& p : points) {
            Vector3 d = p - eye;
            const double distance = d.Length();
            // Keeps the direction and shortens the distance: with a maxDistance of 10000, a point
            // 30000 away is scaled by a third. Deck corners are pulled in as well as frustum
            // corners.
            if (distance > maxDistance) p = eye + d * (maxDistance / distance);
        }
    }

    // Seeded from a real point, since starting at zero would stretch the box to the world's
    // origin.
    Vector3 low = points.front(), high = points.front();
    for (const Vector3& p : points) {
        low = Vector3(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
        high = Vector3(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
    }
    int i = 0;
    for (double x : {low.x, high.x})
        for (double y : {low.y, high.y})
            for (double z : {low.z, high.z}) boxCorners[i++] = Vector3(x, y, z);
    boxCenter = Vector3();
    for (const Vector3& corner : boxCorners) boxCenter += corner;
    boxCenter = boxCenter / 8.0;
    boxRadius = 0.0;
    // Half the box's diagonal: a box of 6 x 4 x 12 has a radius of 7, the root of 9 + 4 + 36. A
    // sphere of that radius holds the box whatever the light's direction.
    for (const Vector3& corner : boxCorners) boxRadius = std::max(boxRadius, (corner - boxCenter).Length());
    valid = true;
}

void CloudShadowMap::ComputeLightView(const Vector3& lightDirection, Camera* camera)
{
    const bool rightHanded = camera->IsRightHanded();
    // Vector times basis takes the local direction into world space, where the box is.
    const Vector3 light = lightDirection * camera->GetBasis3x3();
    lightPosition = boxCenter + light * boxRadius;

    Vector3 f = lightPosition - boxCenter;
    f.Normalize();
    // A right-handed view looks down its negative z and a left-handed one down its positive z, so
    // f points toward the light in the first and away from it in the second.
    if (!rightHanded) f = -f;
    Vector3 s = camera->GetUpVector().Cross(f);
    // A light straight along the up vector (the sun at the zenith of a flat
    // world) leaves up x f empty; any side vector across f serves then.
    if (s.Length() < kParallel) s = camera->GetRightVector().Cross(f);
    // Up and right vectors at right angles cannot both be parallel to f, so this serves only a
    // camera whose vectors are not so.
    if (s.Length() < kParallel) s = Vector3(1.0, 0.0, 0.0).Cross(f);
    s.Normalize();
    const Vector3 u = f.Cross(s);

    const double z = rightHanded ? 1.0 : -1.0;
    // Holds the side, up and forward axes as columns, where the view below has them as rows.
    // DrawQueuedObjects hands it to the billboards.
    lightBasis = Matrix4(s.x, u.x, f.x, 0.0,
                         s.y, u.y, f.y, 0.0,
                         z * s.z, z * u.z, z * f.z, 0.0,
                         0.0, 0.0, 0.0, 1.0);
    const Vector3& p = lightPosition;
    const Matrix4 view(s.x, s.y, s.z, -s.Dot(p),
                       u.x, u.y, u.z, -u.Dot(p),
                       f.x, f.y, f.z, -f.Dot(p),
                       0.0, 0.0, 0.0, 1.0);

    double l = 0.0, r = 0.0, b = 0.0, t = 0.0;
    for (int i = 0; i < 8; ++i) {
        const Vector3 v = view.MultiplyVector3(boxCorners[i]);
        // The first corner seeds all four bounds, so the zeros above never count. Fitting the
        // corners instead of the sphere spends less of the texture on empty space.
        if (i == 0 || v.x < l) l = v.x;
        if (i == 0 || v.x > r) r = v.x;
        if (i == 0 || v.y < b) b = v.y;
        if (i == 0 || v.y > t) t = v.y;
    }
    // For a unit light direction the box lies within two radii in front of the light. The range
    // runs equally far behind it, so it holds the box for either sign of z.
    const double n = -2.0 * boxRadius, fa = 2.0 * boxRadius;

    Matrix4 projection;
    // Maps l..r onto -1..1: with l = -5 and r = 15 the scale is 0.1 and the offset -0.5, so -5
    // lands on -1 and 15 on 1. The branches write the offset differently but get the same value.
    projection.elem[0][0] = 2.0 / (r - l);
    projection.elem[1][1] = 2.0 / (t - b);
    if (stream->GetRenderer()->IsDirect3D()) {
        projection.elem[0][3] = (l + r) / (l - r);
        projection.elem[1][3] = (t + b) / (b - t);
        projection.elem[2][2] = rightHanded ? 1.0 / (n - fa) : 1.0 / (fa - n);
        projection.elem[2][3] = n / (n - fa);
    } else if (rightHanded) {
        projection.elem[0][3] = -(r + l) / (r - l);
        projection.elem[1][3] = -(t + b) / (t - b);
        projection.elem[2][2] = -2.0 / (fa - n);
        projection.elem[2][3] = -(fa + n) / (fa - n);
    } else {
        projection.elem[0][3] = (l + r) / (l - r);
        projection.elem[1][3] = (t + b) / (b - t);
        projection.elem[2][2] = 1.0 / (fa - n);
        projection.elem[2][3] = n / (n - fa);
    }

    // These are the viewing camera's vectors, not the light's axes; the light's orientation is
    // carried by the modelview alone.
    lightCamera->SetUpVector(camera->GetUpVector());
    lightCamera->SetRightVector(camera->GetRightVector());
    lightCamera->SetModelview(view);
    lightCamera->SetProjection(projection);
}

} // namespace Welkara
