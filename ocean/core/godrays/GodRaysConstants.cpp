/*
 * Gathers one draw's god-ray values, nearly all copied from parameters, so the lattice must
 * already be placed for this same camera.
 */
#include "GodRaysConstants.h"

#include <Marova/Camera.h>
#include <Marova/Environment.h>

namespace Marova {

GodRaysConstants ComputeGodRaysConstants(const GodRaysParameters& parameters, const Camera& camera,
                                         const Environment& environment)
{
    GodRaysConstants c;
    // Modelview comes first in the product, the order for row vectors; swapping the two gives a
    // different matrix.
    c.mvProj = camera.GetModelviewMatrix().Multiply(camera.GetProjectionMatrix());
    c.basis = parameters.basis;
    c.inverseBasis = parameters.inverseBasis;
    c.origin = parameters.origin;
    c.spacing = parameters.spacing;
    c.extinction = Vector3(parameters.extinction[0], parameters.extinction[1], parameters.extinction[2]);
    c.viewer = parameters.viewer;
    c.viewDirection = parameters.viewDirection;
    c.sunDirection = parameters.sunDirection;
    c.sunColor = parameters.sunColor;
    c.textureSize = ParameterPair{parameters.textureSize[0], parameters.textureSize[1]};
    c.visibility = environment.GetBelowWaterVisibility();
    // The parameters' visibility is the effect's fade, whereas the water's visibility comes from
    // the environment.
    c.fade = parameters.visibility;
    return c;
}

} // namespace Marova
