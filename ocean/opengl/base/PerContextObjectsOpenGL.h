#pragma once
// Per-context records of OpenGL objects: context -> object name -> value,
// under one lock. Vertex array objects, resident buffer addresses and
// resident texture handles all belong to one context, while the ocean's
// buffers and textures serve every context the host draws into.
#include <Marova/MarovaAllocator.h>

#include "base/MutexLock.h"

#include <map>
#include <utility>

namespace Marova {

template <typename Value>
class PerContextObjects {
public:
    using Objects = std::map<unsigned, Value, std::less<unsigned>, MarovaAllocator<std::pair<const unsigned, Value>>>;
    using Contexts = std::map<void*, Objects, std::less<void*>, MarovaAllocator<std::pair<void* const, Objects>>>;

    PerContextObjects() : mutex_(CreateMutexCell()) {}
    ~PerContextObjects() { DestroyMutexCell(mutex_); }
    PerContextObjects(const PerContextObjects&) = delete;
    PerContextObjects& operator=(const PerContextObjects&) = delete;

    // The record of (context, name), made by make() on first use. A context's
    // table is made on its first lookup and kept until destruction.
    template <typename Make>
    Value Find(void* context, unsigned name, Make make)
    {
        MutexLock lock(mutex_);
        Objects& objects = contexts_[context];
        auto found = objects.find(name);
        if (found != objects.end()) return found->second;
        const Value value = make();
        objects.emplace(name, value);
        return value;
    }

    // Drops the name's record in every context, handing each removed record
    // with its context to visit(context, value).
    template <typename Visit>
    void Release(unsigned name, Visit visit)
    {
        MutexLock lock(mutex_);
        for (auto& [context, objects] : contexts_) {
            auto found = objects.find(name);
            if (found == objects.end()) continue;
            visit(context, found->second);
            objects.erase(found);
        }
    }

    // Visits every record (context, name, value) and forgets them all.
    template <typename Visit>
    void Clear(Visit visit)
    {
        MutexLock lock(mutex_);
        for (auto& [context, objects] : contexts_)
            for (auto& [name, value] : objects) visit(context, value);
        contexts_.clear();
    }

    // Records kept for the context (0 for a context never seen).
    std::size_t CountFor(void* context) const
    {
        MutexLock lock(mutex_);
        auto found = contexts_.find(context);
        return found == contexts_.end() ? 0 : found->second.size();
    }

private:
    MutexCell* mutex_;
    Contexts contexts_;
};

} // namespace Marova
