// The back-end's cube render textures, shown at twice the size their faces
// are drawn at (CubeMagnifierGL): each shown texel takes the drawn cube's
// cubic B-spline at its direction. The spline's four weights along each axis
// pair into two bilinear taps whose positions carry the weights, so a texel
// costs four taps. Taps past the face's edge read its neighbour through
// seamless cube filtering.

#ifdef WK_VERTEX
WK_ATTRIBUTE vec4 wk_position;  // corners of one triangle over the face, in clip space

void main()
{
    gl_Position = vec4(wk_position.xy, 0.0, 1.0);
}
#endif

#ifdef WK_FRAGMENT
uniform samplerCube wk_drawn0;
uniform vec4 wk_size;    // drawn texels a side, shown texels a side
uniform vec4 wk_normal;  // the face's direction and the directions of its
uniform vec4 wk_right;   // texel columns and rows, as OpenGL lays cube faces
uniform vec4 wk_up;

// The drawn cube at a point of the face's plane, in drawn texels from the
// face's first corner (texel k's centre at k + 0.5); points past the face
// lie on its neighbours.
vec4 Drawn(vec2 texel)
{
    vec2 onFace = texel * (2.0 / wk_size.x) - 1.0;
    return WK_TEXTURECUBE(wk_drawn0, wk_normal.xyz + wk_right.xyz * onFace.x + wk_up.xyz * onFace.y);
}

void main()
{
    // The shown texel's centre among the drawn texels' centres: between
    // centres i and i + 1, a fraction f of the way.
    vec2 x = gl_FragCoord.xy * (wk_size.x / wk_size.y) - 0.5;
    vec2 i = floor(x);
    vec2 f = x - i;
    vec2 f2 = f * f;
    vec2 f3 = f2 * f;
    // Weights of centres i - 1, i, i + 1 and i + 2.
    vec2 w0 = (1.0 - 3.0 * f + 3.0 * f2 - f3) / 6.0;
    vec2 w1 = (4.0 - 6.0 * f2 + 3.0 * f3) / 6.0;
    vec2 w3 = f3 / 6.0;
    vec2 near = w0 + w1;
    vec2 far = 1.0 - near;
    vec2 a = i - 0.5 + w1 / near;
    vec2 b = i + 1.5 + w3 / far;
    WK_FRAG_COLOR = near.y * (near.x * Drawn(vec2(a.x, a.y)) + far.x * Drawn(vec2(b.x, a.y)))
                  + far.y * (near.x * Drawn(vec2(a.x, b.y)) + far.x * Drawn(vec2(b.x, b.y)));
}
#endif
