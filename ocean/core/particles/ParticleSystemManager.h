#pragma once
// Draws the live systems of a list of particle systems in one state bracket:
// the first live system sets up the state, each draws, the first restores.
// The systems are not owned. A plain heap class (made by the renderers'
// manager factories), not a library-allocator object.
#include <Marova/MarovaAllocator.h>

#include <vector>

namespace Marova {

class Camera;
struct SeaFrame;
class ParticleSystem;

class ParticleSystemManager {
public:
    using SystemList = std::vector<ParticleSystem*, MarovaAllocator<ParticleSystem*>>;

    ParticleSystemManager();
    virtual ~ParticleSystemManager();

    ParticleSystemManager(const ParticleSystemManager&) = delete;
    ParticleSystemManager& operator=(const ParticleSystemManager&) = delete;

    // "context" is the renderer's per-view record, handed to the systems.
    virtual void Draw(double time, const SeaFrame& frame, void* context, Camera* camera);

    void AddParticleSystem(ParticleSystem* system);
    // Refills the live list, in list order, with the systems live at time.
    void CollectLiveSystems(double time);

    const SystemList& GetSystems() const { return systems_; }
    const std::vector<ParticleSystem*>& GetLiveSystems() const { return liveSystems_; }

protected:
    SystemList systems_;
    std::vector<ParticleSystem*> liveSystems_;   // keeps its reservation
};

} // namespace Marova
