#pragma once
// The sheets of the flat cloud decks: "cirrus.tga", "cirrus2.tga" and
// "cirrus-hires.tga" (wispy streaks), "cirrocumulus.tga" (rows of small
// puffs) and "stratus.tga" (the coverage the stratus slab and the particle
// stratocumulus deck are cut from). All are 8-bit grey and tile.
#include <string>

bool WriteDeckTextures(const std::string& folder);
