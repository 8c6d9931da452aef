#include "WaterLight.h"

#include <Welkara/Sky.h>

WaterLight WaterLightUnder(Welkara::Sky& sky, const float sun[3], const float ambient[3], bool flash)
{
    WaterLight light;
    if (flash) {
        const double share = sky.GetOvercastAmbientShare();
        light.direct = Marova::Vector3(share, share, share);
        light.ambient = Marova::Vector3(1.0, 1.0, 1.0);
        return light;
    }
    const double share = sky.GetOvercastDirectShare();
    light.direct = Marova::Vector3(sun[0] * share, sun[1] * share, sun[2] * share);
    const double cover = sky.GetOvercastAmount();
    Welkara::Color grey;
    sky.GetOvercastAmbientColor(&grey);
    light.ambient = Marova::Vector3(ambient[0] + (grey.r - ambient[0]) * cover, ambient[1] + (grey.g - ambient[1]) * cover,
                                    ambient[2] + (grey.b - ambient[2]) * cover);
    return light;
}
