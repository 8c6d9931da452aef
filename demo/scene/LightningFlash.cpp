#include "LightningFlash.h"

#include "Environment.h"
#include "base/SceneFlags.h"

MyLightningListener g_lightningListener;

void MyLightningListener::OnStrike(double, double, double)
{
    if (g_scene && g_lightningFlashesAllowed)
        g_lightningFlashFrames = kFlashFrames;
}
