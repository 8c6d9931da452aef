#pragma once
// A configuration value with the caller's default in one expression: the
// key's value when the configuration holds it, else the default.
#include <Welkara/Extension/Configuration.h>

namespace Welkara {

inline bool ConfigBool(const char* key, bool fallback)
{
    Configuration::GetBool(key, fallback);
    return fallback;
}

inline double ConfigDouble(const char* key, double fallback)
{
    Configuration::GetDouble(key, fallback);
    return fallback;
}

// The debug name a renderer object is created with: none unless
// "enable-renderer-object-names" asks for names.
inline const char* RendererObjectName(const char* name)
{
    return ConfigBool("enable-renderer-object-names", false) ? name : nullptr;
}

} // namespace Welkara
