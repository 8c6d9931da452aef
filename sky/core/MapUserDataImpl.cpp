/*
 * Retire takes a record off its key but keeps it alive, so a new object at the same address does
 * not meet the old record. What is left in either container is deleted at destruction.
 */
#include "MapUserDataImpl.h"

#include <Welkara/Extension/TcsUserData.h>

#include <cstdio>

namespace Welkara {

MapUserDataImpl::~MapUserDataImpl()
{
    if (entries.empty() && retired.empty()) return;
    std::printf("potential leak elsewhere, deleting entries in: mapUserPointerToUserData\n");
    for (auto& entry : entries) delete entry.second;
    for (TcsUserData* data : retired) delete data;
}

void MapUserDataImpl::Retire(const void* key)
{
    auto found = entries.find(key);
    if (found == entries.end()) return;
    retired.push_back(found->second);
    entries.erase(found);
}

} // namespace Welkara
