#include <Welkara/AtmosphereTcsUserData.h>

#include <Welkara/CloudLayerSorter.h>

namespace Welkara {

AtmosphereTcsUserData::AtmosphereTcsUserData()
    : sorter(new CloudLayerSorter())
{
}

AtmosphereTcsUserData::~AtmosphereTcsUserData()
{
    delete sorter;
}

} // namespace Welkara
