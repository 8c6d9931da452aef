#pragma once
// The terrain's pictures: a 512 x 512 colour texture per tile (first row the
// tile's northern edge, as the tiles' texture coordinates map it), coloured
// by height, slope and depth (sea floor, sand, grass, forest, rock, snow),
// and the grey detail texture repeated over every tile. Both DXT1 with their
// whole mipmap chains.
#include "CoastTerrain.h"

#include <string>

bool WriteTileTexture(const std::string& path, const CoastTerrain& terrain, int i, int j);
bool WriteDetailTexture(const std::string& path);
