/*
 * Runs the set-up when the user count leaves 0 and the tear-down when it returns there.
 */
#include "SharedSetup.h"

namespace Marova::OpenCL {

bool SharedSetup::Acquire()
{
    if (users_ == 0 && !calls_.setUp()) return false;
    ++users_;
    return true;
}

void SharedSetup::Release()
{
    if (users_ > 0 && --users_ == 0) calls_.tearDown();
}

void SharedSetup::TearDownNow()
{
    if (users_ == 0) return;
    // Cleared first, so a later Release does nothing.
    users_ = 0;
    calls_.tearDown();
}

} // namespace Marova::OpenCL
