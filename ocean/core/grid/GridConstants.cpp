/*
 * Collects the grid programs' inputs for one camera into a plain struct, which Writes then filters
 * by parameter group. The frame is taken as given, while view, shape and fog are worked out here,
 * so the frame must belong to the same grid and camera. Two flags set during the fill, model and
 * breakersOn, together with the shape's round, decide which optional groups count.
 */
#include "GridConstants.h"

#include "ProjectedGrid.h"
#include "water/WaterModel.h"

#include <Marova/BreakingWavesParameters.h>
#include <Marova/Camera.h>
#include <Marova/Environment.h>

namespace Marova {

bool GridConstants::Writes(GridParameterGroup group) const
{
    switch (group) {
    case GridParameterGroup::Always: return true;
    case GridParameterGroup::Model: return model;
    case GridParameterGroup::Round: return shape.round;
    case GridParameterGroup::Breakers: return breakersOn;
    }
    // Reached only by a value outside the enumerators, which then writes nothing.
    return false;
}

GridConstants ComputeGridConstants(const ProjectedGrid& grid, Camera& camera, const GridFrame& frame,
                                   const GridConventions& conventions, bool patch, bool aboveWater,
                                   const Matrix4* modelMatrix, bool breakingWaves)
{
    GridConstants c;
    Environment* environment = grid.GetEnvironment();
    c.frame = frame;
    c.view = ComputeGridView(grid, camera, conventions, patch);
    c.shape = ComputeGridWorldShape(grid, camera, conventions, patch, aboveWater);
    c.fog = ComputeSurfaceFog(*environment, aboveWater);

    c.cameraPosition = camera.GetPosition();
    // Both are needed: a matrix passed with patch false is ignored, and modelMatrix then keeps its
    // default while Writes(Model) returns false.
    c.model = patch && modelMatrix;
    if (c.model) c.modelMatrix = *modelMatrix;
    c.depthOffset = grid.GetDepthOffset();
    c.nearFar = ParameterPair{grid.GetNearClip(), grid.GetFarClip()};
    c.gridSize = grid.GetGridResolution();
    c.cubeMapMatrix = environment->GetEnvironmentMapMatrix();
    c.planarReflectionMapMatrix = environment->GetPlanarReflectionMapMatrix();
    c.planarHeight = grid.GetPlanarHeight();
    c.planarReflectionBlend = grid.GetPlanarReflectionBlend();
    c.reflectivityScale = grid.GetReflectivityScale();
    c.transparency = environment->GetTransparency();
    c.seaLevel = environment->GetSeaLevel();
    c.doubleRefractionColor = grid.GetDoubleRefractionColor();
    c.doubleRefractionIntensity = grid.GetDoubleRefractionIntensity();
    // The grid's gamma must not be zero; 2.0, for example, gives 0.5.
    c.oneOverGamma = 1.0 / grid.GetGamma();
    c.sunIntensity = environment->GetSunIntensity();
    grid.ComputeFloorPlane(c.floorPlanePoint, c.floorPlaneNormal, &camera);
    // The world's axis replaces the shape's pole only for the grid itself; a patch keeps the
    // shape's under either convention.
    c.northPole = conventions.gridPoleIsWorldAxis && !patch ? grid.GetPolarAxis() : c.shape.northPole;
    c.planarAdjust = grid.GetPlanarAdjust();

    c.breakersOn = breakingWaves;
    // When off, the breaker fields stay at their defaults and Writes leaves the group out.
    if (breakingWaves) {
        const BreakingWavesParameters& parameters = environment->GetBreakingWavesParameters();
        GridBreakers& b = c.breakers;
        b.kexp = parameters.kexp;
        b.wavelength = parameters.wavelength;
        b.wavelengthVariance = parameters.wavelengthVariance;
        b.direction = parameters.direction;
        // The configured direction is set first, so it stands when there is no water model.
        if (WaterModel* water = grid.GetWaterModel())
            water->GetBreakingWaveDirection(b.direction, environment, &camera);
        b.amplitude = parameters.amplitude;
        b.phaseConstant = parameters.phaseConstant;
        b.surgeDepth = parameters.surgeDepth;
        b.steepnessVariance = parameters.steepnessVariance;
        b.depthFalloff = parameters.depthFalloff;
    }
    return c;
}

} // namespace Marova
