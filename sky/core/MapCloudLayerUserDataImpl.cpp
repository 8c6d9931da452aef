/*
 * Owns the records left in it: the destructor reports and deletes those still mapped and those set
 * aside by Retire. Code that deletes a record itself must first take it out of these containers.
 */
#include "MapCloudLayerUserDataImpl.h"

#include <Welkara/Extension/TcsUserData.h>

#include <cstdio>

namespace Welkara {

MapCloudLayerUserDataImpl::~MapCloudLayerUserDataImpl()
{
    if (entries.empty() && retired.empty()) return;
    std::printf("potential leak elsewhere, deleting entries in: mapUserPointerToUserData\n");
    for (auto& entry : entries) delete entry.second;
    for (TcsUserData* data : retired) delete data;
}

void MapCloudLayerUserDataImpl::Retire(const CloudLayer* layer)
{
    auto found = entries.find(layer);
    if (found == entries.end()) return;
    retired.push_back(found->second);
    entries.erase(found);
}

} // namespace Welkara
