#pragma once
// How a wake manager makes the particle systems and the particle-system
// manager of its wake sprays without knowing the renderer's classes: each
// renderer hands it the factories for its own types.
#include <Marova/MemObject.h>

namespace Marova {

class Environment;
class ParticleSystem;
class ParticleSystemManager;

class ParticleSystemFactory : public MemObject {
public:
    virtual ~ParticleSystemFactory() = default;
    // A new system for the environment, through the library allocator; null
    // when it cannot be made.
    virtual ParticleSystem* Create(Environment* environment) = 0;
};

template <typename System>
class ParticleSystemFactoryForType : public ParticleSystemFactory {
public:
    ParticleSystem* Create(Environment* environment) override { return new System(environment); }
};

class ParticleSystemManagerFactory : public MemObject {
public:
    virtual ~ParticleSystemManagerFactory() = default;
    // A new, empty manager (global heap).
    virtual ParticleSystemManager* Create() = 0;
};

template <typename Manager>
class ParticleSystemManagerFactoryForType : public ParticleSystemManagerFactory {
public:
    ParticleSystemManager* Create() override { return new Manager(); }
};

} // namespace Marova
