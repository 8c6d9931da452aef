#pragma once
// DDS files of DXT1 or DXT5 blocks, compressed with the stb DXT encoder: the
// 4-byte magic, the 124-byte header (height, width, the top level's byte size
// as the linear size, the level count) and every level's blocks, largest first.
#include "RgbaImage.h"

#include <string>

enum class DxtFormat { Dxt1, Dxt5 };

// The picture alone (one level), or with its whole chain of halved levels
// down to 1 x 1.
bool WriteDds(const std::string& path, const RgbaImage& image, DxtFormat format, bool mipmaps);

// Bytes of one level of w x h pixels in 4 x 4 blocks.
std::size_t DxtLevelSize(int width, int height, DxtFormat format);
