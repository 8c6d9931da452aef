#pragma once
// The thunderstorm deck: one storm cloud that fills the whole deck, an anvil
// over a shaft grown by the cumulus automaton, with rain shafts (virga)
// under its base and lightning bolts from its base down to the ground.
// A striking bolt lights the voxels near its channel with its glow. The
// deck adds the lightning controls: the discharge mode and forced strikes.
#include "clouds/cumulus/CumulusCloud.h"
#include "clouds/cumulus/CumulusCloudLayer.h"

#include <Welkara/WelkaraAllocator.h>

#include <unordered_map>

namespace Welkara {

class Lightning;
class Virga;
class Voxel;

class CumulonimbusCloud : public CumulusCloud {
public:
    // A voxel a bolt lights while it strikes: its lit colour before the
    // flash and the flash to add.
    struct LitVoxel {
        Voxel* voxel;
        Color before;
        Color flash;
        bool applied;
    };

    // Reads "cumulonimbus-voxel-flattening" (1 by default).
    CumulonimbusCloud(CloudDeck* deck, double randomValue, bool shaderLayout, bool bindlessIndirect,
                      ThreadCameraStreamData* stream);
    ~CumulonimbusCloud() override;

    // Pass 1: every bolt's schedule (not while an environment map renders).
    void PrepareForPass(int pass, ThreadCameraStreamData* stream) override;
    // The virga coloured and queued; with lightning on ("lightning-max-
    // discharge-period" not 0, the bolts' default when absent), pass 0 takes
    // every flash off before the relight, pass 1 queues the bolts and lights
    // or unlights their voxels; then the cumulus passes.
    bool UpdateForPass(int pass, const Vector3* lightPosition, const Vector3* lightDirection, const Color* lightColor,
                       bool forceRelight, Sky* sky, bool passFlag, Camera* camera,
                       ThreadCameraStreamData* stream) override;
    // Leans along the wind, rising at "cumulonimbus-updraft-speed".
    void ApplyShear(const Vector3& wind, ThreadCameraStreamData* stream) override;
    // The virga and bolts, made once from the grown cloud.
    void FinishCreation(const FrameContext* context, ThreadCameraStreamData* stream) override;
    bool GrowthStep(unsigned nowMs, RandomNumberGenerator* random, BillboardBufferProvider* provider,
                    ThreadCameraStreamData* stream) override;
    // The updraft centre, then every voxel placed with vapour inside the
    // storm's shape, then the updraft's column activated.
    void InitializeAutomaton(RandomNumberGenerator* random, ThreadCameraStreamData* stream) override;

    // One draw: r times the storm's shape weight at the voxel, at most 1. The
    // weight is 1 - w, w growing from the shaft's axis outward (narrowed by
    // "cumulonimbus-shaft-constriction") and, above the anvil base
    // ("cumulonimbus-anvil-height" of the height), from the centre outward
    // less and less toward the top.
    double GetAnvilProbability(int i, int j, int k, RandomNumberGenerator* random) const;
    // The weight alone.
    double GetAnvilWeight(int i, int j, int k) const;

    // A random bolt strikes (or switches, in FireOnOff mode); false without bolts.
    bool ForceLightning(bool on);
    // Every bolt reschedules without striking.
    void ResetLightning();
    // Deletes every virga and bolt.
    void DeleteWeather();
    // The voxels within reach of the bolt's light ("lightning-light" / d^2
    // above 0.1), unless "cumulonimbus-illuminate-from-lightning" is off.
    void CollectLitVoxels(Lightning* bolt);
    // Adds the bolt's flash to its voxels not lit by another bolt already.
    void LightVoxels(Lightning* bolt);
    // Gives the bolt's voxels their colours before the flash.
    void RestoreVoxelColors(Lightning* bolt);

    const WkVector<Virga*>& GetVirga() const { return virga; }
    const WkVector<Lightning*>& GetLightning() const { return lightning; }
    const WkVector<LitVoxel>* GetLitVoxels(Lightning* bolt) const;
    double GetUpdraftCenterX() const { return centerX; }
    double GetUpdraftCenterZ() const { return centerZ; }

protected:
    void NextState(int i, int j, int k, bool vapor, bool activation, bool cloud, RandomNumberGenerator* random,
                   bool* nextVapor, bool* nextActivation, bool* nextCloud) override;
    // Culled as a cumulus cloud whose box reaches down to the ground, where
    // its rain and bolts do.
    double GetCullingHalfHeight(ThreadCameraStreamData* stream) const override;

private:
    // "cumulonimbus-anvil-height" and "cumulonimbus-shaft-constriction",
    // read before each pass over the voxels.
    void ReadShapeSettings();
    // The updraft's place along an axis of count voxels, as a fraction of
    // it, from a uniform draw r: within the middle half, where the anvil
    // spreading around it stays inside the grid, and where the shaft's
    // base, its widest level, ends inside the grid too. Cut by a side of
    // the grid the shaft would stand there as a flat wall from its base up.
    double UpdraftCentre(int count, double r) const;
    // The column's lowest cloud voxel when it lies on the storm's base (as
    // low as the voxels that hang rain shafts), else null.
    Voxel* BaseVoxel(int i, int j) const;

    double centerX = 0.5;
    double centerZ = 0.5;
    double anvilHeight = 0.85;
    double shaftConstriction = 0.4;
    WkVector<Virga*> virga;
    WkVector<Lightning*> lightning;
    std::unordered_map<Lightning*, WkVector<LitVoxel>> litVoxels;
    const FrameContext* context = nullptr;
};

class CumulonimbusCloudLayer : public CumulusCloudLayer {
public:
    // Reads the "cumulonimbus" settings and "lightning-discharge-mode"
    // ("auto-discharge", "fire-on-off" or "fire-and-forget"; anything else
    // strikes automatically).
    explicit CumulonimbusCloudLayer(const FrameContext* context);

    // The storm stays where it is put: neither wraps around the camera.
    void SetWrapAroundCamera(bool) override {}
    void SetCloudWrapping(bool) override {}
    // The stream's storm cloud strikes; false without one or without bolts.
    bool ForceLightning(bool on, ThreadCameraStreamData* stream) override;
    bool SetLightningDischargeMode(int mode) override;
    int GetLightningDischargeMode() override { return dischargeMode; }
    double GetCoverageAtCamera(Camera*, ThreadCameraStreamData*) override { return 0.0; }
    CumulusCloud* CreateCloud(double randomValue, bool shaderLayout, bool bindlessIndirect,
                              ThreadCameraStreamData* stream) override;
    // SetEnabled (fading in when enabling), then every bolt of the stream's
    // storm reschedules without striking.
    virtual void SetEnabledAndResetLightning(bool enabled, unsigned fadeMs, ThreadCameraStreamData* stream);

protected:
    // One storm cloud as large as the deck: a pre-made one scaled to the
    // deck's thickness when there are any, else a grown one at the deck's
    // centre.
    void GrowClouds() override;
    // The storm keeps its shape: no lowering with the earth's curvature.
    void ApplyEarthCurvature(bool, const FrameContext*, Camera*, CloudLayerTcsUserData*) override {}

private:
    int dischargeMode = 0;
};

} // namespace Welkara
