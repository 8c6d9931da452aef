#pragma once
// One view of the ocean: the host's modelview and projection matrices (row
// vectors: a point p maps to p * modelview), the eye position and the six
// frustum planes derived from them, the viewport and the host's framebuffer.
// Cameras are made and owned by their environment.
#include <Marova/CoordinateSystem.h>
#include <Marova/MarovaAllocator.h>
#include <Marova/Matrix4.h>
#include <Marova/MemObject.h>
#include <Marova/OrientedBox.h>
#include <Marova/Vector3.h>
#include <Marova/Vector4.h>

#include <HalvaneCommon/ViewChecks.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace Marova {

class Camera : public MemObject {
public:
    // Told when a camera is destroyed, while it is still valid.
    using DestructionListener = void (*)(void* userData, Camera* camera);

    // Frustum plane order; each plane's normal points into the frustum.
    enum Plane { NEAR_PLANE = 0, LEFT_PLANE, RIGHT_PLANE, TOP_PLANE, BOTTOM_PLANE, FAR_PLANE };
    static constexpr int kPlaneCount = 6;

    explicit Camera(CoordinateSystem coordinateSystem);
    // Calls every destruction listener once.
    ~Camera();

    Camera(const Camera&) = delete;
    Camera& operator=(const Camera&) = delete;

    // 16 doubles, row after row of the ocean's row-vector matrix (the
    // translation in elements 12 to 14): the very array of OpenGL's
    // column-major matrix (glGetDoublev), which the sky's
    // Atmosphere::SetCameraMatrix and SetProjectionMatrix take as well. A
    // matrix equal to the stored one changes nothing; otherwise the position
    // and the planes are recomputed. A matrix holding a NaN or an infinity is
    // refused with a message (once until a matrix is taken again), the stored
    // one kept.
    void SetCameraMatrix(const double* matrix);
    void SetProjectionMatrix(const double* matrix);

    // Planes of modelview * projection, each normalised.
    void ExtractFrustumPlanes();

    // True when the sphere lies wholly outside a plane tested before the first
    // plane it straddles (the test stops there: a conservative answer).
    bool CullSphere(const Vector3& center, double radius) const;
    // True when the box lies wholly outside one of the planes.
    bool CullBox(const OrientedBox& box) const;

    // Local directions at the eye; zero when undefined (a round world's origin).
    // Worked out as the eye moves, once for every part that reads them.
    const Vector3& GetUpVector() const { return up_; }
    const Vector3& GetEastVector() const { return east_; }

    // A width or height below 1 or above HalvaneCommon::ViewChecks::
    // kLargestViewport is refused with a message (once for each of the two
    // until a viewport is taken again), the stored viewport kept.
    void SetViewport(int x, int y, int width, int height);
    // Writes all four; false when the width or height is below 1 (no
    // viewport was taken).
    bool GetViewport(int& x, int& y, int& width, int& height) const;

    void SetFramebuffer(std::uint64_t framebuffer) { framebuffer_ = framebuffer; }
    std::uint64_t GetFramebuffer() const { return framebuffer_; }

    // Registering a pair that is already registered changes nothing.
    void AddDestructionListener(DestructionListener listener, void* userData);
    // Removes every listener registered with this user data.
    void RemoveDestructionListeners(void* userData);

    const Matrix4& GetModelviewMatrix() const { return modelview_; }
    const Matrix4& GetProjectionMatrix() const { return projection_; }
    const Vector3& GetPosition() const { return position_; }
    const Vector4& GetFrustumPlane(int index) const { return planes_[index]; }
    CoordinateSystem GetCoordinateSystem() const { return coordinateSystem_; }

private:
    using Listener = std::pair<DestructionListener, void*>;

    // True, said once until a matrix is taken again, when the matrix holds
    // a NaN or an infinity.
    bool Refused(const double* matrix, HalvaneCommon::ViewChecks::Cause cause, const char* operation);
    // The local directions at the eye's position.
    void ComputeLocalDirections();

    std::vector<Listener, MarovaAllocator<Listener>> listeners_;
    Matrix4 modelview_;
    Matrix4 projection_;
    Vector3 position_;
    Vector3 up_;
    Vector3 east_;
    Vector4 planes_[kPlaneCount];
    CoordinateSystem coordinateSystem_;
    int viewport_[4] = {0, 0, 0, 0};
    std::uint64_t framebuffer_ = 0;
    HalvaneCommon::ViewChecks::Refusals refusals_;
};

} // namespace Marova
