#pragma once
// The terrain tile files "%03d-%03d-lo.til" (little-endian, packed): int32
// version 1; float64 easting and northing of the south-west corner; int32
// extents in x and z, columns, rows, spacing, lowest level of detail and the
// level count L; then rows x columns float32 heights (row 0 the southern edge,
// column 0 the western) and as many (x, y, z) float32 normals in the same order.
#include "CoastTerrain.h"

#include <string>

bool WriteTerrainTile(const std::string& path, const CoastTerrain& terrain, int i, int j);
