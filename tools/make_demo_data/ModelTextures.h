#pragma once
// The models' textures as uncompressed 24-bit TGA files (bottom row first),
// under the file names the models' materials give: the cruise ship's hull,
// decks and funnel, the helicopter's camouflage and its rotor ("rotor.tga",
// which its material's "ROTOR.JPG" stands for), and the container ship's
// hull, deckhouse and containers.
#include <string>

// Writes every texture into folder (ending in '/'); false on the first failure.
bool WriteModelTextures(const std::string& folder);
