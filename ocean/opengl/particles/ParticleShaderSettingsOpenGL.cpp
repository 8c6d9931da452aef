/*
 * Decides whether particles are drawn as single points or as six-vertex quads, from two
 * configuration flags and the driver's point size limit.
 */
#include "ParticleShaderSettingsOpenGL.h"

#include "opengl/base/GLCapabilities.h"

#include <Marova/Configuration.h>

#include "opengl/base/EnvironmentOpenGL.h"

namespace Marova {

bool UsePointSprites(const Environment* environment)
{
    bool force = false;
    bool use = false;
    Configuration::GetBool("spray-force-point-sprites", &force);
    Configuration::GetBool("spray-use-point-sprites", &use);
    if (force) return true;
    const EnvironmentGL* environmentGL = EnvironmentGL::Get(environment);
    const GLCapabilities* capabilities = environmentGL ? environmentGL->GetCapabilities() : nullptr;
    // A limit of exactly 256 still gives quads, as does an environment without OpenGL state or
    // capabilities.
    return use && capabilities && capabilities->maxPointSize > 256;
}

int GetVerticesPerParticle(const Environment* environment) { return UsePointSprites(environment) ? 1 : 6; }

} // namespace Marova
