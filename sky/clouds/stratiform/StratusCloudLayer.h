#pragma once
// A stratus deck: a uniform grey layer drawn as one slab per stream
// (Welkara::StratusCloud). A dense deck wrapping around the camera makes the
// sky overcast while the camera is under its top; the view fogs inside and
// near the layer; and the deck reports its precipitation below its base.
#include <Welkara/Extension/CloudDeck.h>

namespace Welkara {

class StratusCloud;

class StratusCloudLayer : public CloudDeck {
public:
    // The deck's alpha starts at 0.95.
    explicit StratusCloudLayer(const FrameContext* context);

    // Below the base (within the deck unless it wraps), when the deck has
    // precipitation and is enabled for the stream.
    bool HasPrecipitationAt(double x, double y, double z, ThreadCameraStreamData* stream) override;
    // Between base and top (within the deck unless it wraps), enabled or not.
    bool IsInsideCloud(double x, double y, double z, ThreadCameraStreamData* stream) override;
    // Replaces the stream's slab: a wrapping deck is "stratus-deck-width" by
    // "stratus-deck-height", any other its own size. False when the
    // atmosphere's renderer is not initialised for its default stream.
    bool SeedClouds(const FrameContext* context, ThreadCameraStreamData* stream) override;
    void WrapClouds(bool, Camera*, CloudLayerTcsUserData*) override {}
    // Fog toward "stratus-fog-red", "-green", "-blue" (lit by the sun or
    // moon) near the top and toward the horizon (or overcast) colour near the
    // base, at the slab's fog factor times "stratus-fog-density"; never
    // thinner than the fog already set this frame.
    void ApplyInCloudFog(Sky* sky, const FrameContext* context, Camera* camera,
                         ThreadCameraStreamData* stream) override;
    double GetEdgeFade(Cloud*, const Vector3*, bool, CloudLayerTcsUserData*) override { return 1.0; }
    void* GetShader(ThreadCameraStreamData* stream) override;
    void ReleaseShader(ThreadCameraStreamData* stream) override;
    // A wrapping deck denser than "stratus-overcast-threshold" over the
    // camera dims the sky's light and greys it.
    void ComputeLightTransmission(Sky* sky, Camera* camera, ThreadCameraStreamData* stream) override;
    // The base's box with the slab's extent and no overhang.
    void GetWorldBoxCorners(Vector3 corners[8], Camera* camera, ThreadCameraStreamData* stream) override;

    // The stream's slab; null before seeding.
    StratusCloud* GetStratusCloud(ThreadCameraStreamData* stream);

protected:
    bool SetupDrawState(int, const Vector3*, const Color*, ThreadCameraStreamData*) override { return true; }
    bool FinishDrawState(int) override { return true; }
    // The cloud count, which must be 1; the slab is then made anew.
    bool UnserializeClouds(const FrameContext* context, std::istream& in, ThreadCameraStreamData* stream) override;
    void ApplyEarthCurvature(bool, const FrameContext*, Camera*, CloudLayerTcsUserData*) override {}

private:
    // The point in the deck's frame lies within its horizontal extent
    // (bounds included); always for a wrapping deck.
    bool IsWithinDeck(const Vector3& local, CloudLayerTcsUserData* data) const;
};

} // namespace Welkara
