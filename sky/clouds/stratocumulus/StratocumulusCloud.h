#pragma once
// Where seeding placed one cloud of a volumetric stratocumulus deck: its
// centre and extents, for the deck's coverage, inside-cloud and
// precipitation questions. The deck's volume is what is drawn, so the cloud
// itself draws nothing.
#include <Welkara/Extension/Cloud.h>

namespace Welkara {

class StratocumulusCloud : public Cloud {
public:
    StratocumulusCloud(CloudDeck* layer, double randomValue);

    bool IsCulled(Camera*, ThreadCameraStreamData*) override { return true; }
    bool UpdateForPass(int, const Vector3*, const Vector3*, const Color*, bool, Sky*, bool, Camera*,
                       ThreadCameraStreamData*) override
    {
        return true;
    }
    void Draw(const FrameContext*, Camera*, Camera*, BillboardMatrixSource*, ViewPositionSource*, bool,
              ThreadCameraStreamData*) override
    {
    }
    // Extents along the deck's local x, z and y.
    void GetSize(double* sizeX, double* sizeZ, double* sizeY) const override;
    void SetSize(double sizeX, double sizeZ, double sizeY);

private:
    double sizeX_ = 0.0;
    double sizeZ_ = 0.0;
    double sizeY_ = 0.0;
};

} // namespace Welkara
