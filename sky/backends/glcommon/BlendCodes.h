#pragma once
// The library's blend-factor codes: 0 ZERO, 1 ONE, 2 SRC_COLOR,
// 3 ONE_MINUS_SRC_COLOR, 4 SRC_ALPHA, 5 ONE_MINUS_SRC_ALPHA, 6 DST_ALPHA,
// 7 ONE_MINUS_DST_ALPHA, 8 DST_COLOR, 9 ONE_MINUS_DST_COLOR.
#include "GL.h"

namespace WelkaraGL {

// False for a code outside the list.
bool BlendFactorOf(int code, GLenum* factor);

} // namespace WelkaraGL
