#pragma once
// The process-wide hooks of the sky objects, for tests that stand objects of
// their own in: the library's parts registered first (so that a façade made
// later finds them in and leaves the test's alone), and the built-in hooks a
// test puts back.
#include "atmosphere/LibraryParts.h"
#include "core/SkyObjectFactories.h"

namespace WelkaraTest {

inline Welkara::SkyObjectFactories& SkyHooks()
{
    Welkara::RegisterLibraryPartsOnce();
    return Welkara::GetSkyObjectFactories();
}

inline Welkara::SkyObjectFactories BuiltInSkyHooks()
{
    Welkara::SkyObjectFactories builtIn;
    Welkara::RegisterLibraryParts(builtIn);
    return builtIn;
}

} // namespace WelkaraTest
