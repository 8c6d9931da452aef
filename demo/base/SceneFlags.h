#pragma once
// Process-wide switches of the demo scene. The tour and the keys turn them
// on and off; the frame reads them, and the terrain reads the cloud-shadow
// switch too.
extern bool g_reflectionsOn;        // planar reflection pass
extern bool g_oceanHeightMapOn;     // hand the terrain height map to the ocean
extern bool g_drawOcean;            // draw the water
extern bool g_modelsBeforeOcean;    // models before the water, else after the sky's object pass
extern bool g_drawTerrain;
extern bool g_cloudShadowsOn;       // cloud shadow map for the terrain
extern bool g_crepuscularRaysOn;    // rays strength 0.8 in the sky's object pass
extern bool g_splashMode;           // full-screen white info bar behind a splash image
extern bool g_lightningFlashesAllowed;
extern int g_lightningFlashFrames;  // frames of flash lighting still to draw
extern float g_fogColor[4];         // last horizon colour used as fog colour
