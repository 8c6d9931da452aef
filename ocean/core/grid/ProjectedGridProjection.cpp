// Placing the grid on the screen and the mesh in the world: local frames at
// the camera, the horizon, the projector matrix and the near-camera mesh.
#include <Marova/Camera.h>
#include <Marova/Environment.h>

#include "ProjectedGrid.h"
#include "water/WaterModel.h"

#include <algorithm>
#include <cmath>

namespace Marova {

namespace {

constexpr double kInverseEpsilon = 1e-12;

// A point through a row-vector transform followed by the divide by w; false
// when w is 0.
bool ProjectPoint(const Vector4& point, const Matrix4& m, Vector3& out)
{
    const Vector4 p = point.MultiplyMatrix(m);
    if (p.w == 0.0) return false;
    out = p.XYZ() / p.w;
    return true;
}

Matrix4 ToMatrix4(const Matrix3& m)
{
    Matrix4 result;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) result.elem[i][j] = m.elem[i][j];
    return result;
}

// Multiple of the tile at or below a value; values a hair below zero count
// as zero, and a zero tile leaves the value.
double SnapDown(double value, double tile)
{
    if (value > -1e-5 && value < 0.0) value = 0.0;
    if (tile == 0.0) return value;
    return std::floor(value / tile) * tile;
}

} // namespace

void ProjectedGrid::ComputeNorthEast(const Vector3& up, Vector3& pole, Vector3& north, Vector3& east) const
{
    Vector3 u = up;
    u.Normalize();
    pole = polarAxis_;
    east = pole.Cross(u);
    if (east.SquaredLength() < 1e-10) {  // on the polar axis
        pole = Vector3(1, 0, 0);
        east = pole.Cross(u);
    }
    east.Normalize();
    north = u.Cross(east);
    north.Normalize();
}

void ProjectedGrid::ComputeFlatBasis(Matrix3& basis) const
{
    const bool yUp = coordinateSystem_ == WGS84_YUP || coordinateSystem_ == SPHERICAL_YUP ||
                     coordinateSystem_ == FLAT_YUP;
    basis = yUp ? Matrix3(1, 0, 0, 0, 0, 1, 0, -1, 0) : Matrix3();
}

void ProjectedGrid::ComputeBasis(Matrix3& basis, Matrix3& inverseBasis, const Camera* camera) const
{
    if (!camera || IsFlat()) {
        ComputeFlatBasis(basis);
        inverseBasis = basis.Transpose();
        return;
    }

    const Vector3& p = camera->GetPosition();
    Vector3 up(p.x / (radii_.x * radii_.x), p.y / (radii_.y * radii_.y), p.z / (radii_.z * radii_.z));
    up.Normalize();
    Vector3 pole, north, east;
    ComputeNorthEast(up, pole, north, east);

    const Vector3 columns[3] = {east, north, up};
    for (int j = 0; j < 3; ++j) {
        basis.elem[0][j] = columns[j].x;
        basis.elem[1][j] = columns[j].y;
        basis.elem[2][j] = columns[j].z;
    }
    inverseBasis = basis.Transpose();
}

void ProjectedGrid::ComputeBasisMatrix(Matrix3& basis, const Camera* camera) const
{
    Matrix3 inverse;
    ComputeBasis(basis, inverse, camera);
}

void ProjectedGrid::ComputeInverseBasis(Matrix3& inverseBasis, const Camera* camera) const
{
    Matrix3 basis;
    ComputeBasis(basis, inverseBasis, camera);
}

bool ProjectedGrid::ComputeHorizon(Vector3& offset, double& angle, const Camera* camera) const
{
    if (!camera) return false;

    // The horizon is sought on the far plane, whose depth depends on whether
    // depth runs reversed.
    const double farZ = nearClip_ > farClip_ ? 0.0 : 1.0;
    static const double kEdges[4][4] = {{-1, -1, -1, 1}, {-1, 1, 1, 1}, {1, 1, 1, -1}, {1, -1, -1, -1}};

    const Matrix4 m = camera->GetModelviewMatrix().Multiply(camera->GetProjectionMatrix());
    Matrix4 inverse;
    m.Inverse(inverse, kInverseEpsilon);

    const Vector3 up = camera->GetUpVector();
    const double seaLevel = GetSeaLevel();
    Vector3 hits[4];
    int hitCount = 0;
    for (const auto& edge : kEdges) {
        Vector3 a, b;
        if (!ProjectPoint(Vector4(edge[0], edge[1], farZ, 1.0), inverse, a) ||
            !ProjectPoint(Vector4(edge[2], edge[3], farZ, 1.0), inverse, b))
            continue;
        const Vector3 along = b - a;
        if (IsFlat()) {
            const double denominator = up.Dot(along);
            if (denominator == 0.0) continue;
            const double t = (seaLevel - up.Dot(a)) / denominator;
            if (t >= 0.0 && t <= 1.0) hits[hitCount++] = a + along * t;
        } else {
            Vector4 result;
            if (IntersectSurfaceSegment(Vector4(a, 1.0), Vector4(along, 1.0), result, 0.0))
                hits[hitCount++] = result.XYZ();
        }
    }
    if (hitCount != 2) return false;

    Vector3 q0, q1;
    if (!ProjectPoint(Vector4(hits[0], 1.0), m, q0) || !ProjectPoint(Vector4(hits[1], 1.0), m, q1)) return false;
    const double midX = (q0.x + q1.x) * 0.5;
    const double midY = (q0.y + q1.y) * 0.5;
    angle = -std::atan2(q1.y - q0.y, q1.x - q0.x);

    // Which way the sky lies on screen: twice the hits' midpoint, raised
    // along up, seen from the camera.
    const Vector3 skyward = (hits[0] + hits[1]) + up;
    Vector3 sky;
    if (!ProjectPoint(Vector4(skyward, 1.0), m, sky)) return false;
    Vector3 direction(sky.x - midX, sky.y - midY, 0.0);
    direction.Normalize();

    offset = Vector3(midX - gridHorizonOffset_ * direction.x, midY - gridHorizonOffset_ * direction.y, 0.0);
    return true;
}

double ProjectedGrid::GetDisplacementMargin() const
{
    const double bound = waterModel_ ? waterModel_->GetDisplacementBound() : -1.0;
    if (bound >= 0.0) return bound;
    return environment_ ? seaFrame_.maximumWaveHeight * gridClipFactor_ : 0.0;
}

bool ProjectedGrid::GetSeaScreenRect(const Camera* camera, ScreenRect& rect) const
{
    if (!camera || !environment_ || !IsFlat()) return false;
    const Vector3 up = coordinateSystem_ == FLAT_ZUP ? Vector3(0.0, 0.0, 1.0) : Vector3(0.0, 1.0, 0.0);
    // Every crest below the camera: a ray that meets the sea points down.
    if (!(camera->GetPosition().Dot(up) - GetSeaLevel() > GetDisplacementMargin())) return false;
    Matrix4 view = camera->GetModelviewMatrix();
    view.elem[3][0] = view.elem[3][1] = view.elem[3][2] = 0.0;
    return RectBelowHorizon(view.Multiply(camera->GetProjectionMatrix()), up, rect);
}

void ProjectedGrid::ComputeProjectorMatrix(Matrix4& projector, const Camera* camera, GridRows* rows) const
{
    ComputeProjector(projector, rows, GetDisplacementMargin(), camera);
}

void ProjectedGrid::ComputeProjectorMatrix(Matrix4& projector, double maximumWaveHeight, const Camera* camera) const
{
    ComputeProjector(projector, nullptr, maximumWaveHeight * gridClipFactor_, camera);
}

void ProjectedGrid::ComputeProjector(Matrix4& projector, GridRows* rows, double waveReach, const Camera* camera) const
{
    projector = Matrix4();
    if (rows) *rows = GridRows();
    if (!environment_ || !camera) return;

    // Camera-relative view, so that large world coordinates keep precision.
    Matrix4 view = camera->GetModelviewMatrix();
    view.elem[3][0] = view.elem[3][1] = view.elem[3][2] = 0.0;
    const Matrix4 m = view.Multiply(camera->GetProjectionMatrix());
    Matrix4 inverse;
    m.Inverse(inverse, kInverseEpsilon);

    const Vector3& position = camera->GetPosition();
    static const double kCorners[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};

    // How far, on screen, the highest and lowest waves can shift the surface
    // at the screen's corners.
    double displacement = 0.0;
    bool found = false;
    for (const auto& corner : kCorners) {
        Vector3 a, b;
        if (!ProjectPoint(Vector4(corner[0], corner[1], 0.0, 1.0), inverse, a) ||
            !ProjectPoint(Vector4(corner[0], corner[1], 1.0, 1.0), inverse, b))
            continue;
        a += position;
        b += position;

        Vector3 high, low;
        const bool hitHigh = IntersectSurface(a, b - a, waveReach, high);
        const bool hitLow = IntersectSurface(a, b - a, -waveReach, low);
        if (!hitHigh && !hitLow) continue;
        if (hitHigh != hitLow) {
            Vector3& missing = hitHigh ? low : high;
            if (!IntersectSurface(a, b - a, 0.0, missing)) continue;
        }

        Vector3 screenHigh, screenLow;
        if (!ProjectPoint(Vector4(high - position, 1.0), m, screenHigh) ||
            !ProjectPoint(Vector4(low - position, 1.0), m, screenLow))
            return;  // identity
        displacement = std::max(displacement, std::hypot(screenHigh.x - screenLow.x, screenHigh.y - screenLow.y));
        found = true;
    }
    if (!found) displacement = maxAllowableDisplacement_;
    const double margin = std::min(maxAllowableDisplacement_, displacement);

    Vector3 offset;
    double angle = 0.0;
    const bool horizon = ComputeHorizon(offset, angle, camera);
    if (!horizon) {
        // No horizon on screen: keep the camera's roll.
        const Vector3 up = camera->GetUpVector();
        const Matrix4& mv = camera->GetModelviewMatrix();
        const Vector3 right(mv.elem[0][0], mv.elem[1][0], mv.elem[2][0]);
        const Vector3 cameraUp(mv.elem[0][1], mv.elem[1][1], mv.elem[2][1]);
        offset = Vector3();
        angle = std::asin(std::clamp(up.Dot(right), -1.0, 1.0));
        if (up.Dot(cameraUp) < 0.0) angle = -angle;
    }

    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const Matrix4 rotation(c, -s, 0, 0, s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);

    // The grid's frame: turned with the horizon, its origin at the offset.
    // The screen's corners in that frame, with the waves' margin around
    // them, bound the grid: every vertex can reach the screen, and the rows'
    // spacing on screen stays the same whatever the view.
    double low[2] = {HUGE_VAL, HUGE_VAL};
    double high[2] = {-HUGE_VAL, -HUGE_VAL};
    for (const auto& corner : kCorners) {
        const double x = corner[0] - offset.x;
        const double y = corner[1] - offset.y;
        const double local[2] = {x * c - y * s, x * s + y * c};
        for (int i = 0; i < 2; ++i) {
            low[i] = std::min(low[i], local[i] - margin);
            high[i] = std::max(high[i], local[i] + margin);
        }
    }
    const double scaleX = 0.5 * (high[0] - low[0]);
    const double scaleY = 0.5 * (high[1] - low[1]);
    const double shiftX = 0.5 * (high[0] + low[0]);
    const double shiftY = 0.5 * (high[1] + low[1]);
    const Matrix4 scaling(scaleX, 0, 0, 0, 0, scaleY, 0, 0, 0, 0, 1, 0, shiftX, shiftY, 0, 1);
    const Matrix4 translation(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, offset.x, offset.y, offset.z, 1);
    projector = scaling.Multiply(rotation).Multiply(translation);

    if (rows && horizon && IsFlat()) ComputeSeaRows(*rows, camera, m, inverse, angle, offset, scaleY, shiftY);
}

void ProjectedGrid::ComputeSeaRows(GridRows& rows, const Camera* camera, const Matrix4& m, const Matrix4& inverse,
                                   double angle, const Vector3& offset, double scaleY, double shiftY) const
{
    // A flat sea ends, seen from anywhere, at the line where the directions
    // along it meet the screen; the grid's rows run parallel to it.
    Vector3 nearCentre, farCentre;
    if (!ProjectPoint(Vector4(0.0, 0.0, 0.0, 1.0), inverse, nearCentre) ||
        !ProjectPoint(Vector4(0.0, 0.0, 1.0, 1.0), inverse, farCentre))
        return;
    Vector3 up = camera->GetUpVector();
    up.Normalize();
    Vector3 level = farCentre - nearCentre;
    level = level - up * up.Dot(level);
    const double length = level.Length();
    if (length < 1e-9) return;

    // The surface lies below the horizon from above the sea, above it from
    // below.
    const bool aboveSea = up.Dot(camera->GetPosition()) > GetSeaLevel();
    const Vector3 towardSurface = level + up * (aboveSea ? -0.01 * length : 0.01 * length);
    const Vector4 vanishing = Vector4(level, 0.0).MultiplyMatrix(m);
    const Vector4 surface = Vector4(towardSurface, 0.0).MultiplyMatrix(m);
    if (vanishing.w <= 0.0 || surface.w <= 0.0) return;

    const double c = std::cos(angle);
    const double s = std::sin(angle);
    auto localY = [&](const Vector4& p) {
        return (p.x / p.w - offset.x) * s + (p.y / p.w - offset.y) * c;
    };
    const double horizonY = localY(vanishing);
    // The last row lies a little past the horizon, where the rays miss the
    // sea and the grid folds onto its far edge.
    const double past = std::fabs(gridHorizonOffset_);
    double lowY = shiftY - scaleY, highY = shiftY + scaleY;
    if (localY(surface) < horizonY)
        highY = std::min(highY, horizonY + past);
    else
        lowY = std::max(lowY, horizonY - past);
    rows.low = std::clamp((lowY - shiftY) / scaleY, -1.0, 1.0);
    rows.high = std::clamp((highY - shiftY) / scaleY, -1.0, 1.0);
}

void ProjectedGrid::ComputeMeshMatrix(Matrix4& meshMatrix, const Camera* camera) const
{
    Matrix3 basis, inverseBasis;
    ComputeBasis(basis, inverseBasis, camera);
    const Vector3 position = camera ? camera->GetPosition() : Vector3();

    Vector3 origin;
    if (IsFlat()) {
        // Whole tiles under the camera keep the mesh's waves in place.
        const Vector3 q = position.MultiplyMatrix(basis);
        origin = Vector3(SnapDown(q.x, fftTileSizeX_), SnapDown(q.y, fftTileSizeY_), GetSeaLevel())
                     .MultiplyMatrix(inverseBasis);
    } else {
        Vector3 down = -position;
        down.Normalize();
        Vector3 surface;
        IntersectEllipsoid(position, down, surface, 0.0);

        Vector3 pole, north, east;
        ComputeNorthEast(camera ? camera->GetUpVector() : Vector3(), pole, north, east);
        const Vector3 reference(std::fmod(position.x + 50000.0, 100000.0), std::fmod(position.y + 50000.0, 100000.0),
                                std::fmod(position.z + 50000.0, 100000.0));
        const double fx = fftTileSizeX_ != 0.0f ? std::fmod(reference.Dot(east) + position.Dot(east), fftTileSizeX_) : 0.0;
        const double fy =
            fftTileSizeY_ != 0.0f ? std::fmod(reference.Dot(north) + position.Dot(north), fftTileSizeY_) : 0.0;
        const Vector3 within = Vector3(fx, fy, 0.0).MultiplyMatrix(inverseBasis);
        origin = surface - position - within;  // camera-relative
    }

    Matrix4 translation;
    translation.elem[3][0] = origin.x;
    translation.elem[3][1] = origin.y;
    translation.elem[3][2] = origin.z;
    meshMatrix = ToMatrix4(inverseBasis).Multiply(translation);
}

bool ProjectedGrid::UseMesh(const Camera* camera) const
{
    if (!camera || !useMesh_) return false;

    const Vector3& position = camera->GetPosition();
    double height = 0.0;
    if (IsFlat()) {
        Matrix3 basis;
        ComputeBasisMatrix(basis, camera);
        height = position.MultiplyMatrix(basis).z;
    } else {
        Vector3 down = -position;
        down.Normalize();
        Vector3 surface;
        if (IntersectEllipsoid(position, down, surface, 0.0)) height = (surface - position).Length();
    }

    double switchAltitude = meshSwitchAltitude_;
    if (adjustMeshSwitchWithZoom_ && environment_) switchAltitude *= environment_->GetZoom();
    return height < switchAltitude;
}

} // namespace Marova
