// The sky-box program of the Preetham and Hosek-Wilkie skies. The including
// file chooses the variant: SKY_TONE_MAPPED (else the output is linear),
// SKY_MOON (moonlight added to the sky, else only the brighter light counts)
// and SKY_HOSEK_WILKIE (Hosek-Wilkie daylight, else Preetham). A rasterizer
// on the host pays for every term of the program, so it loads two lighter
// forms as well: SKY_ABOVE_BAND for the parts of the box wholly above the
// horizon's band, which need not hold the colour at the band's top, and with
// it SKY_DAYLIGHT where the sun's light alone counts (no twilight blend, the
// moon's light far below a display level), which takes neither the Perez
// values nor the moon.

// Directions are in the local frame (x east, y up, z south). The sky-box
// vertices carry in u the sine of their elevation before the box was shifted
// vertically, so the position before the shift is rebuilt from u and the
// horizontal position; on the flat faces it interpolates exactly, and each
// pixel looks along it.

#ifdef WK_VERTEX
WK_ATTRIBUTE vec4 wk_position;
WK_ATTRIBUTE vec4 wk_color;
WK_ATTRIBUTE vec4 wk_texCoord;

uniform mat4 wk_modelViewProj;

WK_VARYING_OUT vec3 skyPosition;
WK_VARYING_OUT vec3 boxPosition;

void main()
{
    boxPosition = wk_position.xyz;
    float up = clamp(wk_texCoord.x, -1.0, 1.0);
    float horizontal = length(wk_position.xz);
    float across = sqrt(max(1.0 - up * up, 0.0));
    // Under the horizon the vertices carry no elevation: they keep their
    // height, the shift being small beside the box's depth there.
    float height = up > 1e-9 && across > 1e-6 ? horizontal * up / across : wk_position.y;
    skyPosition = vec3(wk_position.x, height, wk_position.z);
    gl_Position = wk_modelViewProj * vec4(wk_position.xyz, 1.0);
}
#endif

#ifdef WK_FRAGMENT
uniform vec4 wk_sunPos;
uniform vec4 wk_sunPerez;         // Perez x, y, Y at the zenith for the sun's zenith angle
uniform vec4 wk_zenithPerez;      // zenith x, y, Y of the sun's sky light
uniform vec4 wk_xPerezABC;
uniform vec4 wk_xPerezDE;
uniform vec4 wk_yPerezABC;
uniform vec4 wk_yPerezDE;
uniform vec4 wk_YPerezABC;
uniform vec4 wk_YPerezDE;
uniform vec4 wk_overcast;         // on, amount, ambient transmission, haze distance
uniform vec4 wk_fog;              // haze colour, density
uniform vec4 wk_outputScale;
uniform mat4 wk_XYZtoRGB;         // rows: contributions of X, Y, Z
#ifdef SKY_MOON
uniform vec4 wk_moonPos;
uniform vec4 wk_moonPerez;
uniform vec4 wk_zenithMoonPerez;
#endif
#ifdef SKY_HOSEK_WILKIE
uniform vec4 wk_XHosekABC;
uniform vec4 wk_XHosekDEF;
uniform vec4 wk_XHosekGHI;        // G, I (zenith term), H (Mie anisotropy)
uniform vec4 wk_YHosekABC;
uniform vec4 wk_YHosekDEF;
uniform vec4 wk_YHosekGHI;
uniform vec4 wk_ZHosekABC;
uniform vec4 wk_ZHosekDEF;
uniform vec4 wk_ZHosekGHI;        // w: altitude factor
uniform vec4 wk_HosekRadiances;   // X, Y, Z radiance, twilight blend
#endif
#ifdef SKY_TONE_MAPPED
uniform vec4 wk_luminanceScales;  // scotopic scale, photopic scale
uniform vec4 wk_kAndLdmax;        // mesopic blend, display maximum, inverse gamma
#endif

WK_VARYING_IN vec3 skyPosition;
WK_VARYING_IN vec3 boxPosition;

float Perez(vec4 abc, vec4 de, float cosTheta, float gamma, float cosGamma)
{
    return (1.0 + abc.x * exp(abc.y / cosTheta)) * (1.0 + abc.z * exp(de.x * gamma) + de.y * cosGamma * cosGamma);
}

float Ratio(float value, float normaliser, float zenith)
{
    return normaliser != 0.0 ? value / normaliser * zenith : 0.0;
}

// Chromaticity and luminance of one body's sky light after Preetham.
vec3 PerezXyY(vec3 view, vec3 light, vec4 normalisers, vec4 zenith)
{
    float lightLength = length(light);
    vec3 towards = lightLength > 0.0 ? light / lightLength : light;
    float cosGamma = clamp(dot(view, towards), -1.0, 1.0);
    float gamma = acos(cosGamma);
    return vec3(Ratio(Perez(wk_xPerezABC, wk_xPerezDE, view.y, gamma, cosGamma), normalisers.x, zenith.x),
                Ratio(Perez(wk_yPerezABC, wk_yPerezDE, view.y, gamma, cosGamma), normalisers.y, zenith.y),
                Ratio(Perez(wk_YPerezABC, wk_YPerezDE, view.y, gamma, cosGamma), normalisers.z, zenith.z));
}

// An overcast sky brightens toward the zenith as (1 + 2 cos theta) / 3 and turns grey.
vec3 Overcast(vec3 xyY, float zenithLuminance, float cosTheta)
{
    if (wk_overcast.x < 0.5) return xyY;
    float a = wk_overcast.y;
    return vec3((1.0 - a) * xyY.x + 0.31 * a, (1.0 - a) * xyY.y + 0.316 * a,
                (1.0 + 2.0 * cosTheta) / 3.0 * zenithLuminance * a + (1.0 - a) * xyY.z);
}

vec3 ToXYZ(vec3 xyY)
{
    float Y = 1000.0 * max(xyY.z, 0.0);
    if (xyY.y == 0.0) return vec3(0.0, Y, 0.0);
    return vec3(Y / xyY.y * xyY.x, Y, Y / xyY.y * (1.0 - xyY.x - xyY.y));
}

#ifdef SKY_HOSEK_WILKIE
float HosekWilkie(vec4 abc, vec4 def, vec4 gih, float cosTheta, float gamma, float cosGamma)
{
    float h = gih.z;
#ifdef SKY_ABOVE_BAND
    // The same power as q sqrt(q), which llvmpipe takes at a third of pow's cost.
    float q = max(1.0 + h * h - 2.0 * h * cosGamma, 1e-6);
    float chi = (1.0 + cosGamma * cosGamma) / (q * sqrt(q));
#else
    float chi = (1.0 + cosGamma * cosGamma) / pow(max(1.0 + h * h - 2.0 * h * cosGamma, 1e-6), 1.5);
#endif
    return (1.0 + abc.x * exp(abc.y / (cosTheta + 0.01))) *
           (abc.z + def.x * exp(def.y * gamma) + def.z * cosGamma * cosGamma + gih.x * chi + gih.y * sqrt(cosTheta));
}

// Daylight from the Hosek-Wilkie radiance, blended into the Perez values through twilight.
vec3 SunXyY(vec3 view)
{
    float lightLength = length(wk_sunPos.xyz);
    vec3 towards = lightLength > 0.0 ? wk_sunPos.xyz / lightLength : wk_sunPos.xyz;
    float cosGamma = clamp(dot(view, towards), -1.0, 1.0);
    float gamma = acos(cosGamma);
    float cosTheta = max(view.y, 1e-10);
    vec3 XYZ = vec3(HosekWilkie(wk_XHosekABC, wk_XHosekDEF, wk_XHosekGHI, cosTheta, gamma, cosGamma),
                    HosekWilkie(wk_YHosekABC, wk_YHosekDEF, wk_YHosekGHI, cosTheta, gamma, cosGamma),
                    HosekWilkie(wk_ZHosekABC, wk_ZHosekDEF, wk_ZHosekGHI, cosTheta, gamma, cosGamma)) *
                wk_HosekRadiances.xyz;
    float sum = XYZ.x + XYZ.y + XYZ.z;
    vec3 hosek = sum != 0.0 ? vec3(XYZ.x / sum, XYZ.y / sum, XYZ.y * wk_ZHosekGHI.w) : vec3(0.0);
    // The Perez values count only through twilight.
#ifndef SKY_DAYLIGHT
    if (wk_HosekRadiances.w != 0.0)
        hosek = mix(hosek, PerezXyY(view, wk_sunPos.xyz, wk_sunPerez, wk_zenithPerez), wk_HosekRadiances.w);
#endif
    return hosek;
}
#else
vec3 SunXyY(vec3 view)
{
    return PerezXyY(view, wk_sunPos.xyz, wk_sunPerez, wk_zenithPerez);
}
#endif

// The sky's light from one direction, as XYZ.
vec3 SkyXYZ(vec3 view)
{
    vec3 XYZ = ToXYZ(Overcast(SunXyY(view), wk_zenithPerez.z, view.y));
#if defined(SKY_MOON) && !defined(SKY_DAYLIGHT)
    XYZ += ToXYZ(Overcast(PerezXyY(view, wk_moonPos.xyz, wk_moonPerez, wk_zenithMoonPerez), wk_zenithMoonPerez.z, view.y));
#endif
    return XYZ;
}

// The sine of the lowest elevation the sky is read at.
const float kHorizonBand = 0.01;

void main()
{
    vec3 view = normalize(skyPosition);
    // Below the box's horizon there is no sky (the per-vertex colours are
    // black there too): it darkens to black within a few degrees, so the
    // sliver under a raised viewer's horizon keeps the horizon's colour while
    // looking down shows none. The elevation comes from the box position:
    // below the horizon the vertices carry no elevation of their own.
    float aboveGround = smoothstep(-0.06, 0.0, normalize(boxPosition).y);
    // Below a hundredth above the horizon, and under it, the sky keeps its
    // colour there, the lowest its colour queries read it at: the fog colour
    // the host fades its distant sea and land to and the clouds' fog take it,
    // so they meet the sky without a seam. Within that hundredth the model
    // whitens toward its limit at the horizon faster than the box's rows can
    // follow.
#ifndef SKY_ABOVE_BAND
    if (view.y < kHorizonBand) {
        vec3 across = normalize(vec3(view.x, 0.0, view.z));
        view = normalize(vec3(across.x, kHorizonBand, across.z));
    }
#endif
    vec3 XYZ = SkyXYZ(view);

#ifdef SKY_TONE_MAPPED
    // The eye's response as the sky's colour queries map it (the clouds and
    // the fog take their colours from those): cones by day, rods by night,
    // which see the colourless blue-grey of the default scotopic tint
    // (0.3, 0.3, 0.4), weighted by the mesopic blend k.
    float scotopic = max(0.0, 1.039 * XYZ.y - 0.702 * XYZ.x + 0.433 * XYZ.z);
    float k = wk_kAndLdmax.x;
    XYZ = (XYZ * ((1.0 - k) * wk_luminanceScales.y) +
           vec3(0.3, 0.3, 0.4) * (scotopic * k * wk_luminanceScales.x)) / wk_kAndLdmax.y;
    vec3 rgb = (vec4(XYZ, 1.0) * wk_XYZtoRGB).rgb;
    float lowest = min(rgb.r, min(rgb.g, rgb.b));
    if (lowest < 0.0) rgb -= lowest;
    float highest = max(rgb.r, max(rgb.g, rgb.b));
    if (highest > 1.0) rgb /= highest;
    rgb = pow(rgb, vec3(wk_kAndLdmax.z));
#else
    vec3 rgb = max((vec4(XYZ, 1.0) * wk_XYZtoRGB).rgb, vec3(0.0));
#endif

    if (wk_overcast.w > 0.0 && wk_fog.w > 0.0) {
        float f = exp(-wk_overcast.w / view.y * wk_fog.w);
        rgb = rgb * f + wk_fog.rgb * (1.0 - f);
    }
    WK_FRAG_COLOR = vec4(rgb * aboveGround * wk_outputScale.x, 1.0);
}
#endif
