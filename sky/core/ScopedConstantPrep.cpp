/*
 * Brackets the setting of a program's shader constants: the constructor tells the renderer it
 * begins, the destructor that it ended, if so asked.
 */
#include <Welkara/Extension/ScopedConstantPrep.h>

#include <Welkara/Extension/Renderer.h>

namespace Welkara {

ScopedConstantPrep::ScopedConstantPrep(Renderer* renderer, void* program, bool postConstantsSet)
    : renderer_(renderer), program_(program), postConstantsSet_(postConstantsSet)
{
    renderer_->PreConstantsSet(program_);
}

ScopedConstantPrep::~ScopedConstantPrep()
{
    if (postConstantsSet_) renderer_->PostConstantsSet(program_);
}

} // namespace Welkara
