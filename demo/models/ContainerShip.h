#pragma once
#include "Model3D.h"

// A container ship lying still.
class ContainerShip : public Model3D {
public:
    ContainerShip();
};
