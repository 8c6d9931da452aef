#pragma once
// Where the wake disturbances go in the grid's two programs: per effect
// container, the location (or byte offset in "marv_WakeParameters") of every
// wake uniform of the grid program and of the patch program, looked up once.
// With uniform blocks the values go into the container's wake block (both
// programs share it; it stays zero, no wakes, until written). The array tables
// are sized by the wake manager's maximum counts when the record is made.
#include "opengl/base/OpenGLHeaders.h"

#include <Marova/MarovaAllocator.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace Marova {

class EffectContainerGL;
class UniformBufferGL;
class WakeManagerOpenGL;
struct GLCapabilities;

struct WakeScalarTableGL {
    enum Slot {
        DISPLACEMENT_TEXTURE, DO_WAKES, WASH_LENGTH, NUM_PROP_WASHES, NUM_CIRCULAR_WAVES, NUM_KELVIN_WAKES,
        NUM_LEEWARD_DAMPENERS, LEEWARD_DAMPENING_STRENGTH, WAKE_REACH, SLOT_COUNT
    };
    std::int32_t slots[SLOT_COUNT] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};

    void Lookup(GLuint program, const GLCapabilities& capabilities);
};

// Members of one element of each wake array, in the order of its table.
enum CircularWaveMember { CW_AMPLITUDE, CW_RADIUS, CW_K, CW_HALF_WAVELENGTH, CW_POSITION, CW_MEMBER_COUNT };
enum KelvinWakeMember {
    KW_AMPLITUDE, KW_POSITION, KW_SHIP_POSITION, KW_FOAM_AMOUNT, KW_HULL_WAKE_WIDTH,
    KW_HULL_WAKE_LENGTH_RECIPROCAL, KW_MEMBER_COUNT
};
enum PropWashMember {
    PW_PROP_POSITION, PW_WASH_WIDTH, PW_DELTA_POS, PW_DIST_FROM_SOURCE, PW_WASH_LENGTH, PW_ALPHA_START,
    PW_ALPHA_END, PW_MEMBER_COUNT
};
enum LeewardDampenerMember { LD_BOW_POS, LD_STERN_POS, LD_VELOCITY_DAMPENING, LD_MEMBER_COUNT };

class WakeUniformArraysGL {
public:
    template <int Members>
    using Table = std::vector<std::array<std::int32_t, Members>, MarovaAllocator<std::array<std::int32_t, Members>>>;

    // Element i of each array for i below its count; program 0 looks nothing up.
    WakeUniformArraysGL(GLuint program, const GLCapabilities& capabilities, int circularWaves, int kelvinWakes,
                        int propWashes, int leewardDampeners);

    Table<CW_MEMBER_COUNT> circularWaves;
    Table<KW_MEMBER_COUNT> kelvinWakes;
    Table<PW_MEMBER_COUNT> propWashes;
    Table<LD_MEMBER_COUNT> leewardDampeners;
};

struct WakeUniformsGL {
    WakeUniformsGL(EffectContainerGL* container, WakeManagerOpenGL* manager, const GLCapabilities& capabilities);

    EffectContainerGL* container;
    WakeScalarTableGL grid;
    WakeScalarTableGL patch;
    WakeManagerOpenGL* manager;
    std::unique_ptr<WakeUniformArraysGL> gridArrays;
    std::unique_ptr<WakeUniformArraysGL> patchArrays;
    // The container's "marv_WakeParameters"; null without uniform blocks.
    UniformBufferGL* block;
};

// The GLSL names of the array members, "%d" for the element.
const char* const* GetCircularWaveMemberNames();
const char* const* GetKelvinWakeMemberNames();
const char* const* GetPropWashMemberNames();
const char* const* GetLeewardDampenerMemberNames();
const char* GetWakeScalarName(int slot);

} // namespace Marova
