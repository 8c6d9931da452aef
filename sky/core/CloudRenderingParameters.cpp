/*
 * Turns the configured light change angle from degrees into a cosine once, so a larger angle gives
 * a smaller threshold: 1 degree is stored as about 0.99985.
 */
#include <Welkara/Extension/CloudRenderingParameters.h>

#include <Welkara/Extension/Configuration.h>
#include <Welkara/Extension/MathFunctions.h>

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
