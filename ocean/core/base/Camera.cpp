/*
 * Keeps a view and a projection matrix and derives from them the eye position, the local
 * directions and six frustum planes, which the cull tests read. Each matrix setter refuses null or
 * non-finite input, skips an unchanged matrix, and otherwise rebuilds the planes from both
 * matrices. The viewport is checked and stored apart from these, and the destructor notifies the
 * registered listeners.
 */
#include <Marova/Camera.h>

#include "LogMessage.h"

#include "LocalBasis.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Marova {

namespace {

constexpr double kInverseEpsilon = 1e-12;

// Compares bytes, so 0.0 and -0.0 count as different; that costs only a recomputation.
bool SameMatrix(const Matrix4& stored, const double* matrix)
{
    return std::memcmp(stored.elem, matrix, sizeof(stored.elem)) == 0;
}

// Positive on the inner side; a true distance only because the planes are normalized.
double PlaneDistance(const Vector4& plane, const Vector3& point)
{
    return plane.x * point.x + plane.y * point.y + plane.z * point.z + plane.w;
}

} // namespace

Camera::Camera(CoordinateSystem coordinateSystem) : coordinateSystem_(coordinateSystem)
{
    ComputeLocalDirections();
}

Camera::~Camera()
{
    // Take the list first: a listener may unregister itself while it runs.
    auto listeners = std::move(listeners_);
    // A moved-from vector has no guaranteed content, so it is emptied explicitly; a listener added
    // during the calls below is not run.
    listeners_.clear();
    for (const Listener& entry : listeners) entry.first(entry.second, this);
}

void Camera::SetCameraMatrix(const double* matrix)
{
    if (!matrix) {
        LogMessage("Null matrix received in Camera::SetCameraMatrix.");
        return;
    }
    if (Refused(matrix, HalvaneCommon::ViewChecks::kViewNotFinite, "Camera::SetCameraMatrix")) return;
    if (SameMatrix(modelview_, matrix)) return;
    std::memcpy(modelview_.elem, matrix, sizeof(modelview_.elem));

    // The eye is where the inverse view maps the origin: its translation row.
    // A singular view inverts to the identity, leaving the eye at the origin.
    Matrix4 inverse;
    modelview_.Inverse(inverse, kInverseEpsilon);
    position_ = Vector3(inverse.elem[3][0], inverse.elem[3][1], inverse.elem[3][2]);
    // Must follow the new position, on which the local basis depends.
    ComputeLocalDirections();
    ExtractFrustumPlanes();
}

void Camera::SetProjectionMatrix(const double* matrix)
{
    if (!matrix) {
        // Named after the environment's forwarding call, which hosts use.
        LogMessage("Null matrix received in Environment::SetProjectionMatrix.");
        return;
    }
    if (Refused(matrix, HalvaneCommon::ViewChecks::kProjectionNotFinite, "Camera::SetProjectionMatrix")) return;
    if (SameMatrix(projection_, matrix)) return;
    std::memcpy(projection_.elem, matrix, sizeof(projection_.elem));
    ExtractFrustumPlanes();
}

// A row vector times m gives clip coordinates, each the dot product with one column. A point is
// inside when -w <= x <= w, so c3 + c0 and c3 - c0 are the left and right planes; y and z work
// alike. Normalizing lets the cull tests compare distances with radii.
void Camera::ExtractFrustumPlanes()
{
    const Matrix4 m = modelview_.Multiply(projection_);
    auto column = [&m](int j) { return Vector4(m.elem[0][j], m.elem[1][j], m.elem[2][j], m.elem[3][j]); };
    auto add = [](const Vector4& a, const Vector4& b) { return Vector4(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w); };
    auto subtract = [](const Vector4& a, const Vector4& b) { return Vector4(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w); };

    const Vector4 c0 = column(0), c1 = column(1), c2 = column(2), c3 = column(3);
    planes_[NEAR_PLANE] = add(c3, c2);
    planes_[LEFT_PLANE] = add(c3, c0);
    planes_[RIGHT_PLANE] = subtract(c3, c0);
    planes_[TOP_PLANE] = subtract(c3, c1);
    planes_[BOTTOM_PLANE] = add(c3, c1);
    planes_[FAR_PLANE] = subtract(c3, c2);
    for (Vector4& plane : planes_) plane.NormalizePlane();
}

// True when the sphere lies wholly behind a plane. With radius 5, a distance of -6 culls, -3
// crosses the plane and keeps the sphere without testing the rest, and 8 moves on to the next
// plane.
bool Camera::CullSphere(const Vector3& center, double radius) const
{
    for (const Vector4& plane : planes_) {
        const double distance = PlaneDistance(plane, center);
        if (distance < -radius) return true;
        if (std::fabs(distance) < radius) return false;
    }
    return false;
}

bool Camera::CullBox(const OrientedBox& box) const
{
    for (const Vector4& plane : planes_) {
        const Vector3 normal = plane.XYZ();
        double radius = 0.0;
        // Half the box's width along the plane normal: half extents (2, 1, 1) with the normal
        // along the first axis give 2. This needs axes of unit length.
        for (int k = 0; k < 3; ++k) radius += box.halfExtents[k] * std::fabs(box.axes[k].Dot(normal));
        if (-radius >= PlaneDistance(plane, box.center)) return true;
    }
    return false;
}

void Camera::ComputeLocalDirections()
{
    Vector3 north;
    ComputeLocalBasis(coordinateSystem_, position_, up_, east_, north);
}

// Returns true when the matrix must not be stored. Tell decides whether this refusal is logged,
// and a finite matrix reports its cause as taken.
bool Camera::Refused(const double* matrix, HalvaneCommon::ViewChecks::Cause cause, const char* operation)
{
    using namespace HalvaneCommon::ViewChecks;
    if (FirstNonFinite(matrix) < 0) {
        refusals_.Taken(cause);
        return false;
    }
    if (refusals_.Tell(cause)) LogMessage(MatrixRefusal(operation, matrix).c_str());
    return true;
}

void Camera::SetViewport(int x, int y, int width, int height)
{
    using namespace HalvaneCommon::ViewChecks;
    // A cause of zero means the size is accepted; on a refusal the previous viewport stays.
    if (const Cause cause = ViewportCause(width, height)) {
        if (refusals_.Tell(cause)) LogMessage(ViewportRefusal("Camera::SetViewport", width, height).c_str());
        return;
    }
    refusals_.Taken(kViewportTooSmall | kViewportTooLarge);
    viewport_[0] = x;
    viewport_[1] = y;
    viewport_[2] = width;
    viewport_[3] = height;
}

// Fills the outputs even when it returns false, which means that no viewport of at least 1 x 1 is
// set.
bool Camera::GetViewport(int& x, int& y, int& width, int& height) const
{
    x = viewport_[0];
    y = viewport_[1];
    width = viewport_[2];
    height = viewport_[3];
    return width >= 1 && height >= 1;
}

// The same function and data pair is kept once, so it is called once.
void Camera::AddDestructionListener(DestructionListener listener, void* userData)
{
    const Listener entry(listener, userData);
    if (std::find(listeners_.begin(), listeners_.end(), entry) == listeners_.end())
        listeners_.push_back(entry);
}

// Removes every listener registered with this data, whatever its function.
void Camera::RemoveDestructionListeners(void* userData)
{
    listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(),
                                    [userData](const Listener& entry) { return entry.second == userData; }),
                     listeners_.end());
}

} // namespace Marova
