#pragma once
// The light the sky gives the sea's surface and whatever else stands low in
// the host's scene, for one frame (Atmosphere::GetSeaLevelLight): where the
// sun or the moon shines from and in what colour, the sky's ambient light,
// and how an overcast deck dims them. Colours are display colours from 0 to
// 1, as Atmosphere::GetSunOrMoonColor and GetAmbientColor give them.
namespace Welkara {

struct SeaLevelLight {
    // Unit vector in world axes toward the brighter of sun and moon.
    float direction[3] = {0.0f, 1.0f, 0.0f};
    float sunOrMoon[3] = {0.0f, 0.0f, 0.0f};
    float ambient[3] = {0.0f, 0.0f, 0.0f};
    // How much of the sky the overcast covers (0 without one), the shares of
    // the sun's or moon's direct and scattered light it lets through (1
    // without one), and its grey light.
    double overcastAmount = 0.0;
    double overcastDirectShare = 1.0;
    double overcastAmbientShare = 1.0;
    float overcastAmbient[3] = {0.0f, 0.0f, 0.0f};
};

} // namespace Welkara
