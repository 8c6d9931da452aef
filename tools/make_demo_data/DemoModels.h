#pragma once
// The demo's four scene objects, written under the names the demo opens:
// "Cruise_Ship_2.3DS" (feet, bow along +z, textured), "BuoyG.3DS" (feet,
// untextured, its waterline 2 m above its origin), "mi24.3ds" (units of two
// inches, nose along +x, textured; the main rotor blades in node
// "Propeller1" under "MAINROTOR", turning about the model's vertical axis, the
// tail rotor under "TAILROTOR"; its rotor material names "ROTOR.JPG") and
// "Cargo_ship.obj" with its "Cargo_ship.mtl" (inches, bow along +x,
// textured). Distances below are metres in the scene's frame (y up, the
// waterline at y = 0 for the ships).
#include <string>

// Writes the four models into folder (ending in '/'); false on the first failure.
bool WriteDemoModels(const std::string& folder);
