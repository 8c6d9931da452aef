/*
 * Translates a blend code by indexing a table, so the table's order is the numbering: code 4 gives
 * GL_SRC_ALPHA. A refused code leaves *factor untouched.
 */
#include "BlendCodes.h"

namespace WelkaraGL {

bool BlendFactorOf(int code, GLenum* factor)
{
    static const GLenum factors[] = {GL_ZERO,      GL_ONE,           GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR,
                                     GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA,
                                     GL_DST_COLOR, GL_ONE_MINUS_DST_COLOR};
    if (code < 0 || code >= static_cast<int>(sizeof(factors) / sizeof(factors[0]))) return false;
    *factor = factors[code];
    return true;
}

} // namespace WelkaraGL
