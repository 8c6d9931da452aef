#pragma once
// An RGBA picture as the image files the Direct3D renderers load: BMP
// (24-bit, or 32-bit with alpha) and PNG (RGB or RGBA).
#include "RgbaImage.h"

#include <string>

// channels: 3 drops the alpha, 4 keeps it.
bool WriteBmp(const std::string& path, const RgbaImage& image, int channels);
bool WritePng(const std::string& path, const RgbaImage& image, int channels);
