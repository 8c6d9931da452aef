#pragma once
// The parts of an ocean that draws nothing: the graphics-neutral projected
// grid, wake manager and FFT water model.
#include "OceanRendererFactory.h"

namespace Marova {

// A constant object, so that the registry's table needs no run-time
// initialisation (renderer modules may register from static initialisers).
extern const OceanRendererFactory kNoRendererOceanFactory;

} // namespace Marova
