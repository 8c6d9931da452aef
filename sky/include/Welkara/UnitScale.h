#pragma once
// Lengths the sky library reads from its configuration are in metres and
// multiplied by this scale (world units per metre). Nothing changes it.

namespace Welkara {

constexpr double UnitScale = 1.0;

} // namespace Welkara
