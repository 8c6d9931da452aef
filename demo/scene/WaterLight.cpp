/*
 * Turns the sky's light at sea level into the water's direct and ambient colours, with a lightning
 * flash replacing both.
 */
#include "WaterLight.h"

#include <Welkara/SeaLevelLight.h>

WaterLight WaterLightUnder(const Welkara::SeaLevelLight& sky, bool flash)
{
    WaterLight light;
    if (flash) {
        const double share = sky.overcastAmbientShare;
        light.direct = Marova::Vector3(share, share, share);
        light.ambient = Marova::Vector3(1.0, 1.0, 1.0);
        return light;
    }
    const float* sun = sky.sunOrMoon;
    const float* ambient = sky.ambient;
    const float* grey = sky.overcastAmbient;
    const double share = sky.overcastDirectShare;
    light.direct = Marova::Vector3(sun[0] * share, sun[1] * share, sun[2] * share);
    const double cover = sky.overcastAmount;
    // A straight blend from the sky's ambient to the overcast's grey: 0.4 and 0.8 at a cover of
    // 0.25 give 0.5.
    light.ambient = Marova::Vector3(ambient[0] + (grey[0] - ambient[0]) * cover, ambient[1] + (grey[1] - ambient[1]) * cover,
                                    ambient[2] + (grey[2] - ambient[2]) * cover);
    return light;
}
