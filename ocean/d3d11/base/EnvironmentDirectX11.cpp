/*
 * Accepts an environment only if GetDeviceDX11 finds a Direct3D 11 device in it, and logs a
 * message otherwise.
 */
#include "EnvironmentDirectX11.h"

#include "DeviceDirectX11.h"

#include "base/LogMessage.h"

namespace Marova {

bool EnvironmentDX11::Initialize()
{
    if (GetDeviceDX11(environment_)) return true;
    LogMessage("No Direct3D 11 device was passed into Environment::Initialize.");
    return false;
}

} // namespace Marova
