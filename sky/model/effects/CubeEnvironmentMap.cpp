/*
 * Draws the sky, and the clouds if wanted, around the stream's camera into the faces of a cube
 * texture, a chosen number of faces per call. Render makes the cube when it is needed, then
 * borrows the stream's own camera: it points it along each face, runs the scene passes through it
 * and puts back the camera, depth range and viewport. face_ persists between calls, so a small
 * count spreads the refresh over several frames. GetNativeTexture hands out the cube once Render
 * has made it.
 */
#include "CubeEnvironmentMap.h"

#include "core/BoundedSetting.h"
#include "core/ConfigValue.h"
#include "core/SkyObjectFactories.h"

#include <Welkara/Camera.h>
#include <Welkara/Extension/MathFunctions.h>
#include <Welkara/Extension/Renderer.h>
#include <Welkara/Extension/ScenePasses.h>
#include <Welkara/ThreadCameraStreamData.h>

namespace Welkara {

namespace {

// How far ahead each face's camera looks.
constexpr double kLookDistance = 100000.0;
// Clip distances for a stream camera without a projection.
constexpr double kDefaultNear = 10.0;
constexpr double kDefaultFar = 100000.0;

struct FaceView {
    Vector3 direction;
    Vector3 up;
};

// The index is also the face number given to the renderer, so the order +x, -x, +y, -y, +z, -z
// must stay. The two y faces take their up vector from z, because y is their line of sight.
const FaceView kFaces[CubeEnvironmentMap::kFaceCount] = {
    {Vector3(1.0, 0.0, 0.0), Vector3(0.0, -1.0, 0.0)},  {Vector3(-1.0, 0.0, 0.0), Vector3(0.0, -1.0, 0.0)},
    {Vector3(0.0, 1.0, 0.0), Vector3(0.0, 0.0, 1.0)},   {Vector3(0.0, -1.0, 0.0), Vector3(0.0, 0.0, -1.0)},
    {Vector3(0.0, 0.0, 1.0), Vector3(0.0, -1.0, 0.0)},  {Vector3(0.0, 0.0, -1.0), Vector3(0.0, -1.0, 0.0)},
};

} // namespace

// A null stream is accepted: with no renderer, Render returns false and there is no cube to
// release.
CubeEnvironmentMap::CubeEnvironmentMap(ThreadCameraStreamData* stream)
    : stream_(stream), renderer_(stream ? stream->GetRenderer() : nullptr)
{
    // Six faces of 16 MB at most: a side of 2147483647 ended the host, and
    // one of 46341 left GL_INVALID_VALUE.
    size_ = BoundedConfigInt("environment-map-size", size_, 1, 2048);
    drawStars_ = ConfigBool("environment-map-enable-stars", drawStars_);
    neverDrawClouds_ = ConfigBool("environment-map-never-draw-clouds", neverDrawClouds_);
    generateMipmaps_ = ConfigBool("environment-map-generate-mipmaps", generateMipmaps_);
    if (renderer_ && renderer_->IsDirect3D()) flipFaces_ = ConfigBool("flip-dx-cube-map-faces", false);
}

CubeEnvironmentMap::~CubeEnvironmentMap()
{
    ReleaseCube();
}

void CubeEnvironmentMap::ReleaseCube()
{
    if (cube_ && renderer_) renderer_->ReleaseRenderTextureCube(cube_);
    // Nulled so that Render sees the cube is gone and makes another, and so that it is not
    // released twice.
    cube_ = nullptr;
}

void CubeEnvironmentMap::GetFaceView(int face, Vector3* direction, Vector3* up) const
{
    // In C++ the remainder keeps the sign of the dividend, hence the second step: face -1 gives
    // -1, then 5, and face 7 gives 1.
    const FaceView& view = kFaces[((face % kFaceCount) + kFaceCount) % kFaceCount];
    *direction = view.direction;
    *up = flipFaces_ ? -view.up : view.up;
}

bool CubeEnvironmentMap::Render(int facesPerCall, bool textureFormatFlag, bool drawObjects, bool drawSunAndMoon,
                                bool geocentric, ScenePasses* passes)
{
    if (!renderer_ || !passes) return false;
    // The format is fixed when the cube is made, so a changed flag needs a new cube, whose faces
    // fill only as their turns come.
    if (cube_ && textureFormatFlag != formatFlag_) ReleaseCube();
    formatFlag_ = textureFormatFlag;
    if (!cube_ &&
        !renderer_->InitRenderTextureCube(size_, size_, &cube_, formatFlag_, generateMipmaps_,
                                          RendererObjectName("Welkara::EnvironmentMap::CubeMap Texture")))
        cube_ = nullptr;
    if (!cube_) return false;

    // Raised after the last early return, so the flag is lowered again on the one path that sets
    // it.
    stream_->SetDrawingEnvironmentMap(true);
    Camera* camera = stream_->GetCamera();
    camera->GetBillboardMatrix();
    // The whole camera comes back afterwards: matrices, viewport and whether
    // it had them.
    const Camera kept = *camera;
    int viewportX = 0, viewportY = 0, viewportWidth = 0, viewportHeight = 0;
    // The viewport lives either in the camera, where the copy above keeps it, or in the renderer,
    // where it has to be saved separately.
    if (!camera->HasViewport()) renderer_->GetViewport(&viewportX, &viewportY, &viewportWidth, &viewportHeight);
    float depthNear = 0.0f, depthFar = 1.0f;
    renderer_->GetDepthRange(&depthNear, &depthFar);
    renderer_->SetDepthRange(0.0f, 1.0f);

    double zNear = 0.0, zFar = 0.0;
    camera->GetNearFarClip(zNear, zFar);
    // A negative near distance marks a camera without a projection; both distances are then
    // replaced together.
    if (zNear < 0.0) {
        zNear = kDefaultNear;
        zFar = kDefaultFar;
    }
    Camera faceCamera(*camera, false, true);
    // Ninety degrees each way, so that the six square faces meet at their edges with neither gap
    // nor overlap.
    faceCamera.SetPerspective(zNear, zFar, Pi() / 2.0, Pi() / 2.0, 0.0f, 1.0f, renderer_->IsDirect3D());
    renderer_->SetProjectionMatrix(faceCamera.GetProjection());

    const Vector3 eye = camera->GetPosition();
    for (int i = 0; i < facesPerCall; ++i) {
        // Steps on before drawing, continuing from the previous call: with two faces per call the
        // whole cube is renewed every three calls. A count of zero draws nothing and still returns
        // true.
        face_ = (face_ + 1) % kFaceCount;
        renderer_->MakeRenderTextureCubeCurrent(cube_, true, face_);
        if (camera->HasViewport()) camera->SetViewport(0, 0, size_, size_);
        else renderer_->SetViewport(0, 0, size_, size_);
        Vector3 direction, up;
        GetFaceView(face_, &direction, &up);
        faceCamera.LookAt(eye, eye + direction * kLookDistance, up);
        // The view goes to both the stream's camera and the renderer, so the passes find the same
        // matrices in either place.
        camera->SetModelview(faceCamera.GetModelview());
        camera->SetProjection(faceCamera.GetProjection());
        renderer_->SetModelviewMatrix(faceCamera.GetModelview());
        renderer_->SetProjectionMatrix(faceCamera.GetProjection());
        passes->DrawSky(true, geocentric, 0.0, drawStars_, true, drawSunAndMoon, nullptr, 0.0, 0.0, stream_);
        // The never-draw-clouds setting overrides a caller that asks for objects.
        passes->DrawObjects(drawObjects && !neverDrawClouds_, false, true, 0.0f, false, nullptr, true, true, true,
                                false, stream_);
        renderer_->BindRenderTextureCube(cube_);
    }

    renderer_->SetDepthRange(depthNear, depthFar);
    *camera = kept;
    // Comes after the camera is restored, since the test and the matrices below must read the
    // original camera and not the last face's.
    if (!camera->HasViewport()) renderer_->SetViewport(viewportX, viewportY, viewportWidth, viewportHeight);
    renderer_->SetModelviewMatrix(camera->GetModelview());
    renderer_->SetProjectionMatrix(camera->GetProjection());
    renderer_->GetFOV();
    stream_->SetDrawingEnvironmentMap(false);
    return true;
}

void* CubeEnvironmentMap::GetNativeTexture()
{
    // Null until a Render call has succeeded in making the cube, so callers have to allow for
    // that.
    if (!cube_ || !renderer_) return nullptr;
    void* texture = nullptr;
    renderer_->GetRenderTextureCubeTextureHandle(cube_, &texture);
    return renderer_->GetNativeTexture(texture);
}

void RegisterCubeEnvironmentMap(SkyObjectFactories& factories)
{
    factories.createEnvironmentMap = [](ThreadCameraStreamData* stream) -> EnvironmentMap* {
        return new CubeEnvironmentMap(stream);
    };
}

} // namespace Welkara
