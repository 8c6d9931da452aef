#pragma once
// Where the library's vertex reaches a shader: generic attributes bound by
// name before linking. Attribute 0 is left alone (in a compatibility context
// it is gl_Vertex, fed with xyz only, since the vertex's w is data), and so
// are those that some drivers alias to other fixed-function arrays (2 to 5).
namespace WelkaraGL {

constexpr unsigned kPositionAttribute = 1;  // "wk_position": x, y, z, w as stored
constexpr unsigned kColorAttribute = 6;     // "wk_color": r, g, b, a
constexpr unsigned kTexCoordAttribute = 7;  // "wk_texCoord": u, v, angle, fade rate

} // namespace WelkaraGL
