/*
 * Gives the scene's shared switches their starting values: ocean, terrain and cloud shadows on,
 * rays and lightning off.
 */
#include "SceneFlags.h"

bool g_reflectionsOn = true;
bool g_oceanHeightMapOn = true;
bool g_drawOcean = true;
bool g_modelsBeforeOcean = true;
bool g_drawTerrain = true;
bool g_cloudShadowsOn = true;
bool g_crepuscularRaysOn = false;
bool g_splashMode = false;
bool g_lightningFlashesAllowed = false;
int g_lightningFlashFrames = 0;
float g_fogColor[4] = {0.8f, 0.8f, 1.0f, 1.0f};
