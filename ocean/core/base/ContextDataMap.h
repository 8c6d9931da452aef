#pragma once
// Per-context and per-camera data of the renderers (and the wake manager's
// visible lists): an ordered map from a key to a heap object the map owns,
// guarded by the map's own mutex. The key is a context, a camera, or a
// (context, camera) pair. For keys holding a camera the map registers one
// destruction listener with every camera that has an entry, so a camera's
// objects go with it.
#include <Marova/Camera.h>
#include <Marova/MarovaAllocator.h>
#include <Marova/MemObject.h>

#include "MutexLock.h"

#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace Marova {

// The camera a key names, or null when it names none.
inline Camera* GetKeyCamera(Camera* camera) { return camera; }
template <typename Context>
Camera* GetKeyCamera(const std::pair<Context*, Camera*>& key) { return key.second; }
template <typename Context>
Camera* GetKeyCamera(Context*) { return nullptr; }

template <typename Key, typename Value>
class ContextDataMap : public MemObject {
public:
    ContextDataMap() : mutex_(CreateMutexCell()) {}

    ~ContextDataMap()
    {
        Clear();
        DestroyMutexCell(mutex_);
    }

    ContextDataMap(const ContextDataMap&) = delete;
    ContextDataMap& operator=(const ContextDataMap&) = delete;

    // The key's object, built with make() and inserted when absent; null when
    // make() gives null. created (when given) tells whether it was built now.
    template <typename Make>
    Value* FindOrCreate(const Key& key, Make make, bool* created = nullptr)
    {
        MutexLock lock(mutex_);
        if (created) *created = false;
        auto found = entries_.find(key);
        if (found != entries_.end()) return found->second;
        Value* value = make();
        if (!value) return nullptr;
        entries_.emplace(key, value);
        if (Camera* camera = GetKeyCamera(key)) camera->AddDestructionListener(&OnCameraDestroyed, this);
        if (created) *created = true;
        return value;
    }

    Value* FindOrCreate(const Key& key, bool* created = nullptr)
    {
        return FindOrCreate(key, [] { return new Value(); }, created);
    }

    // The key's object or null; never builds one.
    Value* Find(const Key& key) const
    {
        MutexLock lock(mutex_);
        auto found = entries_.find(key);
        return found == entries_.end() ? nullptr : found->second;
    }

    // Destruction listener: the camera's objects go with it.
    static void OnCameraDestroyed(void* userData, Camera* camera)
    {
        ContextDataMap* map = static_cast<ContextDataMap*>(userData);
        MutexLock lock(map->mutex_);
        for (auto entry = map->entries_.begin(); entry != map->entries_.end();) {
            if (GetKeyCamera(entry->first) == camera) {
                delete entry->second;
                entry = map->entries_.erase(entry);
            } else {
                ++entry;
            }
        }
    }

    // Deletes the objects whose keys the predicate picks (a context that
    // went, a container that did), and stops listening to cameras left with
    // no object.
    template <typename Predicate>
    void RemoveIf(Predicate picks)
    {
        MutexLock lock(mutex_);
        std::vector<Camera*> cameras;
        for (auto entry = entries_.begin(); entry != entries_.end();) {
            if (!picks(entry->first)) {
                ++entry;
                continue;
            }
            if (Camera* camera = GetKeyCamera(entry->first)) cameras.push_back(camera);
            delete entry->second;
            entry = entries_.erase(entry);
        }
        for (Camera* camera : cameras) {
            bool kept = false;
            for (const auto& entry : entries_) kept = kept || GetKeyCamera(entry.first) == camera;
            if (!kept) camera->RemoveDestructionListeners(this);
        }
    }

    // Deletes every object and forgets the cameras' listeners.
    void Clear()
    {
        MutexLock lock(mutex_);
        for (auto& entry : entries_) {
            if (Camera* camera = GetKeyCamera(entry.first)) camera->RemoveDestructionListeners(this);
            delete entry.second;
        }
        entries_.clear();
    }

    // Every key, in key order (a shader reload rebuilds each key's object).
    std::vector<Key> GetKeys() const
    {
        MutexLock lock(mutex_);
        std::vector<Key> keys;
        keys.reserve(entries_.size());
        for (const auto& entry : entries_) keys.push_back(entry.first);
        return keys;
    }

    // Every object, collected under the mutex; the caller uses them after the
    // lock is gone (the map must not lose them meanwhile).
    std::vector<Value*> GetValues() const
    {
        MutexLock lock(mutex_);
        std::vector<Value*> values;
        values.reserve(entries_.size());
        for (const auto& entry : entries_) values.push_back(entry.second);
        return values;
    }

    std::size_t GetSize() const
    {
        MutexLock lock(mutex_);
        return entries_.size();
    }

private:
    using Entries = std::map<Key, Value*, std::less<Key>, MarovaAllocator<std::pair<const Key, Value*>>>;

    Entries entries_;
    MutexCell* mutex_;
};

} // namespace Marova
