#include <Welkara/CloudRenderingParameters.h>

#include <Welkara/Configuration.h>
#include <Welkara/MathFunctions.h>

#include <cmath>

namespace Welkara {

CloudRenderingParameters::CloudRenderingParameters()
{
    double degrees = 1.0;
    Configuration::GetDouble("cloud-light-change-angle", degrees);
    relightThreshold_ = std::cos(DegreesToRadians(degrees));
}

CloudRenderingParameters::~CloudRenderingParameters() = default;

} // namespace Welkara
