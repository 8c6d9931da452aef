/*
 * The record an atmosphere keeps on a stream; it owns the cloud layer sorter, made only if a
 * factory is registered.
 */
#include <Welkara/AtmosphereTcsUserData.h>

#include <Welkara/CloudLayerSorter.h>
#include <Welkara/SkyObjectFactories.h>

namespace Welkara {

AtmosphereTcsUserData::AtmosphereTcsUserData()
{
    const SkyObjectFactories& factories = GetSkyObjectFactories();
    if (factories.createCloudLayerSorter) sorter = factories.createCloudLayerSorter();
}

AtmosphereTcsUserData::~AtmosphereTcsUserData()
{
    delete sorter;
}

} // namespace Welkara
