#pragma once
// How a storm deck's bolts strike (a deck's "lightning-discharge-mode"):
// at random intervals, while switched on by ForceLightning, or once per
// ForceLightning. Decks without lightning answer NoLightning.

namespace Welkara {

namespace LightningDischargeMode {

enum Value : int {
    AutoDischarge = 0,
    FireOnOff = 1,
    FireAndForget = 2,
    NoLightning = 3,
};

} // namespace LightningDischargeMode

} // namespace Welkara
