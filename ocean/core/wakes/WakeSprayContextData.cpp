/*
 * Builds and tears down a fixed pool of particle systems together with the manager they are added
 * to. The caller gets a complete record or null: failures after the record exists are undone by
 * its destructor, so a half-built record has to be deletable at each step.
 */
#include "WakeSprayContextData.h"

#include <Marova/Allocator.h>

#include "particles/ParticleSystem.h"
#include "particles/ParticleSystemFactory.h"
#include "particles/ParticleSystemManager.h"

#include <cstring>

namespace Marova {

WakeSprayContextData* WakeSprayContextData::Create(ParticleSystemFactory& systems,
                                                   ParticleSystemManagerFactory& managers, Environment* environment,
                                                   int count, void* bufferSource, int particles,
                                                   std::uint64_t texture, float transparency)
{
    WakeSprayContextData* record = new WakeSprayContextData();
    if (!record) return nullptr;
    record->manager_ = managers.Create();
    // A count of 0 gives a record with a manager and no array.
    if (count > 0) {
        const std::size_t bytes = sizeof(ParticleSystem*) * static_cast<std::size_t>(count);
        record->systems_ = static_cast<ParticleSystem**>(GetAllocator()->Allocate(bytes));
        // Zeroed so that slots not yet filled are null when a failed build deletes the record.
        if (record->systems_) std::memset(record->systems_, 0, bytes);
    }
    if (!record->manager_ || (count > 0 && !record->systems_)) {
        delete record;
        return nullptr;
    }
    // Set only once the array exists, because the destructor loops up to count_ and would
    // otherwise index a null array.
    record->count_ = count;
    for (int i = 0; i < count; ++i) {
        ParticleSystem* system = systems.Create(environment);
        if (!system) {
            delete record;
            return nullptr;
        }
        record->systems_[i] = system;
        system->Initialize(bufferSource, particles, texture);
        system->SetAlpha(transparency);
        record->manager_->AddParticleSystem(system);
        system->SetDrawOffset(i);
    }
    return record;
}

WakeSprayContextData::~WakeSprayContextData()
{
    for (int i = 0; i < count_; ++i) delete systems_[i];
    if (systems_) GetAllocator()->Free(systems_);
    delete manager_;
}

} // namespace Marova
