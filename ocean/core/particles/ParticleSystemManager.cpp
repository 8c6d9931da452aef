/*
 * Keeps a list of systems and, on each draw, filters it down to the live ones and draws those in
 * list order. The live list is rebuilt per call, so it holds raw pointers only as good as the last
 * CollectLiveSystems.
 */
#include "ParticleSystemManager.h"

#include "ParticleSystem.h"

namespace Marova {

ParticleSystemManager::ParticleSystemManager() { liveSystems_.reserve(1024); }

ParticleSystemManager::~ParticleSystemManager() = default;

void ParticleSystemManager::AddParticleSystem(ParticleSystem* system) { systems_.push_back(system); }

void ParticleSystemManager::CollectLiveSystems(double time)
{
    liveSystems_.clear();
    for (ParticleSystem* system : systems_)
        if (system->IsLive(time)) liveSystems_.push_back(system);
}

void ParticleSystemManager::Draw(double time, const SeaFrame& frame, void* context, Camera* camera)
{
    if (systems_.empty()) return;
    CollectLiveSystems(time);
    if (liveSystems_.empty()) return;
    ParticleSystem* first = liveSystems_.front();
    first->SetupState(time, frame, context, camera);
    for (ParticleSystem* system : liveSystems_) system->Draw(context, camera);
    // The system that set the state up also restores it, keeping the bracket paired.
    first->RestoreState(context);
}

} // namespace Marova
