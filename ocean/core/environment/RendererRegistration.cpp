/*
 * Enters one ocean factory and one helper factory in both registries for each listed renderer
 * type, replacing what the type had before.
 */
#include "RendererRegistration.h"

#include "OceanRendererRegistry.h"

namespace Marova {

bool RegisterRenderer(std::initializer_list<RendererType> types, const OceanRendererFactory& factory,
                      RendererHelperRegistry::Factory helper)
{
    for (RendererType type : types) {
        OceanRendererRegistry::Register(type, &factory);
        RendererHelperRegistry::Register(type, helper);
    }
    return true;
}

} // namespace Marova
