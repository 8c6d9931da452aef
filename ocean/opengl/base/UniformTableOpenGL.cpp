/*
 * Turns a list of uniform names into slot values for one program, with separate lookups for
 * samplers and for other values because the two can live in different blocks.
 */
#include "UniformTableOpenGL.h"

#include "OpenGLUtils.h"

namespace Marova {

void LookupUniformTable(GLuint program, const GLCapabilities& capabilities, const char* const* names, int count,
                        const std::function<UniformKind(int slot)>& kindOf, std::int32_t* slots)
{
    const OpenGLUtils::UniformLookup valueLookup = OpenGLUtils::ChooseValueLookup(capabilities);
    const OpenGLUtils::UniformLookup samplerLookup = OpenGLUtils::ChooseUniformLookup(capabilities);
    for (int slot = 0; slot < count; ++slot) {
        // Program 0 is tested first, so kindOf is not called and no name is looked up.
        const UniformKind kind = program ? kindOf(slot) : UniformKind::kSkipped;
        slots[slot] = kind == UniformKind::kSkipped
                          ? -1
                          : OpenGLUtils::LookupUniform(kind == UniformKind::kSampler ? samplerLookup : valueLookup,
                                                       program, names[slot]);
    }
}

} // namespace Marova
