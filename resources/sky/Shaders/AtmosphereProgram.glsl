// The atmosphere's shell seen from space: rings of vertices from the planet's
// limb out to the top of the atmosphere, lit by density and added to the
// scene (blending one, one). The including file defines EARTH_SHADOW to
// darken the night side.
//
// Each vertex carries its ring angle in u, its altitude above the horizon
// circle in v and density times brightness in the angle float; the ring lies
// in the plane of the horizon circle, which wk_billboard maps onto.
// wk_fadeDistVec holds the night-side fade width over the Earth's radius,
// the fade of the whole shell with altitude and the horizon circle's radius.

#ifdef WK_VERTEX
WK_ATTRIBUTE vec4 wk_position;
WK_ATTRIBUTE vec4 wk_color;
WK_ATTRIBUTE vec4 wk_texCoord;   // angle, altitude, density * brightness, unused

uniform mat4 wk_modelViewProj;
uniform mat4 wk_billboard;
uniform vec4 wk_fadeDistVec;
uniform vec4 wk_sunPosition;
uniform vec4 wk_outputScale;

WK_VARYING_OUT vec3 shellColor;

void main()
{
    vec2 ring = vec2(cos(wk_texCoord.x), sin(wk_texCoord.x));
    float factor = wk_fadeDistVec.y;
#ifdef EARTH_SHADOW
    // Past the terminator the glow fades out over the fade distance.
    vec3 outward = normalize(mat3(wk_billboard) * vec3(ring, 0.0));
    float facing = dot(outward, wk_sunPosition.xyz);
    if (facing <= 0.0) factor *= 1.0 + facing / wk_fadeDistVec.x;
#endif
    // Scattered light is bluer: red and green at half the blue.
    float light = factor * wk_texCoord.z;
    shellColor = clamp(vec3(0.5 * light, 0.5 * light, light), 0.0, 1.0) * wk_outputScale.x;
    gl_Position = wk_modelViewProj * vec4(ring * (wk_texCoord.y + wk_fadeDistVec.z), 0.0, 1.0);
}
#endif

#ifdef WK_FRAGMENT
WK_VARYING_IN vec3 shellColor;

void main()
{
    WK_FRAG_COLOR = vec4(shellColor, 1.0);
}
#endif
