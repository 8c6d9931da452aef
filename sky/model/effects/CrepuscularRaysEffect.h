#pragma once
// Shafts of sunlight through broken cloud, as a screen-space effect of one
// camera stream: the clouds go as occluders into a square texture cleared to
// white, then a full-screen quad adds a radial blur of that texture, centred
// on the sun's place on the screen, over the frame
// ("Shaders/VolumetricLighting.cg"). The clouds the view draws at reduced
// resolution are copied into the texture as they are drawn; the rest are
// drawn into it again. The shafts fade out as the sun leaves the screen and
// vanish under a clear sky.
#include <Welkara/Extension/CrepuscularRays.h>
#include <Welkara/Vector3.h>

namespace Welkara {

class IndexBuffer;
struct SkyObjectFactories;
class VertexBuffer;

class CrepuscularRaysEffect : public CrepuscularRays {
public:
    enum Constant { kLightPositionOnScreen, kParameters, kLightColor, kOutputScale, kConstantCount };
    static const char* const kConstantNames[kConstantCount];

    // Makes the occluder texture, the program and the quad through the
    // stream's renderer.
    explicit CrepuscularRaysEffect(ThreadCameraStreamData* stream);
    CrepuscularRaysEffect(const CrepuscularRaysEffect&) = delete;
    CrepuscularRaysEffect& operator=(const CrepuscularRaysEffect&) = delete;
    ~CrepuscularRaysEffect() override;

    void SetStrength(float value) override { strength = value; }
    // Where the sun lies on the screen and how strong the shafts are this
    // frame: the coverage (1 less the clear fraction of the sky) scales them.
    void Update(Ephemeris* ephemeris, const Color& sunColor, bool geocentric, double cloudCoverage, Camera* camera,
                ThreadCameraStreamData* stream) override;
    void BeginOccluders(ThreadCameraStreamData* stream) override;
    bool DrawOccluders(const FrameContext* context, Camera* camera, ThreadCameraStreamData* stream) override;
    bool Draw(float outputScale, ThreadCameraStreamData* stream) override;
    bool IsDrawingOccluders() const override { return drawingOccluders; }
    // Whether this frame's shafts add any light (the sun in view, clouds to
    // cast them, a strength asked for).
    bool Shown() const { return intensity != 0.0f && strength > 0.0f; }

    void* texture = nullptr;
    int textureSize = 512;
    int resolutionDivisor = 4;  // of the view, for the shafts' draw; 1: full
    float quadDepth = 0.0f;     // the quad's depth in normalised device coordinates
    void* shader = nullptr;
    int locations[kConstantCount] = {-1, -1, -1, -1};
    float exposure = 0.0034f;
    float decay = 1.0f;
    float density = 0.84f;
    float weight = 1.5f;
    float intensity = 1.0f;
    float strength = 1.0f;
    Vector3 screenPosition;
    Vector3 lightPositionOnScreen;
    Vector3 lightColor;
    double skyBoxHalfSize = 500.0;
    bool occludersCleared = false;
    bool drawingOccluders = false;
    VertexBuffer* quad = nullptr;
    IndexBuffer* quadIndices = nullptr;
    ThreadCameraStreamData* stream;
};

// Registers CrepuscularRaysEffect as each stream's crepuscular rays.
void RegisterCrepuscularRaysEffect(SkyObjectFactories& factories);

} // namespace Welkara
