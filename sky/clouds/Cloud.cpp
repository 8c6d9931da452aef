/*
 * Holds what a cloud does by default: it keeps its world position, tests whether the light has
 * turned far enough to light it again, and records the light it was last lit with. MarkLit must
 * follow each relighting, or NeedsRelight goes on comparing with the old direction. Growth,
 * saving, loading and export do nothing here and return false.
 */
#include <Welkara/Extension/Cloud.h>

#include <Welkara/Extension/CloudDeck.h>
#include <Welkara/Extension/CloudRenderingParameters.h>
#include <Welkara/ThreadCameraStreamData.h>

namespace Welkara {

Cloud::Cloud(CloudDeck* owner, double random)
    : Renderable(false), randomValue(random), layer(owner)
{
}

Cloud::~Cloud() = default;

Vector3* Cloud::GetWorldPosition(Vector3* out, ThreadCameraStreamData*)
{
    *out = worldPosition;
    return out;
}

bool Cloud::NeedsRelight(const Vector3* lightDirection, ThreadCameraStreamData* stream)
{
    ThreadCameraStreamData* s = layer ? layer->ResolveStream(stream) : stream;
    // Without a stream the cloud is relit whenever the light moved at all.
    const double threshold = s ? s->GetCloudRenderingParameters()->GetRelightThreshold() : 1.0;
    // For unit vectors the dot product is the cosine of the turn: with a threshold of 0.99, a 10
    // degree turn (0.985) relights and a 5 degree turn (0.996) does not.
    return litLightDirection.Dot(*lightDirection) < threshold;
}

void Cloud::MarkLit(const Vector3* lightDirection)
{
    litLightDirection = *lightDirection;
    litPosition = worldPosition;
}

bool Cloud::UpdateGrowth(unsigned, bool, RandomNumberGenerator*, BillboardBufferProvider*, ThreadCameraStreamData*)
{
    return false;
}

bool Cloud::Serialize(std::ostream&, ThreadCameraStreamData*)
{
    return false;
}

bool Cloud::Unserialize(std::istream&)
{
    return false;
}

bool Cloud::ExportToVRML(const char*)
{
    return false;
}

} // namespace Welkara
