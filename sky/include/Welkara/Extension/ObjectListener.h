#pragma once
// Extension API (decks, sky models, effects, renderer back-ends); hosts include <Welkara/Welkara.h>.
// Told when an object it watches deletes itself. Listeners are never deleted
// through this interface.

namespace Welkara {

template <typename T>
class ObjectListener {
public:
    virtual void ObjectBeingDeleted(T* object) = 0;

protected:
    ~ObjectListener() = default;
};

} // namespace Welkara
