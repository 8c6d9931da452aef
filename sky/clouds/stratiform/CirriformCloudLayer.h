#pragma once
// Cirrus and cirrocumulus decks: thin high sheets, each one
// Welkara::CirriformCloud per stream drawn with the stream's cirrus program
// ("Shaders/CirrusHDR.cg"). The sheet carries the earth's curvature itself,
// wraps with the camera without moving, fades nothing at the deck's edges
// (its vertex alpha does) and shades no coverage below it. A camera inside
// the slab sees no sheet but the cirrus fog.
#include <Welkara/Extension/CloudDeck.h>

namespace Welkara {

class CirriformCloud;

class CirriformCloudLayer : public CloudDeck {
public:
    using CloudDeck::CloudDeck;

    // Replaces the stream's sheet: false when the atmosphere's renderer is not
    // initialised for its default stream.
    bool SeedClouds(const FrameContext* context, ThreadCameraStreamData* stream) override;
    void WrapClouds(bool geocentric, Camera* camera, CloudLayerTcsUserData* data) override;
    // Inside the slab the view fogs toward "cirrus-fog-red", "-green",
    // "-blue" (lit by the sun or moon) near the top and toward the horizon
    // colour near the base, with "cirrus-fog-density".
    void ApplyInCloudFog(Sky* sky, const FrameContext* context, Camera* camera,
                         ThreadCameraStreamData* stream) override;
    double GetEdgeFade(Cloud*, const Vector3*, bool, CloudLayerTcsUserData*) override { return 1.0; }
    double GetCoverageAtCamera(Camera*, ThreadCameraStreamData*) override { return 0.0; }
    void* GetShader(ThreadCameraStreamData* stream) override;
    void ReleaseShader(ThreadCameraStreamData* stream) override;

protected:
    bool SetupDrawState(int, const Vector3*, const Color*, ThreadCameraStreamData*) override { return true; }
    bool FinishDrawState(int) override { return true; }
    // The cloud count, which must be 1; the sheet is then made anew.
    bool UnserializeClouds(const FrameContext* context, std::istream& in, ThreadCameraStreamData* stream) override;
    void ApplyEarthCurvature(bool, const FrameContext*, Camera*, CloudLayerTcsUserData*) override {}
    // A new sheet of the deck's kind.
    virtual CirriformCloud* MakeCloud(double randomValue) = 0;
};

class CirrusCloudLayer : public CirriformCloudLayer {
public:
    explicit CirrusCloudLayer(const FrameContext* context);

protected:
    CirriformCloud* MakeCloud(double randomValue) override;
};

class CirroCumulusCloudLayer : public CirriformCloudLayer {
public:
    explicit CirroCumulusCloudLayer(const FrameContext* context);

protected:
    CirriformCloud* MakeCloud(double randomValue) override;
};

} // namespace Welkara
