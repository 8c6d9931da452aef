/*
 * Holds a view's modelview and projection matrices with what follows from them: their product,
 * float copies, frustum planes, eye position, world basis and billboard rotation. Calls that build
 * a matrix, such as LookAt or SetPerspective, end in SetModelview or SetProjection, which refresh
 * the dependent values at once. The billboard matrix is the exception: changes only mark it out of
 * date, and GetBillboardMatrix recomputes it on demand. Matrices act on column vectors, with the
 * translation in the fourth column.
 */
#include <Welkara/Camera.h>

#include <Welkara/Extension/Configuration.h>

#include <algorithm>
#include <cmath>

namespace Welkara {

// The float copies are filled here so that they agree with the double matrices before any setter
// has run.
Camera::Camera(bool rightHanded)
    : rightHanded_(rightHanded)
{
    UpdateBasis();
    modelview_.ToFloats(modelviewFloats_);
    projection_.ToFloats(projectionFloats_);
    mvp_.ToFloats(mvpFloats_);
    frustum_.Clear();
    InitBillboardSettings();
}

// Takes over the axes and handedness, and the matrices on request. Viewport and depth range are
// not copied, and the billboard settings are read from the configuration again.
Camera::Camera(const Camera& other, bool copyMatrices, bool frustumUpdates)
    : up_(other.up_), right_(other.right_), rightHanded_(other.rightHanded_)
{
    UpdateBasis();
    modelview_.ToFloats(modelviewFloats_);
    projection_.ToFloats(projectionFloats_);
    mvp_.ToFloats(mvpFloats_);
    InitBillboardSettings();
    // Must precede the matrix setters, since UpdateFrustum reads this flag.
    frustumUpdates_ = frustumUpdates;
    if (copyMatrices) {
        SetModelview(other.modelview_);
        SetProjection(other.projection_);
    }
    // Comes after the setters, so planes they extracted are cleared too; a later matrix change
    // fills them again if updates are on.
    frustum_.Clear();
    frustum_.numPlanes = Frustum::kPlaneCount;
}

Camera::~Camera() = default;

void Camera::InitBillboardSettings()
{
    // The defaults are assigned before the reads, so they are in place if a key supplies nothing.
    billboardUseNDC_ = true;
    Configuration::GetBool("billboard-use-ndc", billboardUseNDC_);
    billboardBlendFactor_ = 0.3;
    Configuration::GetDouble("billboard-world-screen-blend-factor", billboardBlendFactor_);
    billboardOutOfDate_ = true;
    depthNear_ = 0.0f;
    depthFar_ = 1.0f;
    hasDepthRange_ = false;
}

// The order matters: the frustum is extracted from the product, so UpdateMVP has to run first.
void Camera::SetModelview(const Matrix4& m)
{
    modelview_ = m;
    modelview_.ToFloats(modelviewFloats_);
    UpdateMVP();
    hasModelview_ = true;
    UpdateFrustum();
    UpdatePosition();
    billboardOutOfDate_ = true;
}

void Camera::SetProjection(const Matrix4& p)
{
    // An equal matrix keeps the cached billboard matrix valid. It also leaves hasProjection_ as it
    // was.
    if (p.IsEqual(projection_)) return;
    projection_ = p;
    projection_.ToFloats(projectionFloats_);
    UpdateMVP();
    hasProjection_ = true;
    UpdateFrustum();
    billboardOutOfDate_ = true;
}

// m is applied to a point before the current modelview.
void Camera::MultiplyModelview(const Matrix4& m)
{
    SetModelview(modelview_ * m);
}

// Builds the view axes as matrix rows. The third row points from target to eye in a right-handed
// view and the other way in a left-handed one. With a right-handed eye at (0, 0, 5) looking at the
// origin and y up, the rows are x, y and z and the translation is (0, 0, -5). The up vector must
// not be parallel to the line of sight, or its cross product with f is zero.
void Camera::LookAt(const Vector3& eye, const Vector3& target, const Vector3& up)
{
    Vector3 f = rightHanded_ ? eye - target : target - eye;
    f.Normalize();
    Vector3 s = up.Cross(f);
    s.Normalize();
    const Vector3 u = f.Cross(s);
    SetModelview(Matrix4(s.x, s.y, s.z, -s.Dot(eye),
                         u.x, u.y, u.z, -u.Dot(eye),
                         f.x, f.y, f.z, -f.Dot(eye),
                         0.0, 0.0, 0.0, 1.0));
}

// Edges are given at the near distance, where l and r land on -1 and 1 after the divide by w. The
// fourth row makes w equal -z in a right-handed view and z in a left-handed one. Left must differ
// from right, top from bottom and near from far, since their differences are divisors.
Matrix4 Camera::BuildFrustumMatrix(double l, double r, double t, double b, double n, double f,
                                   float depthNear, float depthFar, bool zeroToOne) const
{
    const double k = zeroToOne ? 1.0 : 2.0;
    if (rightHanded_) {
        double A = -(f + n) / (f - n);
        double B = -k * n * f / (f - n);
        if (depthNear > depthFar) {   // reversed depth
            A = n / (n - f);
            B = n * f / (f - n);
        }
        return Matrix4(2.0 * n / (r - l), 0.0, (r + l) / (r - l), 0.0,
                       0.0, 2.0 * n / (t - b), (t + b) / (t - b), 0.0,
                       0.0, 0.0, A, B,
                       0.0, 0.0, -1.0, 0.0);
    }
    return Matrix4(2.0 * n / (r - l), 0.0, (l + r) / (l - r), 0.0,
                   0.0, 2.0 * n / (t - b), (t + b) / (b - t), 0.0,
                   0.0, 0.0, f / (f - n), k * n * f / (n - f),
                   0.0, 0.0, 1.0, 0.0);
}

void Camera::SetFrustum(double left, double right, double top, double bottom, double zNear, double zFar,
                        float depthNear, float depthFar, bool zeroToOne)
{
    SetProjection(BuildFrustumMatrix(left, right, top, bottom, zNear, zFar, depthNear, depthFar, zeroToOne));
}

// Angles are full openings in radians: a fovX of pi / 2 with zNear 2 gives edges at -2 and 2.
void Camera::SetPerspective(double zNear, double zFar, double fovX, double fovY,
                            float depthNear, float depthFar, bool zeroToOne)
{
    const double x = std::tan(fovX / 2.0) * zNear;
    const double y = std::tan(fovY / 2.0) * zNear;
    SetFrustum(-x, x, y, -y, zNear, zFar, depthNear, depthFar, zeroToOne);
}

// Recovers the edges from the current projection, so the field of view survives a new near
// distance: edges at -1 and 1 for near 1 become -0.5 and 0.5 for near 0.5. The planes' w is
// ignored, which requires a perspective projection whose side planes pass through the eye.
void Camera::GetSideEdges(double zNear, double& left, double& right, double& top, double& bottom) const
{
    // A side plane a x + c z = 0 (b y + c z = 0 for top and bottom) meets the
    // plane at distance zNear at c zNear / a; a left-handed view looks down +z.
    const Frustum eye = GetProjectionFrustum();
    const double sign = rightHanded_ ? 1.0 : -1.0;
    const Vector4& lp = eye.planes[Frustum::kLeft];
    const Vector4& rp = eye.planes[Frustum::kRight];
    const Vector4& tp = eye.planes[Frustum::kTop];
    const Vector4& bp = eye.planes[Frustum::kBottom];
    left = sign * lp.z * zNear / lp.x;
    right = sign * rp.z * zNear / rp.x;
    top = sign * tp.z * zNear / tp.y;
    bottom = sign * bp.z * zNear / bp.y;
}

void Camera::SetNearFar(double zNear, double zFar, bool symmetric, float depthNear, float depthFar,
                        bool zeroToOne)
{
    double left, right, top, bottom;
    GetSideEdges(zNear, left, right, top, bottom);
    // Keeps the width and height but centres them: edges at -1 and 3 become -2 and 2.
    if (symmetric) {
        const double halfWidth = (right - left) / 2.0;
        const double halfHeight = (top - bottom) / 2.0;
        left = -halfWidth;
        right = halfWidth;
        top = halfHeight;
        bottom = -halfHeight;
    }
    SetFrustum(left, right, top, bottom, zNear, zFar, depthNear, depthFar, zeroToOne);
}

// Like SetNearFar with symmetric on, but hands the matrix back and leaves the camera unchanged.
void Camera::ComputeProjectionForNearFar(Matrix4& out, double zNear, double zFar,
                                         float depthNear, float depthFar, bool zeroToOne) const
{
    double left, right, top, bottom;
    GetSideEdges(zNear, left, right, top, bottom);
    const double halfWidth = (right - left) / 2.0;
    const double halfHeight = (top - bottom) / 2.0;
    out = BuildFrustumMatrix(-halfWidth, halfWidth, halfHeight, -halfHeight, zNear, zFar,
                             depthNear, depthFar, zeroToOne);
}

void Camera::SetUpVector(const Vector3& up)
{
    if (up.x == up_.x && up.y == up_.y && up.z == up_.z) return;
    up_ = up;
    // Rebuilt from both stored vectors, so an up parallel to the current right gives a zero cross
    // product until the right vector is changed as well.
    UpdateBasis();
    billboardOutOfDate_ = true;
}

void Camera::SetRightVector(const Vector3& right)
{
    if (right.x == right_.x && right.y == right_.y && right.z == right_.z) return;
    right_ = right;
    UpdateBasis();
    billboardOutOfDate_ = true;
}

void Camera::SetViewport(int x, int y, int width, int height)
{
    viewportX_ = x;
    viewportY_ = y;
    viewportWidth_ = width;
    viewportHeight_ = height;
    hasViewport_ = true;
}

// Without a viewport all four outputs become -1, whereas GetViewportRect leaves its argument
// untouched.
bool Camera::GetViewport(int& x, int& y, int& width, int& height) const
{
    if (!hasViewport_) {
        x = y = width = height = -1;
        return false;
    }
    x = viewportX_;
    y = viewportY_;
    width = viewportWidth_;
    height = viewportHeight_;
    return true;
}

bool Camera::GetViewportRect(ViewportRect& rect) const
{
    if (!hasViewport_) return false;
    rect.x = viewportX_;
    rect.y = viewportY_;
    rect.width = viewportWidth_;
    rect.height = viewportHeight_;
    return true;
}

// Planes in eye space, as only the projection enters; frustum_ also includes the modelview.
Frustum Camera::GetProjectionFrustum() const
{
    return ExtractFrustumPlanes(projection_);
}

// Reads the distances straight from w, which needs unit normals facing into the frustum.
void Camera::GetNearFarClip(double& zNear, double& zFar) const
{
    const Frustum eye = GetProjectionFrustum();
    zNear = -eye.planes[Frustum::kNear].w;
    zFar = eye.planes[Frustum::kFar].w;
}

double Camera::GetVerticalFOV() const
{
    if (!hasProjection_) return 0.0;
    // For a symmetric projection the element is 1 / tan(half the angle), so 1 gives pi / 2. The
    // floor of 0.01 avoids dividing by zero and caps the result at about 3.12 radians.
    return 2.0 * std::atan(1.0 / std::max(0.01, projection_.elem[1][1]));
}

// Measures along the basis's second row, the unit up direction, from the world origin.
double Camera::GetAltitude() const
{
    return position_.Dot(Vector3(basis3_.elem[1][0], basis3_.elem[1][1], basis3_.elem[1][2]));
}

// The reference is to the cached member, so its contents change with a later recompute.
const Matrix4& Camera::GetBillboardMatrix()
{
    if (billboardOutOfDate_) ComputeBillboardMatrix();
    return billboard_;
}

bool Camera::GetDepthRange(float& zNear, float& zFar) const
{
    if (!hasDepthRange_) return false;
    zNear = depthNear_;
    zFar = depthFar_;
    return true;
}

void Camera::UpdateMVP()
{
    mvp_ = projection_ * modelview_;
    mvp_.ToFloats(mvpFloats_);
}

void Camera::UpdateFrustum()
{
    // With updates off, the planes stay as they were while the matrices move on.
    if (frustumUpdates_) frustum_ = ExtractFrustumPlanes(mvp_);
}

void Camera::UpdatePosition()
{
    // -R^T t, with R the rotation and t the translation of a rigid modelview.
    const Matrix4& m = modelview_;
    const double tx = m.elem[0][3], ty = m.elem[1][3], tz = m.elem[2][3];
    position_ = Vector3(-(m.elem[0][0] * tx + m.elem[1][0] * ty + m.elem[2][0] * tz),
                        -(m.elem[0][1] * tx + m.elem[1][1] * ty + m.elem[2][1] * tz),
                        -(m.elem[0][2] * tx + m.elem[1][2] * ty + m.elem[2][2] * tz));
}

// Makes an orthonormal basis that keeps the direction of up_ and drops whatever part of right_
// lies along it.
void Camera::UpdateBasis()
{
    Vector3 z = right_.Cross(up_);
    z.Normalize();
    Vector3 x = up_.Cross(z);
    x.Normalize();
    Vector3 y = z.Cross(x);
    y.Normalize();
    // Flipped only after y is derived from it; flipping earlier would turn y upside down.
    if (!rightHanded_) z = -z;
    basis3_ = Matrix3(x.x, x.y, x.z,
                      y.x, y.y, y.z,
                      z.x, z.y, z.z);
    // The transpose serves as the inverse because the rows are perpendicular unit vectors.
    inverseBasis3_ = basis3_.Transpose();
    basis4_ = Matrix4(basis3_);
    inverseBasis4_ = Matrix4(inverseBasis3_);
    basis4_.ToFloats(basisFloats_);
}

void Camera::ComputeBillboardMatrix()
{
    Vector3 look;
    if (billboardUseNDC_) {
        Matrix4 rotation = modelview_;
        // Without the translation, the unprojected point is relative to the eye and can be used as
        // a direction.
        rotation.elem[0][3] = rotation.elem[1][3] = rotation.elem[2][3] = 0.0;
        // Goes through the projection so that an off-centre frustum gives the direction through
        // the middle of the viewport, which the modelview's third row would miss.
        look = (projection_ * rotation).Inverse().MultiplyVector3(Vector3(0.0, 0.0, 1.0));
        look.Normalize();
        look = -look;
    } else {
        look = Vector3(modelview_.elem[2][0], modelview_.elem[2][1], modelview_.elem[2][2]);
    }
    const Vector3 row0(modelview_.elem[0][0], modelview_.elem[0][1], modelview_.elem[0][2]);
    Vector3 world = look.Cross(row0);
    world.Normalize();
    // Blend toward the world up as the view turns toward it, so billboards
    // near the zenith do not spin with the camera.
    const double blend = std::fabs(up_.Dot(look)) * billboardBlendFactor_;
    // In a right-handed view, world holds the camera's own up. At the horizon blend is 0 and up_
    // alone counts; looking straight up with a factor of 0.3, it is 0.3 and 0.7. There up_ is
    // parallel to look and adds nothing to the cross product below, so the camera's share alone
    // gives side a direction.
    const Vector3 billboardUp = world * blend + up_ * (1.0 - blend);
    Vector3 side = billboardUp.Cross(look);
    side.Normalize();
    Vector3 up = look.Cross(side);
    up.Normalize();
    const Vector3 l = rightHanded_ ? look : -look;
    // The axes are columns here, not rows as in LookAt, so the matrix turns billboard axes into
    // world directions.
    billboard_ = Matrix4(side.x, up.x, l.x, 0.0,
                         side.y, up.y, l.y, 0.0,
                         side.z, up.z, l.z, 0.0,
                         0.0, 0.0, 0.0, 1.0);
    billboardOutOfDate_ = false;
}

} // namespace Welkara
