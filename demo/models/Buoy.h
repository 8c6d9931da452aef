#pragma once
#include "Model3D.h"

namespace Marova {
class Ocean;
class TidalStreamWake;
} // namespace Marova

// A buoy riding the waves, tilted with the sea's normal, in a tidal current
// (its wake stays on the water while the buoy is hidden).
class Buoy : public Model3D {
public:
    explicit Buoy(Marova::Ocean* ocean);
    ~Buoy() override;
    void Draw(bool mirrored) override;

private:
    Marova::TidalStreamWake* wake_ = nullptr;
    Marova::Ocean* ocean_;
};
