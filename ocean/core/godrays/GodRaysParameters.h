#pragma once
// What the god rays hand their renderer each time they are built or drawn:
// the configured look of the light shafts and the lattice placed for the
// camera. Fields not given here start at 0.
#include <Marova/Matrix3.h>
#include <Marova/Vector3.h>

namespace Marova {

struct GodRaysParameters {
    GodRaysParameters()
        : basis(0, 0, 0, 0, 0, 0, 0, 0, 0), inverseBasis(0, 0, 0, 0, 0, 0, 0, 0, 0) {}

    int meshDimension = 0;          // columns per side of the lattice
    float effectDepth = 0.0f;       // world units
    Vector3 viewer;                 // camera position
    double extinction[3] = {0.0, 0.0, 0.0};   // per colour channel
    Vector3 origin;                 // lattice origin on the surface level
    Vector3 viewDirection;
    double spacing = 0.0;           // between columns
    double adjustmentFactor = 0.0;
    Vector3 sunDirection;
    Vector3 sunColor;
    float textureSize[2] = {0.0f, 0.0f};      // the FFT tile, not scaled
    float visibility = 1.0f;        // the grid's: 0 to 1 fades the whole effect out to in
    Matrix3 basis;                  // the grid's basis at the camera
    Matrix3 inverseBasis;
};

} // namespace Marova
