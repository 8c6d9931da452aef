/*
 * Supplies plain allocating functions for the grid, wake manager and water model, and gathers them
 * in a constant table. Ocean::Initialize tests the entries before calling them, so a null one
 * simply leaves that part out.
 */
#include "NoRendererOceanFactory.h"

#include "water/FFTWaterModel.h"
#include "grid/ProjectedGrid.h"
#include "wakes/WakeManager.h"

namespace Marova {

namespace {

ProjectedGrid* CreateGrid(bool breakingWaves, const UserShaderList&) { return new ProjectedGrid(breakingWaves); }

WakeManager* CreateWakeManager(Environment* environment, double unitScale, const UserShaderList&)
{
    return new WakeManager(environment, unitScale);
}

WaterModel* CreateWaterModel(Environment* environment, WaterModelType type, int quality)
{
    return new FFTWaterModel(environment, type, quality);
}

} // namespace

// The entries are positional and must follow the member order of OceanRendererFactory.
const OceanRendererFactory kNoRendererOceanFactory = {
    CreateGrid, CreateWakeManager, nullptr, nullptr, nullptr, CreateWaterModel, nullptr,
};

} // namespace Marova
