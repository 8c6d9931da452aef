#pragma once
// The compiled-in star table, generated at build time from the Yale Bright
// Star Catalogue (tools/make_star_catalogue): the 1572 brightest stars, north
// to south, followed by the end record.
#include "StarRecord.h"

namespace Welkara {

extern const int kBuiltInStarCount;
extern const StarRecord kBuiltInStarCatalogue[];

} // namespace Welkara
