#pragma once
// The values every renderer hands its god-ray program for one draw, worked
// out here once from the placed lattice, the camera and the environment; the
// renderers only upload them.
#include "GodRaysParameters.h"

#include "base/ParameterPair.h"

#include <Marova/Matrix3.h>
#include <Marova/Matrix4.h>
#include <Marova/Vector3.h>

namespace Marova {

class Camera;
class Environment;

// GodRaysParameterList.inc names each with its field.
struct GodRaysConstants {
    Matrix4 mvProj;                // the camera's modelview and projection
    Matrix3 basis;                 // the grid's basis at the camera
    Matrix3 inverseBasis;
    Vector3 origin;                // the lattice's, on the surface level
    double spacing = 0.0;          // between columns
    Vector3 extinction;            // per colour channel
    Vector3 viewer;
    Vector3 viewDirection;
    Vector3 sunDirection;
    Vector3 sunColor;
    ParameterPair textureSize;     // the FFT tile, not scaled
    double visibility = 0.0;       // under water, the environment's
    double fade = 1.0;             // the whole effect faded out (0) to in (1)
};

GodRaysConstants ComputeGodRaysConstants(const GodRaysParameters& parameters, const Camera& camera,
                                         const Environment& environment);

} // namespace Marova
