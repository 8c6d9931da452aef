#pragma once
// Extension API (decks, sky models, effects, renderer back-ends); hosts include <Welkara/Welkara.h>.
// Which eye position a draw uses: one given explicitly or the camera's.
#include <Welkara/Vector3.h>

namespace Welkara {

class Camera;

class ViewPositionSource {
public:
    explicit ViewPositionSource(const Vector3& position);
    explicit ViewPositionSource(const Camera* camera);

    Vector3* Get(Vector3* out) const;

private:
    Vector3 given_;
    Vector3 fromCamera_;
    bool explicit_;
};

} // namespace Welkara
