// What a host asks of a deck with the atmosphere itself: each call hands the
// deck the atmosphere's frame context, so that the decks know no façade.
#include <Welkara/Atmosphere.h>
#include <Welkara/CloudLayer.h>
#include <Welkara/CloudLayerFactory.h>

namespace Welkara {

namespace {

const FrameContext* ContextOf(Atmosphere* atmosphere)
{
    return atmosphere ? atmosphere->GetFrameContext() : nullptr;
}

} // namespace

CloudLayer* CloudLayerFactory::Create(int type, Atmosphere* atmosphere)
{
    return Create(type, ContextOf(atmosphere));
}

bool CloudLayer::SeedClouds(Atmosphere* atmosphere, ThreadCameraStreamData* stream)
{
    return SeedClouds(ContextOf(atmosphere), stream);
}

bool CloudLayer::BeginGrowth(Atmosphere* atmosphere, ThreadCameraStreamData* stream)
{
    return BeginGrowth(ContextOf(atmosphere), stream);
}

bool CloudLayer::AddCloudAt(Atmosphere& atmosphere, const Vector3& position, const Vector3& size,
                            ThreadCameraStreamData* stream)
{
    return AddCloudAt(*atmosphere.GetFrameContext(), position, size, stream);
}

bool CloudLayer::RestoreFromFile(Atmosphere* atmosphere, const char* path, ThreadCameraStreamData* stream)
{
    return RestoreFromFile(ContextOf(atmosphere), path, stream);
}

bool CloudLayer::Unserialize(Atmosphere* atmosphere, std::istream& in, ThreadCameraStreamData* stream)
{
    return Unserialize(ContextOf(atmosphere), in, stream);
}

} // namespace Welkara
