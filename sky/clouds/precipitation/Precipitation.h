#pragma once
// Base of rain, snow and sleet: a fixed pool of particles in a spherical
// shell around the camera (between nearClip and volumeRadius), moved every
// frame by their fall speed and the wind, put back at a random place of the
// shell when they leave it, and drawn as small textured quads through the
// stream's renderer. The precipitation manager owns the objects, sets their
// intensity (millimetres per hour) and effect range, and draws them.
#include <Welkara/Color.h>
#include <Welkara/Frustum.h>
#include <Welkara/Matrix3.h>
#include <Welkara/Matrix4.h>
#include <Welkara/MemObject.h>
#include <Welkara/Vector3.h>
#include <Welkara/Vector4.h>

namespace Welkara {

class Camera;
struct FrameContext;
class Renderer;
class ThreadCameraStreamData;

class Precipitation : public MemObject {
public:
    // The most particles a kind keeps ("<kind>-max-particles", 100000 when
    // absent or beyond): a million, where 2147483647 ended the host on
    // bad_alloc.
    static constexpr int kMaxParticles = 1 << 20;

    // Reads "precip-min-dt" and "precip-max-dt".
    Precipitation(const FrameContext* context, ThreadCameraStreamData* stream);
    Precipitation(const Precipitation&) = delete;
    Precipitation& operator=(const Precipitation&) = delete;
    virtual ~Precipitation() = default;

    // The rate after clamping to the kind's ceiling; it sets the particle
    // counts, fall speeds and the visibility term.
    virtual void SetIntensity(double rate) = 0;
    // Moves and draws the particles while the intensity is above 0; dt (s)
    // is clamped to the time-step range first.
    virtual void Draw(double dt, const Color& light, Camera* camera) = 0;
    // Nothing unless 0 < nearClip < volumeRadius <= kMaxPrecipitationRadius,
    // nor when all three values are the current ones; otherwise stores them
    // and seeds the particles again around the camera.
    virtual void SetEffectRange(double nearClip, double volumeRadius, bool useDepthBuffer, Camera* camera);

    // minTimeStep below it, maxTimeStep above it, else dt.
    double ClampTimeStep(double dt) const;

    double GetIntensity() const { return intensity; }
    double GetVisibility() const { return visibility; }
    // The extinction coefficient the precipitation adds (per world unit); 0
    // at intensity 0.
    double GetVisibilityTerm() const { return visibilityTerm; }
    double GetNearClip() const { return nearClip; }
    double GetVolumeRadius() const { return volumeRadius; }
    bool GetUseDepthBuffer() const { return useDepthBuffer; }
    bool GetWriteDepth() const { return writeDepth; }

protected:
    // What one draw of the particles works with.
    struct View {
        double t = 0.0;               // the clamped time step
        float depthNear = 0.0f, depthFar = 1.0f;
        Frustum planes;               // the shell's frustum in world axes: near, left, right, top, bottom, far
        Matrix4 projection;           // P, drawing the shell (or the scene's depth range)
        Matrix4 inverseProjection;
        Matrix4 modelview;            // the camera's
        Matrix3 basis;                // local frame (y up) to world axes
        Vector3 cameraPosition;       // C
        Vector3 wind;                 // W, world axes
        Vector3 viewDirection;        // v, normalised
        Vector4 minimumSize;          // q: the minimum on-screen size at unit distance; 0 without one
    };

    // "<kind>-near-clip", "<kind>-volume-radius" (times the unit scale),
    // "<kind>-use-depth-buffer" and "<kind>-write-depth".
    void ReadRangeSettings(const char* kind, double defaultNearClip, double defaultVolumeRadius);
    // Places every particle around the position (effect range changes).
    virtual void Seed(const Vector3& cameraPosition) = 0;

    // The common start of a draw: the shell's frustum and projection, the
    // renderer's blending and depth state, the wind and the view direction.
    void BeginDraw(View* view, double t, double minimumPixels, Camera* camera);
    // Depth reads and writes on, lighting off, 2-D texturing on, the depth
    // range, the camera's matrices back.
    void EndDraw(const View& view, Camera* camera);
    // Sets a program constant by cached location when there is one, else by name.
    void SetVector(void* program, int location, const char* name, const Vector4& v);
    void SetMatrix(void* program, int location, const char* name, const Matrix4& m);
    // The drawing matrix of positions taken relative to the camera (the
    // camera's translation folded back in): "wk_modelViewProj" with a
    // program, else the fixed-function modelview.
    void SetCameraRelativeMatrix(void* program, const View& view);

    double visibility = 0.0;
    double visibilityTerm = 0.0;
    double intensity = -1.0;
    double nearClip = 0.5;
    double volumeRadius = 8.0;
    bool useDepthBuffer = false;
    bool writeDepth = false;
    double minTimeStep = 1.0 / 60.0;
    double maxTimeStep = 0.05;
    const FrameContext* context;
    ThreadCameraStreamData* stream;
    Renderer* renderer;
};

// The motion of a particle falling the distance along the local vertical,
// in world axes.
Vector3 FallInWorld(const Matrix3& basis, double distance);
// Columns x, y, z: y the given axis, x = v x y normalised (fallback when that
// is zero), z = x x y normalised.
Matrix4 OrientationAlong(const Vector3& yAxis, const Vector3& viewDirection, const Vector3& fallbackX);
// A particle lies more than margin behind one of the first five planes (all
// but the far one).
bool IsOutsideShellFrustum(const Frustum& planes, const Vector3& p, double margin);
// The matrix with t as its translation column.
Matrix4 WithTranslation(Matrix4 m, const Vector3& t);
Matrix4 DiagonalScale(double x, double y, double z);

} // namespace Welkara
