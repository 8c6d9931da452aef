#pragma once
// The overlay's pictures (DDS, one level each): 64 x 64 icons for the tour
// and the interactive mode ("view", "pause", "play", "wind", "time",
// "location", "cumulus", "stratus"), the 89 x 89 "cirrus" icon and the 128 x 64
// "vornis" mark, all DXT5 over a transparent surround, and the opaque DXT1
// "vornis-logo" (700 x 400), "splash" and "outro" (800 x 600) pictures. Each
// picture has its own colour at its centre, so a screenshot shows which one
// is drawn.
#include <string>

// Writes every picture into folder (ending in '/'); false on the first failure.
bool WriteButtonArt(const std::string& folder);
