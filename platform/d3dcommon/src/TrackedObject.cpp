/*
 * Keeps two reference counts per object, public and internal, and ends an object's working life
 * once both reach zero. Destroy then runs its cleanup but frees no memory: the tracker that
 * adopted the object holds it until DestroyAll, so a late call on a dead object can still be
 * detected and reported. ReleaseDevice lists what is still alive and then tears everything down.
 */
#include <HalvaneD3DCommon/TrackedObject.h>

#include <HalvaneD3DCommon/DebugLayer.h>

#include <cstdio>

namespace D3DCommon {

TrackedObject::TrackedObject(ObjectTracker* tracker, const char* typeName)
    : tracker_(tracker), typeName_(typeName)
{
}

TrackedObject::~TrackedObject() = default;

ULONG TrackedObject::AddPublic()
{
    if (!CheckAlive("AddRef")) return 0;
    return static_cast<ULONG>(++publicRefs_);
}

ULONG TrackedObject::ReleasePublic()
{
    if (!CheckAlive("Release")) return 0;
    // The compare-and-swap loop refuses to go below zero even when threads race; a failed exchange
    // reloads previous, so the zero test runs again on the fresh count.
    long previous = publicRefs_.load();
    do {
        if (previous == 0) {
            Report(tracker_->Layer(), Severity::Error,
                   Describe() + "::Release: released more often than it was referenced");
            return 0;
        }
    } while (!publicRefs_.compare_exchange_weak(previous, previous - 1));
    if (previous == 1) DestroyIfUnreferenced();
    return static_cast<ULONG>(previous - 1);
}

void TrackedObject::AddInternal()
{
    if (destroyed_) return;
    ++internalRefs_;
}

void TrackedObject::ReleaseInternal()
{
    if (destroyed_) return;
    if (--internalRefs_ == 0) DestroyIfUnreferenced();
}

bool TrackedObject::CheckAlive(const char* method) const
{
    if (!destroyed_) return true;
    // During teardown objects may release each other after being destroyed, which is no caller's
    // mistake, so nothing is reported.
    if (tracker_->TearingDown()) return false;
    std::string text = method;
    // A bare "Release" gives "Type 'name'::Release: the object was already released", while a name
    // already holding "::" is kept and followed by the object's description.
    if (text.find("::") == std::string::npos) text = Describe() + "::" + text + ": the object";
    else text += ": " + Describe();
    Report(tracker_->Layer(), Severity::Error, text + " was already released (use after release)");
    return false;
}

std::string TrackedObject::Describe() const
{
    std::string text = typeName_;
    if (!debugName_.empty()) text += " '" + debugName_ + "'";
    return text;
}

void TrackedObject::DestroyIfUnreferenced()
{
    if (publicRefs_ == 0 && internalRefs_ == 0) Destroy();
}

void TrackedObject::SetPrivateInterface(const GUID& guid, IUnknown* data)
{
    // Referenced before the old entry is released, so storing the same pointer again cannot drop
    // its last reference. Null data removes the entry for guid.
    if (data) data->AddRef();
    IUnknown* previous = nullptr;
    {
        std::lock_guard<std::mutex> hold(privateMutex_);
        auto held = privateInterfaces_.begin();
        while (held != privateInterfaces_.end() && held->first != guid) ++held;
        if (held != privateInterfaces_.end()) {
            previous = held->second;
            if (data) held->second = data;
            else privateInterfaces_.erase(held);
        } else if (data) {
            privateInterfaces_.emplace_back(guid, data);
        }
    }
    // Released outside the lock: the interface may call back into its holder.
    if (previous) previous->Release();
}

void TrackedObject::Destroy()
{
    bool expected = false;
    // The exchange lets one caller through, so cleanup runs once even if both counts reach zero on
    // different threads or DestroyAll arrives later.
    if (!destroyed_.compare_exchange_strong(expected, true)) return;
    OnDestroy();
    std::vector<std::pair<GUID, IUnknown*>> held;
    {
        std::lock_guard<std::mutex> hold(privateMutex_);
        // Swapped out so that the releases below run without the lock.
        held.swap(privateInterfaces_);
    }
    for (auto& entry : held) entry.second->Release();
}

ObjectTracker::~ObjectTracker() { DestroyAll(); }

void ObjectTracker::Adopt(TrackedObject* object)
{
    std::lock_guard<std::mutex> hold(mutex_);
    objects_.emplace_back(object);
}

std::vector<TrackedObject*> ObjectTracker::LiveObjects() const
{
    std::lock_guard<std::mutex> hold(mutex_);
    std::vector<TrackedObject*> live;
    for (const auto& object : objects_)
        if (!object->Destroyed()) live.push_back(object.get());
    return live;
}

std::size_t ObjectTracker::ReportLiveObjects(const std::string& reason)
{
    std::vector<TrackedObject*> live = LiveObjects();
    for (TrackedObject* object : live) {
        char counts[96];
        std::snprintf(counts, sizeof counts, " (%p), Refcount: %ld, IntRef: %ld", static_cast<void*>(object),
                      object->publicRefs_.load(), object->internalRefs_.load());
        Report(layer_, Severity::Error, reason + ": live " + object->Describe() + counts);
    }
    return live.size();
}

void ObjectTracker::DestroyAll()
{
    std::vector<std::unique_ptr<TrackedObject>> objects;
    {
        std::lock_guard<std::mutex> hold(mutex_);
        tearingDown_ = true;
        // The list is taken under the lock and destroyed outside it, leaving mutex_ free for code
        // that OnDestroy reaches.
        objects.swap(objects_);
    }
    // Every object is destroyed before the first is freed, so cleanup that touches another object
    // of the list still finds valid memory.
    for (auto& object : objects) object->Destroy();
    objects.clear();
    std::lock_guard<std::mutex> hold(mutex_);
    tearingDown_ = false;
}

void ObjectTracker::ReleaseDevice(const std::string& device)
{
    // Has to precede DestroyAll, after which no object would count as live.
    const std::size_t live = ReportLiveObjects(device + " released");
    if (live > 0)
        Report(layer_, Severity::Error,
               device + " released with " + std::to_string(live) + " object(s) still referenced (leaks)");
    DestroyAll();
}

} // namespace D3DCommon
