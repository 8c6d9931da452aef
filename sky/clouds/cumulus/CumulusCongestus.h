#pragma once
// Cumulus congestus: clouds that grow upward inside a half-ellipsoid standing
// on their base, seeded at four points of the bottom layer, and lean along
// the wind as their updraft carries them up. The hi-res and sandstorm decks
// are congestus decks with the base class's flags set by the factory.
#include "CumulusCloud.h"
#include "CumulusCloudLayer.h"

namespace Welkara {

class CumulusCongestusCloud : public CumulusCloud {
public:
    using CumulusCloud::CumulusCloud;

    // Leans along the wind, rising at "cumulus-congestus-updraft-speed".
    void ApplyShear(const Vector3& wind, ThreadCameraStreamData* stream) override;
    bool GrowthStep(unsigned nowMs, RandomNumberGenerator* random, BillboardBufferProvider* provider,
                    ThreadCameraStreamData* stream) override;
    // Voxels on the grid jittered by up to half a voxel, vapour by chance
    // within the half-ellipsoid, four bottom voxels activated.
    void InitializeAutomaton(RandomNumberGenerator* random, ThreadCameraStreamData* stream) override;

    // 1 at the base's centre, falling to 0 at the half-ellipsoid's surface;
    // doubled in the bottom layer, where the updraft feeds the cloud. Inline,
    // from the ellipsoid's three terms kept per grid size: the growth rules
    // ask it of every voxel each step.
    double ShapeWeight(int i, int j, int k) const
    {
        if (shapeTermsGrid[0] != nx || shapeTermsGrid[1] != nz || shapeTermsGrid[2] != ny) FindShapeTerms();
        const double e = shapeTerms[nx + nz + k] + shapeTerms[i] + shapeTerms[nx + j];
        const double w = 1.0 - e > 0.0 ? 1.0 - e : 0.0;
        return k == 0 ? 2.0 * w : w;
    }

protected:
    void NextState(int i, int j, int k, bool vapor, bool activation, bool cloud, RandomNumberGenerator* random,
                   bool* nextVapor, bool* nextActivation, bool* nextCloud) override;
    // Outside the half-ellipsoid nothing grows.
    bool CanTurnToCloud(int i, int j, int k) const override { return ShapeWeight(i, j, k) > 0.0; }
    // The key of the updraft speed (metres per second), and whether the
    // voxels are jittered upward too.
    virtual const char* UpdraftSpeedKey() const { return "cumulus-congestus-updraft-speed"; }
    virtual bool JitterHeight() const { return true; }

private:
    void FindShapeTerms() const;
    // ShapeWeight's terms along x, then z, then y, for a grid of the size
    // noted beside them.
    mutable WkVector<double> shapeTerms;
    mutable int shapeTermsGrid[3] = {-1, -1, -1};
};

class CumulusCongestusCloudLayer : public CumulusCloudLayer {
public:
    explicit CumulusCongestusCloudLayer(const FrameContext* context);
    CumulusCloud* CreateCloud(double randomValue, bool shaderLayout, bool bindlessIndirect,
                              ThreadCameraStreamData* stream) override;
};

} // namespace Welkara
