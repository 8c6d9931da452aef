#pragma once
// The sky (and, when asked, the clouds) around a stream's camera rendered into
// a cube render texture, a few faces per call continuing round the cube, for
// the host to light reflections with. Each face is a full sky pass and
// objects pass of the façade seen through a 90-degree camera at the stream
// camera's position, along the world axes in the OpenGL cube-face order
// (+x, -x, +y, -y, +z, -z).
#include <Welkara/Extension/EnvironmentMap.h>
#include <Welkara/Vector3.h>

namespace Welkara {

class Renderer;
struct SkyObjectFactories;
class ThreadCameraStreamData;

class CubeEnvironmentMap : public EnvironmentMap {
public:
    static constexpr int kFaceCount = 6;

    // Reads the map's keys.
    explicit CubeEnvironmentMap(ThreadCameraStreamData* stream);
    CubeEnvironmentMap(const CubeEnvironmentMap&) = delete;
    CubeEnvironmentMap& operator=(const CubeEnvironmentMap&) = delete;
    ~CubeEnvironmentMap() override;

    // Renders the next facesPerCall faces. A change of the format flag makes
    // a new cube. drawSunAndMoon and geocentric go to the sky passes. False
    // when no cube can be made.
    bool Render(int facesPerCall, bool textureFormatFlag, bool drawObjects, bool drawSunAndMoon, bool geocentric,
                ScenePasses* passes) override;
    // The cube's texture as the graphics interface names it; null before the
    // first Render.
    void* GetNativeTexture() override;

    // The direction and up vector the face looks along.
    void GetFaceView(int face, Vector3* direction, Vector3* up) const;
    // The last face rendered, 0 to 5.
    int GetFace() const { return face_; }
    int GetSize() const { return size_; }
    void* GetCube() const { return cube_; }

private:
    void ReleaseCube();

    ThreadCameraStreamData* stream_;
    Renderer* renderer_ = nullptr;
    void* cube_ = nullptr;
    int size_ = 256;
    bool drawStars_ = false;
    bool neverDrawClouds_ = false;
    bool generateMipmaps_ = false;
    bool formatFlag_ = false;
    // "flip-dx-cube-map-faces" on a Direct3D renderer: every face's up vector reversed.
    bool flipFaces_ = false;
    int face_ = 0;
};

// Registers CubeEnvironmentMap as the streams' environment maps.
void RegisterCubeEnvironmentMap(SkyObjectFactories& factories);

} // namespace Welkara
