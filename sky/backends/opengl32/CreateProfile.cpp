/*
 * Hands the caller a new CoreProfile to own, typed as the general Profile.
 */
#include "CoreProfile.h"

#include "../glcommon/Backend.h"

namespace WelkaraGL {

std::unique_ptr<Profile> CreateProfile()
{
    return std::make_unique<CoreProfile>();
}

} // namespace WelkaraGL
