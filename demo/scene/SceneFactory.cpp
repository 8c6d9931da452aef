/*
 * Makes the scene while callers see only the Scene interface.
 */
#include "Environment.h"
#include "Scene.h"

std::unique_ptr<Scene> CreateScene()
{
    return std::make_unique<Environment>();
}
