#include "ContextReleaseWatchesDirectX11.h"

#include <atomic>
#include <cstdint>
#include <cstring>

namespace Marova {

// The private data a watched context holds: its last release reports the
// context's end to the watches unless they disarmed it first.
class ContextReleaseWatchesDX11::ReleaseWatch final : public IUnknown, public MemObject {
public:
    ReleaseWatch(ContextReleaseWatchesDX11* watches, ID3D11DeviceContext* context) : watches_(watches), context_(context) {}

    HRESULT QueryInterface(REFIID iid, void** out) override
    {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (iid != IID_IUnknown) return E_NOINTERFACE;
        AddRef();
        *out = static_cast<IUnknown*>(this);
        return S_OK;
    }
    ULONG AddRef() override { return static_cast<ULONG>(++references_); }
    ULONG Release() override
    {
        const long left = --references_;
        if (left == 0) {
            if (ContextReleaseWatchesDX11* watches = watches_.exchange(nullptr)) watches->OnReleased(context_);
            delete this;
        }
        return static_cast<ULONG>(left);
    }

    void Disarm() { watches_ = nullptr; }

private:
    ~ReleaseWatch() = default;

    std::atomic<ContextReleaseWatchesDX11*> watches_;
    ID3D11DeviceContext* context_;
    std::atomic<long> references_{1};
};

ContextReleaseWatchesDX11::ContextReleaseWatchesDX11(Callback callback, void* owner)
    : callback_(callback), owner_(owner), mutex_(CreateMutexCell())
{
    // A GUID of this object's own, so that several owners can watch one context.
    slot_ = GUID{0x4d61726f, 0x7661, 0x4358, {}};
    const std::uintptr_t self = reinterpret_cast<std::uintptr_t>(this);
    static_assert(sizeof self <= sizeof slot_.Data4, "an address fits the GUID's last eight bytes");
    std::memcpy(slot_.Data4, &self, sizeof self);
}

ContextReleaseWatchesDX11::~ContextReleaseWatchesDX11()
{
    WatchMap watches;
    {
        MutexLock lock(mutex_);
        watches.swap(watches_);
    }
    for (auto& [context, watch] : watches) {
        watch->Disarm();
        context->SetPrivateDataInterface(slot_, nullptr);
    }
    DestroyMutexCell(mutex_);
}

void ContextReleaseWatchesDX11::Watch(ID3D11DeviceContext* context)
{
    if (!context) return;
    MutexLock lock(mutex_);
    if (watches_.count(context)) return;
    auto* watch = new ReleaseWatch(this, context);
    if (!watch) return;
    // The context takes its own reference; ours goes, so the context's
    // release is the last.
    if (SUCCEEDED(context->SetPrivateDataInterface(slot_, watch))) {
        watches_.emplace(context, watch);
    } else {
        watch->Disarm();
    }
    watch->Release();
}

void ContextReleaseWatchesDX11::OnReleased(ID3D11DeviceContext* context)
{
    {
        MutexLock lock(mutex_);
        watches_.erase(context);
    }
    callback_(owner_, context);
}

} // namespace Marova
