#pragma once
// The light the sea takes from the sky.
#include <Marova/Vector3.h>

namespace Welkara {
struct SeaLevelLight;
}

// Display colours, 0 to 1.
struct WaterLight {
    Marova::Vector3 direct;
    Marova::Vector3 ambient;
};

// The sky's light at sea level as the water takes it. The sky tone maps its
// colours for an eye adapted to the dim light under an overcast, which brings
// the sliver of sun a deck lets through back to three quarters of white at
// noon and keeps the ambient a clear day's blue: a bright, sunlit cyan sea
// under a sky that shows no sun. Under a deck the water takes the deck's
// share of that sun, and the overcast's grey as its ambient as far as the
// deck covers the sky. A lightning flash lights the clouds; the sea takes it
// as it takes the sky's light through the deck, white at the deck's share of
// scattered light, and full white without one.
WaterLight WaterLightUnder(const Welkara::SeaLevelLight& sky, bool flash);
