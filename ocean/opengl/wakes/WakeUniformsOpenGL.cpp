/*
 * Finds where each wake uniform sits in the grid program and in the patch program, and keeps the
 * answers in tables indexed by slot, or by element and member. Constructing a WakeUniformsGL
 * drives the whole lookup: the scalar slots of both programs first, then one set of arrays per
 * program, sized from the manager's maximum counts. An entry is a uniform location or a byte
 * offset in a block, and stays -1 where there is no program. Names and enumerators are paired by
 * position alone.
 */
#include "WakeUniformsOpenGL.h"

#include "opengl/grid/EffectContainerOpenGL.h"
#include "opengl/base/GLCapabilities.h"
#include "opengl/base/GLEntryPoints.h"
#include "opengl/base/OpenGLUtils.h"
#include "opengl/base/UniformBufferOpenGL.h"
#include "WakeManagerOpenGL.h"

#include <Marova/Configuration.h>

namespace Marova {

namespace {

// Indexed by WakeScalarTableGL::Slot, so a new name must stand at the position of its enumerator.
// A swapped pair still compiles, but sends one value to the other's uniform.
const char* const kScalarNames[WakeScalarTableGL::SLOT_COUNT] = {
    "marv_displacementTexture", "marv_doWakes",          "marv_washLength",           "marv_numPropWashes",
    "marv_numCircularWaves",    "marv_numKelvinWakes",   "marv_numLeewardDampeners", "marv_leewardDampeningStrength",
    "marv_wakeReach",
};

const char* const kCircularWaveNames[CW_MEMBER_COUNT] = {
    "marv_circularWaves[%d].amplitude", "marv_circularWaves[%d].radius", "marv_circularWaves[%d].k",
    "marv_circularWaves[%d].halfWavelength", "marv_circularWaves[%d].position",
};
const char* const kKelvinWakeNames[KW_MEMBER_COUNT] = {
    "marv_wakes[%d].amplitude",     "marv_wakes[%d].position",      "marv_wakes[%d].shipPosition",
    "marv_wakes[%d].foamAmount",    "marv_wakes[%d].hullWakeWidth", "marv_wakes[%d].hullWakeLengthReciprocal",
};
const char* const kPropWashNames[PW_MEMBER_COUNT] = {
    "marv_washes[%d].propPosition",   "marv_washes[%d].washWidth",  "marv_washes[%d].deltaPos",
    "marv_washes[%d].distFromSource", "marv_washes[%d].washLength", "marv_washes[%d].alphaStart",
    "marv_washes[%d].alphaEnd",
};
const char* const kLeewardDampenerNames[LD_MEMBER_COUNT] = {
    "marv_leewardDampeners[%d].bowPos", "marv_leewardDampeners[%d].sternPos",
    "marv_leewardDampeners[%d].velocityDampening",
};

// Fills one row per element and one column per member. The row type sets how many names are read,
// so names must hold at least that many. Two Kelvin wakes with 6 members each take 12 lookups, the
// last for marv_wakes[1].hullWakeLengthReciprocal. A negative count gives an empty table, and
// program 0 a table of the full size holding -1.
template <typename Table>
void LookupTable(Table& table, int count, const char* const* names, GLuint program, bool offsets)
{
    constexpr int Members = static_cast<int>(std::tuple_size<typename Table::value_type>::value);
    if (count < 0) count = 0;
    table.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        for (int member = 0; member < Members; ++member) {
            table[static_cast<std::size_t>(i)][member] =
                program == 0 ? -1
                : offsets    ? OpenGLUtils::GetUniformOffsetFormatted(program, names[member], i)
                             : OpenGLUtils::GetUniformLocationFormatted(program, names[member], i);
        }
    }
}

} // namespace

const char* const* GetCircularWaveMemberNames() { return kCircularWaveNames; }
const char* const* GetKelvinWakeMemberNames() { return kKelvinWakeNames; }
const char* const* GetPropWashMemberNames() { return kPropWashNames; }
const char* const* GetLeewardDampenerMemberNames() { return kLeewardDampenerNames; }
const char* GetWakeScalarName(int slot)
{
    // Slots 0 to 8 have names; a slot outside that range gives an empty string, not null.
    return slot >= 0 && slot < WakeScalarTableGL::SLOT_COUNT ? kScalarNames[slot] : "";
}

void WakeScalarTableGL::Lookup(GLuint program, const GLCapabilities& capabilities)
{
    if (!program) return;
    for (int slot = 0; slot < SLOT_COUNT; ++slot) {
        // The displacement texture is a sampler, not a plain value, so its lookup is chosen by a
        // rule of its own.
        const OpenGLUtils::UniformLookup lookup = slot == DISPLACEMENT_TEXTURE
                                                      ? OpenGLUtils::ChooseUniformLookup(capabilities)
                                                      : OpenGLUtils::ChooseValueLookup(capabilities);
        slots[slot] = OpenGLUtils::LookupUniform(lookup, program, kScalarNames[slot]);
    }
}

WakeUniformArraysGL::WakeUniformArraysGL(GLuint program, const GLCapabilities& capabilities, int circularWaveCount,
                                         int kelvinWakeCount, int propWashCount, int leewardDampenerCount)
{
    const bool offsets = capabilities.hasUBOs != 0;
    LookupTable(circularWaves, circularWaveCount, kCircularWaveNames, program, offsets);
    LookupTable(kelvinWakes, kelvinWakeCount, kKelvinWakeNames, program, offsets);
    LookupTable(propWashes, propWashCount, kPropWashNames, program, offsets);
    LookupTable(leewardDampeners, leewardDampenerCount, kLeewardDampenerNames, program, offsets);
}

// The container is dereferenced in the initializer list already, so it must not be null.
// Container, manager and block are borrowed.
WakeUniformsGL::WakeUniformsGL(EffectContainerGL* effectContainer, WakeManagerOpenGL* owner,
                               const GLCapabilities& capabilities)
    : container(effectContainer), manager(owner), block(effectContainer->GetWakeBlock())
{
    const GLuint program = container->GetProgram();
    const GLuint patchProgram = container->GetPatchProgram();
    grid.Lookup(program, capabilities);
    patch.Lookup(patchProgram, capabilities);
    // Both programs get the same counts, so an element index valid in one set of arrays is valid
    // in the other.
    const int c = manager->GetMaximumCircularWaves();
    const int k = manager->GetMaximumKelvinWakes();
    const int w = manager->GetMaximumPropWashes();
    const int l = manager->GetMaximumLeewardDampeners();
    gridArrays = std::make_unique<WakeUniformArraysGL>(program, capabilities, c, k, w, l);
    patchArrays = std::make_unique<WakeUniformArraysGL>(patchProgram, capabilities, c, k, w, l);

    bool labels = false;
    Configuration::GetBool("enable-renderer-object-names", &labels);
    if (labels && block && block->GetBuffer() && GLFunctions().glObjectLabel)
        GLFunctions().glObjectLabel(GL_BUFFER, block->GetBuffer(), -1, "WakeManagerOpenGL::UBO");
}

} // namespace Marova
