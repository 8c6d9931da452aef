#pragma once
// Tells an owner of per-context data that a device context went, so that it
// frees that data then instead of keeping it until the owner goes (a host
// that makes a context a frame would otherwise grow it without bound). Each
// watched context holds a small COM object as private data under the owner's
// own GUID and releases it as the context is destroyed; the owner's watches
// are disarmed and taken back from the contexts still alive when it goes.
#include <HalvaneD3D11/d3d11.h>

#include <Marova/MarovaAllocator.h>
#include <Marova/MemObject.h>

#include "base/MutexLock.h"

#include <map>

namespace Marova {

class ContextReleaseWatchesDX11 : public MemObject {
public:
    // Called with the owner as the context is destroyed, on the thread that
    // released it, after the watch is forgotten.
    using Callback = void (*)(void* owner, ID3D11DeviceContext* context);

    ContextReleaseWatchesDX11(Callback callback, void* owner);
    ~ContextReleaseWatchesDX11();

    ContextReleaseWatchesDX11(const ContextReleaseWatchesDX11&) = delete;
    ContextReleaseWatchesDX11& operator=(const ContextReleaseWatchesDX11&) = delete;

    // Watches the context from now on (once however often it is asked).
    void Watch(ID3D11DeviceContext* context);

private:
    class ReleaseWatch;
    void OnReleased(ID3D11DeviceContext* context);

    using WatchMap = std::map<ID3D11DeviceContext*, ReleaseWatch*, std::less<ID3D11DeviceContext*>,
                              MarovaAllocator<std::pair<ID3D11DeviceContext* const, ReleaseWatch*>>>;

    Callback callback_;
    void* owner_;
    GUID slot_;
    WatchMap watches_;
    MutexCell* mutex_;
};

} // namespace Marova
