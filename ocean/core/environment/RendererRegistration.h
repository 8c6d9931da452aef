#pragma once
// How a renderer linked into the program enters its types in both
// registries: its folder's factories file does so as the program starts,
// so that a host draws without registering anything and may still replace or
// remove the entries afterwards.
#include "RendererHelperRegistry.h"

#include <Marova/RendererType.h>

#include <initializer_list>

namespace Marova {

struct OceanRendererFactory;

// Always true, for the static the caller initialises with it.
bool RegisterRenderer(std::initializer_list<RendererType> types, const OceanRendererFactory& factory,
                      RendererHelperRegistry::Factory helper);

} // namespace Marova
