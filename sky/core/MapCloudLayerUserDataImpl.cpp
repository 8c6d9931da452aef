#include "MapCloudLayerUserDataImpl.h"

#include <Welkara/TcsUserData.h>

#include <cstdio>

namespace Welkara {

MapCloudLayerUserDataImpl::~MapCloudLayerUserDataImpl()
{
    if (entries.empty()) return;
    std::printf("potential leak elsewhere, deleting entries in: mapUserPointerToUserData\n");
    for (auto& entry : entries) delete entry.second;
}

} // namespace Welkara
