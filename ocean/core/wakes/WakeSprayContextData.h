#pragma once
// The wake sprays of one (context, camera) pair: "wake-max-sprays" particle
// systems that WakeManager::EmitSprays starts in turn, the particle-system
// manager that draws the live ones, and the index of the next free system.
// The record owns the systems and the manager.
#include <Marova/MemObject.h>

#include <cstdint>

namespace Marova {

class Environment;
class ParticleSystem;
class ParticleSystemFactory;
class ParticleSystemManager;
class ParticleSystemManagerFactory;

class WakeSprayContextData : public MemObject {
public:
    // count systems made by the factory, each initialised with (bufferSource,
    // particles, texture), given the transparency and numbered 0 to count - 1
    // (their draw offsets), and added to a manager from the manager factory.
    // Null when the manager or a system cannot be made.
    static WakeSprayContextData* Create(ParticleSystemFactory& systems, ParticleSystemManagerFactory& managers,
                                        Environment* environment, int count, void* bufferSource, int particles,
                                        std::uint64_t texture, float transparency);
    // Deletes the systems, their array and the manager.
    ~WakeSprayContextData();

    WakeSprayContextData(const WakeSprayContextData&) = delete;
    WakeSprayContextData& operator=(const WakeSprayContextData&) = delete;

    ParticleSystem* const* GetSystems() const { return systems_; }
    int GetCount() const { return count_; }
    ParticleSystemManager* GetManager() const { return manager_; }
    // The running index WakeManager::EmitSprays advances.
    int& NextIndex() { return nextIndex_; }

private:
    WakeSprayContextData() = default;

    ParticleSystem** systems_ = nullptr;   // library allocator
    int count_ = 0;
    ParticleSystemManager* manager_ = nullptr;
    int nextIndex_ = 0;
};

} // namespace Marova
