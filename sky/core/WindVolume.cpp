#include <Welkara/WindVolume.h>

namespace Welkara {

WindVolume::~WindVolume() = default;

} // namespace Welkara
