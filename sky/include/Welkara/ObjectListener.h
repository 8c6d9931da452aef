#pragma once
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
