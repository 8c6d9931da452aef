#include "ContainerShip.h"

// In inches, drawn as stored.
ContainerShip::ContainerShip() : Model3D("DemoResources/Cargo_ship.obj", 0.0254f, false, true, true) {}
