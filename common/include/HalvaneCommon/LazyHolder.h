#pragma once
// A process-wide holder whose payload is built on first use (from the global
// heap, not a library allocator) and deleted with the holder. Holders are
// static objects; creation is not locked, so the first use must happen on the
// thread that starts the library.

namespace HalvaneCommon {

template <typename T>
class LazyHolder {
public:
    constexpr LazyHolder() = default;
    LazyHolder(const LazyHolder&) = delete;
    LazyHolder& operator=(const LazyHolder&) = delete;

    virtual ~LazyHolder()
    {
        delete payload_;
        payload_ = nullptr;
    }

    T& Get()
    {
        if (!payload_) payload_ = new T();
        return *payload_;
    }

    T* operator->() { return &Get(); }

    bool IsCreated() const { return payload_ != nullptr; }

private:
    T* payload_ = nullptr;
};

} // namespace HalvaneCommon
