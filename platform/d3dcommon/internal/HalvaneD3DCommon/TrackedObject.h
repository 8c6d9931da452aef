#pragma once
// Reference counting and lifetime of the objects a Direct3D device hands out.
//
// Public references are the ones AddRef and Release count. Internal
// references are the run time's own (a view on its resource, a binding in a
// context, a state object shared by two creations): they keep an object alive
// without showing in its count, as a debug layer reports them ("Refcount" and
// "IntRef"). When both reach zero the object is destroyed: it drops what it
// holds, but its shell stays with its tracker until the device goes, so a
// later call on it is reported as use of a released object instead of
// touching freed memory.
#include <HalvaneD3D/WinTypes.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace D3DCommon {

class ObjectTracker;

class TrackedObject {
public:
    TrackedObject(ObjectTracker* tracker, const char* typeName);
    virtual ~TrackedObject();
    TrackedObject(const TrackedObject&) = delete;
    TrackedObject& operator=(const TrackedObject&) = delete;

    ULONG AddPublic();
    ULONG ReleasePublic();
    void AddInternal();
    void ReleaseInternal();

    ULONG PublicRefs() const { return publicRefs_.load(); }
    ULONG InternalRefs() const { return internalRefs_.load(); }
    bool Destroyed() const { return destroyed_.load(); }

    const char* TypeName() const { return typeName_; }
    const std::string& DebugName() const { return debugName_; }
    void SetDebugName(const std::string& name) { debugName_ = name; }
    ObjectTracker* Tracker() const { return tracker_; }

    // False (and an error reported naming method) when the object was destroyed.
    bool CheckAlive(const char* method) const;
    // Holds a public reference to data under guid (replacing and releasing
    // what the guid held; null only releases) until the object is destroyed,
    // when every held interface is released: SetPrivateDataInterface.
    void SetPrivateInterface(const GUID& guid, IUnknown* data);
    // "ID3D11Buffer 'name'" for messages.
    std::string Describe() const;

protected:
    // Drops what the object holds; runs once, when the counts reach zero or
    // when the device goes.
    virtual void OnDestroy() {}

private:
    friend class ObjectTracker;
    void DestroyIfUnreferenced();
    void Destroy();

    ObjectTracker* tracker_;
    const char* typeName_;
    std::string debugName_;
    std::atomic<long> publicRefs_{1};
    std::atomic<long> internalRefs_{0};
    std::atomic<bool> destroyed_{false};
    std::mutex privateMutex_;
    std::vector<std::pair<GUID, IUnknown*>> privateInterfaces_;
};

// Owns the objects of one device, reports the live ones and destroys them all
// when the device goes.
class ObjectTracker {
public:
    explicit ObjectTracker(const char* layer) : layer_(layer) {}
    ~ObjectTracker();

    const char* Layer() const { return layer_; }
    // Takes ownership of a new object (created with one public reference).
    void Adopt(TrackedObject* object);
    // Objects not yet destroyed, in creation order.
    std::vector<TrackedObject*> LiveObjects() const;
    // Destroys every object and frees all shells.
    void DestroyAll();
    // The device's last reference went: reports each live object and their
    // number as leaks of the named device, then destroys every object.
    void ReleaseDevice(const std::string& device);
    bool TearingDown() const { return tearingDown_; }

private:
    // Reports every live object as an error; returns how many there were.
    std::size_t ReportLiveObjects(const std::string& reason);

    const char* layer_;
    mutable std::mutex mutex_;
    std::vector<std::unique_ptr<TrackedObject>> objects_;
    bool tearingDown_ = false;
};

// IUnknown over a tracked object. Cast answers QueryInterface; the default
// knows only IUnknown.
template <class Interface>
class ComObject : public Interface, public TrackedObject {
public:
    ComObject(ObjectTracker* tracker, const char* typeName) : TrackedObject(tracker, typeName) {}

    HRESULT QueryInterface(REFIID iid, void** out) override
    {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (!CheckAlive("QueryInterface")) return E_FAIL;
        void* cast = Cast(iid);
        if (!cast) return E_NOINTERFACE;
        AddPublic();
        *out = cast;
        return S_OK;
    }
    ULONG AddRef() override { return AddPublic(); }
    ULONG Release() override { return ReleasePublic(); }

protected:
    virtual void* Cast(REFIID iid)
    {
        if (iid == IID_IUnknown) return static_cast<IUnknown*>(static_cast<Interface*>(this));
        return nullptr;
    }
};

// Holds an internal reference for as long as it lives.
template <class T>
class InternalRef {
public:
    InternalRef() = default;
    explicit InternalRef(T* object) : object_(object) { if (object_) object_->AddInternal(); }
    ~InternalRef() { Reset(); }
    InternalRef(const InternalRef& other) : InternalRef(other.object_) {}
    InternalRef& operator=(const InternalRef& other)
    {
        if (other.object_) other.object_->AddInternal();
        Reset();
        object_ = other.object_;
        return *this;
    }
    void Reset()
    {
        if (object_) object_->ReleaseInternal();
        object_ = nullptr;
    }
    T* Get() const { return object_; }
    T* operator->() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }

private:
    T* object_ = nullptr;
};

} // namespace D3DCommon
