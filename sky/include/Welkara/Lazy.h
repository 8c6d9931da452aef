#pragma once
// WK_LAZY<T>: a process-wide holder whose payload is built on first use (from
// the global heap, not the library allocator) and deleted with the holder.
// Holders are static objects; creation is not locked, so the first use must
// happen on the thread that drives the library.

template <typename T>
class WK_LAZY {
public:
    constexpr WK_LAZY() = default;
    WK_LAZY(const WK_LAZY&) = delete;
    WK_LAZY& operator=(const WK_LAZY&) = delete;

    virtual ~WK_LAZY()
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
