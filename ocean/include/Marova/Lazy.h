#pragma once
// A process-wide holder whose payload is built on first use (from the global
// heap, not the library allocator) and deleted with the holder. Holders are
// static objects; creation is not locked, so the first use must happen on the
// thread that starts the library.

namespace Marova {

template <typename T>
class MAROVA_LAZY {
public:
    constexpr MAROVA_LAZY() = default;
    MAROVA_LAZY(const MAROVA_LAZY&) = delete;
    MAROVA_LAZY& operator=(const MAROVA_LAZY&) = delete;

    virtual ~MAROVA_LAZY()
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

} // namespace Marova
