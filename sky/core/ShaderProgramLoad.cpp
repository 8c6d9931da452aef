/*
 * Loads a shader program through the renderer, passing a define list that stays empty.
 */
#include "ShaderProgramLoad.h"

#include <Welkara/Extension/Renderer.h>
#include <Welkara/RendererLists.h>

namespace Welkara {

void* LoadShaderProgram(Renderer* renderer, const char* file)
{
    const ShaderDefineList noDefines;
    return renderer->LoadShaderFromFile(file, &noDefines);
}

} // namespace Welkara
