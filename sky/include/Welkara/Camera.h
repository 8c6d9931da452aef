#pragma once
// One view of the sky library: the host's modelview and projection, the
// derived model-view-projection, world position and world frustum, the
// viewport, the local frame (which world axis is up) and the matrix that turns
// billboards toward the viewer. Matrices are row-major with column vectors.
#include <Welkara/Frustum.h>
#include <Welkara/Matrix3.h>
#include <Welkara/Matrix4.h>
#include <Welkara/MemObject.h>
#include <Welkara/Vector3.h>
#include <Welkara/ViewportRect.h>

namespace Welkara {

class Camera : public MemObject {
public:
    explicit Camera(bool rightHanded);
    // A working copy of another camera's frame: handedness and up and right
    // vectors, its matrices when copyMatrices is set, no viewport. Its world
    // frustum stays empty until its next matrix change with updates on.
    Camera(const Camera& other, bool copyMatrices, bool frustumUpdates);
    Camera(const Camera&) = default;
    Camera& operator=(const Camera&) = default;
    virtual ~Camera();

    // Matrices.
    void SetModelview(const Matrix4& m);
    // Ignored when bytewise equal to the current projection (so an identity
    // handed to a new camera leaves HasProjection false).
    void SetProjection(const Matrix4& p);
    // modelview = modelview * m.
    void MultiplyModelview(const Matrix4& m);
    void LookAt(const Vector3& eye, const Vector3& target, const Vector3& up);

    // Projections. zeroToOne selects the 0..1 clip depth (Direct3D) for the
    // depth terms; a right-handed camera given depthNear > depthFar builds a
    // reversed-depth projection. A left-handed camera ignores the depth range.
    void SetFrustum(double left, double right, double top, double bottom, double zNear, double zFar,
                    float depthNear, float depthFar, bool zeroToOne);
    // Field-of-view angles in radians.
    void SetPerspective(double zNear, double zFar, double fovX, double fovY,
                        float depthNear, float depthFar, bool zeroToOne);
    // Keeps the current angular extents (made symmetric when asked) at new
    // near and far distances.
    void SetNearFar(double zNear, double zFar, bool symmetric, float depthNear, float depthFar, bool zeroToOne);
    // The projection SetFrustum would build for the current symmetric extents
    // at other near and far distances; the camera is unchanged.
    void ComputeProjectionForNearFar(Matrix4& out, double zNear, double zFar,
                                     float depthNear, float depthFar, bool zeroToOne) const;

    // Local frame.
    void SetUpVector(const Vector3& up);
    void SetRightVector(const Vector3& right);
    const Vector3& GetUpVector() const { return up_; }
    const Vector3& GetRightVector() const { return right_; }
    // Rows X, Y, Z: a row vector times the basis turns local coordinates (y up)
    // into world axes; times the inverse (the transpose) the other way.
    const Matrix3& GetBasis3x3() const { return basis3_; }
    const Matrix3& GetInverseBasis3x3() const { return inverseBasis3_; }
    const Matrix4& GetBasis4x4() const { return basis4_; }
    const Matrix4& GetInverseBasis4x4() const { return inverseBasis4_; }

    // Viewport.
    void SetViewport(int x, int y, int width, int height);
    // False, with all four set to -1, when no viewport was set.
    bool GetViewport(int& x, int& y, int& width, int& height) const;
    // False, with the record untouched, when no viewport was set.
    bool GetViewportRect(ViewportRect& rect) const;

    // Queries.
    const Matrix4& GetModelview() const { return modelview_; }
    const Matrix4& GetProjection() const { return projection_; }
    const Matrix4& GetModelviewProjectionMatrix() const { return mvp_; }
    // Single-precision copies for the renderer, row after row.
    const float* GetModelviewFloats() const { return modelviewFloats_; }
    const float* GetProjectionFloats() const { return projectionFloats_; }
    const float* GetModelviewProjectionFloats() const { return mvpFloats_; }
    const float* GetBasisFloats() const { return basisFloats_; }

    // -R^T t of the modelview (a rigid modelview is assumed).
    const Vector3& GetPosition() const { return position_; }
    // The world frustum.
    const Frustum& GetFrustum() const { return frustum_; }
    // The eye-space planes of the projection alone.
    Frustum GetProjectionFrustum() const;
    // Distances of the projection's near and far planes (a negative near
    // without a projection).
    void GetNearFarClip(double& zNear, double& zFar) const;
    // Radians; 0 without a projection.
    double GetVerticalFOV() const;
    // The position along the local up axis.
    double GetAltitude() const;
    // Recomputed first when out of date.
    const Matrix4& GetBillboardMatrix();

    bool IsRightHanded() const { return rightHanded_; }
    bool HasModelview() const { return hasModelview_; }
    bool HasProjection() const { return hasProjection_; }
    bool HasViewport() const { return hasViewport_; }
    bool HasDepthRange() const { return hasDepthRange_; }
    // False, with the arguments untouched, when no depth range was set.
    bool GetDepthRange(float& zNear, float& zFar) const;

    bool IsBillboardMatrixOutOfDate() const { return billboardOutOfDate_; }
    bool GetFrustumUpdates() const { return frustumUpdates_; }

private:
    void InitBillboardSettings();
    void UpdateMVP();
    void UpdateFrustum();
    void UpdatePosition();
    void UpdateBasis();
    void ComputeBillboardMatrix();
    Matrix4 BuildFrustumMatrix(double left, double right, double top, double bottom, double zNear,
                               double zFar, float depthNear, float depthFar, bool zeroToOne) const;
    // Where the projection's side planes cross the plane at distance zNear.
    void GetSideEdges(double zNear, double& left, double& right, double& top, double& bottom) const;

    Matrix4 modelview_;
    Matrix4 projection_;
    Matrix4 mvp_;
    float modelviewFloats_[16];
    float projectionFloats_[16];
    float mvpFloats_[16];
    float basisFloats_[16];

    int viewportX_ = 0, viewportY_ = 0, viewportWidth_ = 0, viewportHeight_ = 0;
    bool hasModelview_ = false;
    bool hasProjection_ = false;
    bool hasViewport_ = false;

    Vector3 up_{0.0, 1.0, 0.0};
    Vector3 right_{1.0, 0.0, 0.0};
    Matrix4 basis4_;
    Matrix4 inverseBasis4_;
    Matrix3 basis3_;
    Matrix3 inverseBasis3_;

    bool rightHanded_ = true;
    Frustum frustum_;
    Vector3 position_;

    Matrix4 billboard_;
    bool billboardUseNDC_ = true;
    bool billboardOutOfDate_ = true;
    bool frustumUpdates_ = true;
    double billboardBlendFactor_ = 0.3;

    float depthNear_ = 0.0f;
    float depthFar_ = 1.0f;
    bool hasDepthRange_ = false;
};

} // namespace Welkara
