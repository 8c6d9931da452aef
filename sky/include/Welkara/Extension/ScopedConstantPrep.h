#pragma once
// Extension API (decks, sky models, effects, renderer back-ends); hosts include <Welkara/Welkara.h>.
// Brackets a run of constant updates on one program: PreConstantsSet at
// construction, PostConstantsSet at destruction only when asked for. The
// library's draws never ask, so only PreConstantsSet reaches the back-end.

namespace Welkara {

class Renderer;

class ScopedConstantPrep {
public:
    ScopedConstantPrep(Renderer* renderer, void* program, bool postConstantsSet);
    ScopedConstantPrep(const ScopedConstantPrep&) = delete;
    ScopedConstantPrep& operator=(const ScopedConstantPrep&) = delete;
    virtual ~ScopedConstantPrep();

private:
    Renderer* renderer_;
    void* program_;
    bool postConstantsSet_;
};

} // namespace Welkara
