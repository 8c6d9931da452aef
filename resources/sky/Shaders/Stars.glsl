// Star and planet points.
//
// Each vertex is a star at its equatorial position on the sky sphere, with
// its colour and, in u and v, its magnitude m and brightness
// B(m) = 0.05 exp(-0.921 m). A star of magnitude 3 shows at full brightness,
// a fainter one at B(m) / B(3), as the points drawn without this program
// (the faintest catalogued stars, magnitude 5, at 0.16). The equatorial
// rotation turns it into the drawing frame; stars fade toward the horizon
// through the haze and with light pollution (wk_fogDistance.y is 0 at the
// pollution limit, 1 in a dark sky).
#ifdef WK_VERTEX
WK_ATTRIBUTE vec4 wk_position;
WK_ATTRIBUTE vec4 wk_color;
WK_ATTRIBUTE vec4 wk_texCoord;   // magnitude, brightness

uniform mat4 wk_modelViewProj;
uniform mat4 wk_equatorialToHorizon;
uniform vec4 wk_up;
uniform vec4 wk_fog;             // haze colour, density
uniform vec4 wk_fogDistance;     // haze distance, dark-sky factor, 0, 1

const float kBrightnessOfMagnitude3 = 0.0031551;  // B(3)

WK_VARYING_OUT vec4 starColor;

void main()
{
    vec3 position = (wk_equatorialToHorizon * vec4(wk_position.xyz, 0.0)).xyz;
    gl_Position = wk_modelViewProj * vec4(position, 1.0);

    // Light crossing more haze near the horizon: the path grows as the
    // elevation falls, up to the haze distance along the horizon.
    float elevation = max(dot(normalize(position), normalize(wk_up.xyz)), 0.0);
    float path = wk_fogDistance.x / max(elevation * 10.0, 1.0);
    float transmission = exp(-wk_fog.w * path);
    if (dot(position, wk_up.xyz) < 0.0) transmission = 0.0;

    float brightness = clamp(wk_texCoord.y / kBrightnessOfMagnitude3, 0.0, 1.0);
    starColor = vec4(wk_color.rgb * brightness * transmission * wk_fogDistance.y, 1.0);
}
#endif

#ifdef WK_FRAGMENT
uniform vec4 wk_outputScale;

WK_VARYING_IN vec4 starColor;

void main()
{
    WK_FRAG_COLOR = vec4(starColor.rgb * wk_outputScale.x, 1.0);
}
#endif
