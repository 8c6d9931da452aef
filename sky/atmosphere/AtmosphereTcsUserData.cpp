/*
 * Ties the deck sorter's lifetime to the stream record that owns it.
 */
#include "AtmosphereTcsUserData.h"

#include "clouds/CloudLayerSorter.h"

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
