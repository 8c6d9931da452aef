#pragma once
// The height map's cache file: a 16-byte header, then the map's floats as
// TerrainManager lays them out. The header is "HVHM", the format's version
// (uint32, 1) and the key (uint64) of the tiles the map was made from, all
// little-endian, so that a map is read back only over the same tiles.
#include "TerrainTile.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace HeightMapCache {

constexpr long kHeaderBytes = 16;

// Of the tiles the map is computed from, in list order: their files' keys.
// (Their refined heights would not do: the refinement's random rises follow
// the process-wide generator.)
std::uint64_t KeyOf(const std::vector<std::unique_ptr<TerrainTile>>& tiles);

// Fills map (already of the map's size) from the file when it holds exactly
// a header and such a map, made under the key. False otherwise, saying why
// when a file is there but not used (a folder of that name is no cache: its
// save says why).
bool Read(const std::string& path, std::uint64_t key, std::vector<float>& map, std::string& why);

// The header and the map; a file cut short by a failed write has the wrong
// size and is made again next time. False, saying why, when the file cannot
// be written whole.
bool Write(const std::string& path, std::uint64_t key, const std::vector<float>& map, std::string& why);

} // namespace HeightMapCache
