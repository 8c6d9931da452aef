/*
 * Gives a drawable its distance from the camera and the listeners that are told of its
 * destruction. The mutex is made only on request, and the listener methods pass it to their lock
 * either way.
 */
#include <Welkara/Extension/Renderable.h>

#include "MutexHandle.h"

#include <Welkara/Extension/RenderableListener.h>

#include <cmath>
#include <vector>

namespace Welkara {

Renderable::Renderable(bool threadSafe)
{
    if (threadSafe) mutex_ = CreateMutexHandle();
}

Renderable::~Renderable()
{
    // A listener may unregister itself while it is told, so tell a copy.
    const std::vector<RenderableListener*> listeners(listeners_.begin(), listeners_.end());
    for (RenderableListener* listener : listeners) listener->RenderableBeingDeleted(this);
    // Goes last, because a listener that unregisters itself above still locks this mutex.
    DestroyMutexHandle(mutex_);
}

double Renderable::GetDistance(const Vector3* cameraPosition, const Vector3*, const Matrix4* modelview,
                               bool rightHanded, bool byScreenDepth, Camera*, ThreadCameraStreamData* stream)
{
    Vector3 world;
    GetWorldPosition(&world, stream);
    if (byScreenDepth) {
        const double z = modelview->MultiplyVector3(world).z;
        // A right-handed view looks along -z, so a point 10 units ahead has z = -10 and yields 10.
        // Points behind the camera come out negative, unlike with the straight-line distance.
        return rightHanded ? -z : z;
    }
    return (world - *cameraPosition).Length();
}

void Renderable::AddListener(RenderableListener* listener)
{
    Platform::ScopedLock lock(mutex_);
    listeners_.insert(listener);
}

void Renderable::RemoveListener(RenderableListener* listener)
{
    Platform::ScopedLock lock(mutex_);
    listeners_.erase(listener);
}

} // namespace Welkara

namespace Welkara {

bool Renderable::HasListener(RenderableListener* listener) const
{
    Platform::ScopedLock lock(mutex_);
    return listeners_.count(listener) != 0;
}

} // namespace Welkara
