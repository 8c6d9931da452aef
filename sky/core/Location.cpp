#include <Welkara/Location.h>

#include <Welkara/Configuration.h>
#include <Welkara/UnitScale.h>

namespace Welkara {

Location::Location() : latitude(30.0), longitude(-122.0), altitude(100.0)
{
    Configuration::GetDouble("default-latitude", latitude);
    Configuration::GetDouble("default-longitude", longitude);
    Configuration::GetDouble("default-altitude", altitude);
    altitude *= UnitScale;
}

} // namespace Welkara
