/*
 * Creates the profile this back-end runs with; the caller owns it.
 */
#include "CompatibilityProfile.h"

#include "../glcommon/Backend.h"

namespace WelkaraGL {

std::unique_ptr<Profile> CreateProfile()
{
    return std::make_unique<CompatibilityProfile>();
}

} // namespace WelkaraGL
