/*
 * A strike sets the global flash count afresh, so close strikes do not add up.
 */
#include "LightningFlash.h"

#include "base/SceneFlags.h"

MyLightningListener g_lightningListener;
Environment* g_scene = nullptr;

void MyLightningListener::OnStrike(double, double, double)
{
    if (g_scene && g_lightningFlashesAllowed)
        g_lightningFlashFrames = kFlashFrames;
}
