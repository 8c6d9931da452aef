#pragma once
// The sun's lens flare of one camera stream: a chain of textured quads along
// the line from the sun's screen position through the screen centre, dimmed
// by how much of the sun is hidden.
//
// What hides the sun is whatever the frame holds at the sun when the objects
// pass measures it, after the cloud decks and the host's queued objects were
// drawn: an occluder that wrote depth in front of the far plane takes samples
// from the occlusion query (whose answer counts from the next frame), and the
// pixel at the sun's centre tells at once how much was drawn over it. The sky
// pass leaves that pixel's alpha at 0 where the sky shows (MarkSunUncovered);
// what the frame then draws over it, a cloud composited or the host's scene,
// leaves its coverage there, so a thin veil of cloud dims the sun as much as
// it covers. Where the framebuffer keeps no alpha, or the pixel is wholly
// covered, its colour against the white of the sun's disc judges instead: a
// dark pixel hides the flare.
// The measure is skipped, and nothing is drawn, while the stream renders an
// environment map: a flare belongs to the viewer's lens, not to the sky.
#include "LensFlareElements.h"

#include <Welkara/Extension/LensFlare.h>
#include <Welkara/Vector3.h>

namespace Welkara {

class Billboard;
class Ephemeris;
struct FrameContext;
class IndexBuffer;
class RandomNumberGenerator;
class Renderer;
struct SkyObjectFactories;
class VertexBuffer;

class SunLensFlare : public LensFlare {
public:
    static constexpr int kFlareTextureCount = 6;
    static constexpr int kShineTextureCount = 10;
    static constexpr int kTextureSlots = kFlareTextureCount + kShineTextureCount;

    // Reads the settings and loads the textures through the stream's renderer.
    SunLensFlare(const FrameContext* context, Ephemeris* ephemeris, RandomNumberGenerator* generator,
                 ThreadCameraStreamData* stream);
    SunLensFlare(const SunLensFlare&) = delete;
    SunLensFlare& operator=(const SunLensFlare&) = delete;
    ~SunLensFlare() override;

    // The framebuffer's alpha over the sun becomes 0 where the sky shows and
    // 1 where the scene stands before it; nothing is drawn when the flare is
    // always on or its occlusion tests are off, as nothing reads the mark.
    void MarkSunUncovered(bool geocentric, float outputScale, unsigned milliseconds, Camera* camera,
                          BillboardMatrixSource* matrixSource) override;
    // The sun's screen position and how much of it is hidden (0 visible to 1
    // hidden); the alpha over the sun is 1 again afterwards. The milliseconds
    // and output scale go to the occlusion billboard's draw.
    void UpdateVisibility(bool geocentric, float outputScale, unsigned milliseconds, Camera* camera,
                          BillboardMatrixSource* matrixSource) override;
    // The elements over the frame, unless the sun is hidden.
    void Draw(float outputScale, ThreadCameraStreamData* stream) override;

    bool MeasuresSun() const override { return ephemeris_ && renderer_ && !disabled_; }
    float GetSunVisibility() const override { return 1.0f - occlusion_; }
    float GetSunTransmission() const override { return transmission_; }
    float GetOcclusion() const { return occlusion_; }
    // Normalised device coordinates; z is 0 once the sun was found on screen.
    const Vector3& GetScreenPosition() const { return screenPosition_; }
    // Normalised, in world axes.
    const Vector3& GetLightDirection() const { return lightDirection_; }
    const WkVector<LensFlareElement>& GetElements() const { return elements_; }
    void* GetTexture(int slot) const { return slot >= 0 && slot < kTextureSlots ? textures_[slot] : nullptr; }
    void* GetBlackTexture() const { return blackTexture_; }
    // The next of the ten shine textures, shared by every lens flare.
    static int GetShineCursor();

private:
    void LoadTextures(bool hexagonal);
    void MakeQuad();
    // The screen position and occlusion of UpdateVisibility.
    void Measure(bool geocentric, float outputScale, unsigned milliseconds, Camera* camera,
                 BillboardMatrixSource* matrixSource);
    // The sun's direction (normalised, world axes); false while it is below
    // the horizon.
    bool SunDirection(bool geocentric, const Camera& camera, Vector3* out) const;
    // The occlusion billboard at the sun, black, just inside the far plane
    // and seen from the camera without its translation; the caller sets the
    // blending and depth test.
    void DrawOcclusionBillboard(double degrees, float outputScale, unsigned milliseconds, Camera* camera,
                                BillboardMatrixSource* matrixSource);
    // The billboard over the sun, at least a few pixels wide, setting the
    // framebuffer's alpha under it to 1, or to 0 where nothing stands before
    // the far plane, and leaving its colour.
    void SetAlphaOverSun(bool skyOnly, float outputScale, unsigned milliseconds, Camera* camera,
                         BillboardMatrixSource* matrixSource);
    // The sun's image as drawn, in degrees across ("sun-width-degrees", read
    // again, times the image's share of the disc).
    double SunBillboardDegrees();
    // The camera's vertical field of view (the renderer's cached one without
    // a projection).
    double FieldOfViewDegrees(Camera* camera) const;
    // The query's share of the sun that is hidden; 0 when the query cannot tell.
    float QueryOcclusion(float outputScale, unsigned milliseconds, Camera* camera,
                         BillboardMatrixSource* matrixSource);
    // The share of the pixel at the sun's centre drawn over since the sun was
    // marked: its alpha; wholly covered, without a mark or without alpha,
    // falloff x sum over R, G, B of (c - 1)^2, capped at 1.
    float PixelOcclusion() const;

    Ephemeris* ephemeris_;
    ThreadCameraStreamData* stream_;
    Renderer* renderer_ = nullptr;

    void* textures_[kTextureSlots] = {};
    void* blackTexture_ = nullptr;
    Billboard* occlusionBillboard_ = nullptr;
    void* query_ = nullptr;
    VertexBuffer* quadVertices_ = nullptr;
    IndexBuffer* quadIndices_ = nullptr;
    WkVector<LensFlareElement> elements_;

    Vector3 lightDirection_;
    Vector3 screenPosition_;
    float occlusion_ = 1.0f;
    // The share of the sun's light that passes what covers its centre.
    float transmission_ = 1.0f;
    // The sky pass marked the sun's pixels' alpha, not yet set back.
    bool sunMarked_ = false;

    bool alwaysOn_ = false;
    bool occlusionTestsOff_ = false;
    bool usePixelBuffer_ = true;
    double sunWidthDegrees_ = 0.53;
    float elementSize_ = 0.2f;
    bool disabled_ = false;
    float falloff_ = 4.0f;
    float brightness_ = 1.0f;
    double skyBoxHalfSize_ = 500.0;
};

// Registers SunLensFlare as each stream's lens flare.
void RegisterSunLensFlare(SkyObjectFactories& factories);

} // namespace Welkara
