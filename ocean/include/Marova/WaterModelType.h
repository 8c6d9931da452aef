#pragma once
// The wave spectrum the FFT water model synthesises.

namespace Marova {

enum WaterModelType {
    PHILLIPS = 0,
    PIERSON_MOSKOWITZ = 1,
    JONSWAP = 2
};

} // namespace Marova
