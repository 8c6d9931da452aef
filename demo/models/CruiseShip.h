#pragma once
#include "Model3D.h"

namespace Marova {
class Ocean;
class WakeGenerator;
} // namespace Marova

// A 340 m cruise ship that leaves a wake with prop wash and spray while it
// is shown. Heading 180: its bow (+z in the file) points towards -z.
class CruiseShip : public Model3D {
public:
    explicit CruiseShip(Marova::Ocean* ocean);
    ~CruiseShip() override;
    void Draw(bool mirrored) override;

private:
    Marova::WakeGenerator* wake_ = nullptr;
    Marova::Ocean* ocean_;
};
