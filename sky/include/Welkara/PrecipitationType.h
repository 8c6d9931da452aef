#pragma once
// The kinds of precipitation a deck or the conditions can set; rates are in
// millimetres per hour. Any value above Sleet acts as None.

namespace Welkara {

namespace PrecipitationType {

enum Value : int {
    None = 0,
    Rain = 1,
    DrySnow = 2,
    WetSnow = 3,
    Sleet = 4,
};

} // namespace PrecipitationType

} // namespace Welkara
