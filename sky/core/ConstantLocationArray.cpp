/*
 * Fills out[i] with the location of names[i] for one program; a count of zero or less writes
 * nothing.
 */
#include "ConstantLocationArray.h"

#include <Welkara/Extension/Renderer.h>

namespace Welkara {

void LookUpConstantLocations(Renderer* renderer, void* program, const char* const* names, int count, int* out)
{
    for (int i = 0; i < count; ++i) out[i] = renderer->GetConstantLocation(program, names[i]);
}

} // namespace Welkara
