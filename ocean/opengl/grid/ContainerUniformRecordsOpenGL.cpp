/*
 * Fills uniform slot tables from a container's two programs and lists a grid's containers, so that
 * the record template in the header can work with nothing but forward declarations of the
 * container, grid and environment classes.
 */
#include "ContainerUniformRecordsOpenGL.h"

#include "EffectContainerOpenGL.h"
#include "ProjectedGridOpenGL.h"

#include "opengl/base/EnvironmentOpenGL.h"

namespace Marova {

bool LookupContainerTables(EffectContainerGL* container, const Environment* environment,
                           const UniformTableLayoutGL& layout, std::int32_t* grid, std::int32_t* patch)
{
    const EnvironmentGL* environmentGL = EnvironmentGL::Get(environment);
    const GLCapabilities* capabilities = environmentGL ? environmentGL->GetCapabilities() : nullptr;
    if (!capabilities) return false;
    LookupUniformTable(container->GetProgram(), *capabilities, layout.names, layout.count, layout.kindOf, grid);
    // True means only that capabilities were found: a patch program of 0, left by a failed patch
    // link, does not change the result.
    LookupUniformTable(container->GetPatchProgram(), *capabilities, layout.names, layout.count, layout.kindOf,
                       patch);
    return true;
}

std::vector<EffectContainerGL*> ListEffectContainers(ProjectedGrid* grid)
{
    ProjectedGridOpenGL::EffectContainerList containers;
    if (ProjectedGridOpenGL* gridGL = dynamic_cast<ProjectedGridOpenGL*>(grid))
        gridGL->GetEffectContainers(containers);
    return containers;
}

} // namespace Marova
