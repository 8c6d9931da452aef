// Sea surface shading for the projected grid and for host patches: per-pixel
// normals from the slope-foam map and the noise texture, Fresnel mix of the
// environment's reflection and the refracted water colour, the sun's
// specular, foam, water transparency, and fog above or below the water.

#ifdef OPENGL32
#define MARV_IN in
#ifdef MARV_WRITE_SURFACE
// The surface buffer's targets (SurfaceBufferOpenGL.h), in their order.
layout(location = 0) out vec4 marv_surfaceOut0;
layout(location = 1) out vec4 marv_surfaceOut1;
layout(location = 2) out vec4 marv_surfaceOut2;
layout(location = 3) out vec4 marv_surfaceOut3;
layout(location = 4) out vec4 marv_surfaceOut4;
#define MARV_SURFACE_OUT(i) marv_surfaceOut##i
#else
out vec4 marv_fragColor;
#endif
#define MARV_FRAG_COLOR marv_fragColor
#define MARV_SURFACE_READ(sampler, texel) texelFetch(sampler, texel, 0)
#define MARV_TEX2D_GRAD textureGrad
#else
#define MARV_IN varying
#define MARV_FRAG_COLOR gl_FragColor
#define MARV_SURFACE_OUT(i) gl_FragData[i]
// Filtered to the nearest texel, the texel's centre reads it exactly.
#define MARV_SURFACE_READ(sampler, texel) texture2D(sampler, (vec2(texel) + 0.5) * marv_surfaceRect.zw)
#define MARV_TEX2D_GRAD texture2DGradARB
#endif

#ifdef MARV_SHADE_SURFACE
// One triangle over the view shades the sea from the surface buffer the
// grid's pixels wrote: the values the grid hands on, read back per pixel.
// The sky's light on a flat sea is the same everywhere: the triangle's
// corners hand it on.
uniform sampler2D marv_surfacePosition; // camera-relative position, clip w (0: no sea)
uniform sampler2D marv_surfaceTexCoord; // wave texture coordinates, wake slope
uniform sampler2D marv_surfaceWaves;
uniform sampler2D marv_surfaceTexCoordRates; // the texture coordinates' rates across x and y
uniform sampler2D marv_surfaceWash;
uniform sampler2D marv_surfaceDepth;
uniform vec4 marv_surfaceRect;          // the view's origin in pixels, one over its size
MARV_IN vec3 marv_vSkyLight;
vec3 marv_vPosition;
vec2 marv_vTexCoord;
vec4 marv_vWaves;
vec4 marv_vWash;
vec2 marv_vWakeSlope;
vec4 marv_vClip;
vec2 marv_texCoordDx;
vec2 marv_texCoordDy;
// Texture lookups at coordinates that scale the grid's: at the rates the
// grid's triangle gave them, as a pixel's neighbours across the edge of a
// wave would give rates far too steep.
#define MARV_TEX2D_SCALED(sampler, uv, scale) MARV_TEX2D_GRAD(sampler, uv, marv_texCoordDx * (scale), marv_texCoordDy * (scale))
#define MARV_TEX2D_SCALED_BIAS(sampler, uv, scale, bias) MARV_TEX2D_SCALED(sampler, uv, (scale) * exp2(bias))
#else
#define MARV_TEX2D_SCALED(sampler, uv, scale) MARV_TEX2D(sampler, uv)
#define MARV_TEX2D_SCALED_BIAS(sampler, uv, scale, bias) MARV_TEX2D(sampler, uv, bias)
MARV_IN vec3 marv_vPosition;
#ifdef MARV_ELLIPSOID
MARV_IN vec3 marv_vUp;
#endif
MARV_IN vec2 marv_vTexCoord;
MARV_IN vec4 marv_vWaves;
MARV_IN vec4 marv_vWash;
MARV_IN vec2 marv_vWakeSlope;
MARV_IN vec4 marv_vClip;
MARV_IN vec3 marv_vSkyLight;
#endif

vec4 user_water_color(in vec4 color, in vec3 cameraRelativePosition, in vec3 normal);

// Sharpness of the sun's highlight per unit of the configured shininess.
#define MARV_SPECULAR_SCALE 40.0
#define MARV_WATER_IOR 1.333

// Unpolarised Fresnel reflectance for light meeting a boundary of relative
// index eta at cosine c; total internal reflection gives 1.
float marvFresnel(float c, float eta)
{
#ifdef FAST_FRESNEL
    float r0 = (eta - 1.0) / (eta + 1.0);
    r0 *= r0;
    return r0 + (1.0 - r0) * pow(1.0 - c, 5.0);
#else
    float g2 = eta * eta + c * c - 1.0;
    if (g2 < 0.0) return 1.0;
    float g = sqrt(g2);
    float a = (g - c) / (g + c);
    float b = (c * (g + c) - 1.0) / (c * (g - c) + 1.0);
    return 0.5 * a * a * (1.0 + b * b);
#endif
}

// Eye-space distance in front of the camera for a depth-buffer value.
float marvLinearDepth(float depthValue)
{
    float ndc = mix(marv_zNearFar.x, marv_zNearFar.y, depthValue);
    float num = marv_projection[3][2] - ndc * marv_projection[3][3];
    float den = ndc * marv_projection[2][3] - marv_projection[2][2];
    return abs(den) > 1e-12 ? -num / den : 0.0;
}

// The sky a ray reflects when the host gives no environment map: the haze
// colour along the horizon giving way to the ambient sky colour overhead.
// The haze band is only a few degrees deep, so the sky colour takes over
// quickly with elevation: half way at about five degrees.
vec3 marvSkyReflection(vec3 R, vec3 up)
{
    float elevation = max(dot(R, up), 0.0);
    return mix(marv_fogColor, marv_ambientColor, 1.0 - exp(-8.0 * elevation));
}

float marvCameraAltitude()
{
#ifdef MARV_ELLIPSOID
    return abs(marv_plane.w) - marv_planarAdjust;
#else
    return (marv_basis * vec3(marv_cameraPos)).z - marv_seaLevel;
#endif
}

#if defined(PROPELLER_WASH) && defined(PER_FRAGMENT_PROP_WASH)
// Propeller wash evaluated per pixel: wash texture coordinates and alpha.
vec3 marvPropWash(vec3 position)
{
#ifdef MARV_WAKES_IN_BASIS
    vec3 point = marv_basis * (position + vec3(marv_cameraPos));
#else
    vec3 point = position;
#endif
    vec3 wash = vec3(0.0);
    if (marv_doWakes == 0 || dot(position, position) >= marv_wakeReach * marv_wakeReach) return wash;
    for (int i = 0; i < MAX_PROP_WASHES; ++i) {
        if (i >= marv_numPropWashes) break;
        vec3 segment = marv_washes[i].deltaPos;
        float segmentLength = max(length(segment), 1e-3);
        vec3 d = point - marv_washes[i].propPosition;
        float t = dot(d, segment) / (segmentLength * segmentLength);
        if (t < 0.0 || t > 1.0) continue;
        float halfWidth = marv_washes[i].washWidth * 0.5;
        float across = length(d - segment * t) / max(halfWidth, 1e-3);
        if (across < 1.0) {
            // t runs from the newer end (the propeller side) to the older;
            // alphaStart belongs to the older end, alphaEnd to the newer.
            float alpha = mix(marv_washes[i].alphaEnd, marv_washes[i].alphaStart, t) * MARV_WASH_EDGE(across);
            if (alpha > wash.z) {
                float travelled = marv_washes[i].distFromSource + t * segmentLength;
                wash = vec3(0.5 + 0.5 * across,
                            (marv_washes[i].washLength - travelled) / max(marv_washLength, 1e-3), alpha);
            }
        }
    }
    return wash;
}
#endif

void main()
{
#ifdef DEPTH_ONLY
    // The decals' depth pass: the depth alone.
    MARV_FRAG_COLOR = vec4(0.0, 0.0, 0.0, 1.0);
    return;
#endif
#ifdef MARV_WRITE_SURFACE
    // The clip position's w is the depth the pixels see behind the surface
    // against. A program without the wakes writes what the full one writes
    // where no wake reaches: it draws the sea no wake stirs beside it.
    vec4 surface1 = vec4(marv_vTexCoord, 0.0, 0.0);
#ifndef NO_WAKES
    surface1.zw = marv_vWakeSlope;
#endif
#if defined(KELVIN_WAKES) || defined(PROPELLER_WASH)
#ifdef NO_WAKES
    MARV_SURFACE_OUT(4) = MARV_NO_WASH;
#else
    MARV_SURFACE_OUT(4) = marv_vWash;
#endif
#endif
    MARV_SURFACE_OUT(0) = vec4(marv_vPosition, 1.0 / gl_FragCoord.w);
    MARV_SURFACE_OUT(1) = surface1;
    MARV_SURFACE_OUT(2) = marv_vWaves;
    MARV_SURFACE_OUT(3) = vec4(dFdx(marv_vTexCoord), dFdy(marv_vTexCoord));
#else
#ifdef MARV_SHADE_SURFACE
    ivec2 texel = ivec2(gl_FragCoord.xy - marv_surfaceRect.xy);
    vec4 surface0 = MARV_SURFACE_READ(marv_surfacePosition, texel);
    if (surface0.w == 0.0) discard;
    vec4 surface1 = MARV_SURFACE_READ(marv_surfaceTexCoord, texel);
    marv_vPosition = surface0.xyz;
    marv_vTexCoord = surface1.xy;
    marv_vWakeSlope = surface1.zw;
    marv_vWaves = MARV_SURFACE_READ(marv_surfaceWaves, texel);
    vec4 rates = MARV_SURFACE_READ(marv_surfaceTexCoordRates, texel);
    marv_texCoordDx = rates.xy;
    marv_texCoordDy = rates.zw;
#if !defined(NO_WAKES) && (defined(KELVIN_WAKES) || defined(PROPELLER_WASH))
    marv_vWash = MARV_SURFACE_READ(marv_surfaceWash, texel);
#else
    marv_vWash = vec4(0.0);
#endif
    // The clip position the grid would have handed this pixel's centre.
    vec2 screen = (gl_FragCoord.xy - marv_surfaceRect.xy) * marv_surfaceRect.zw;
    marv_vClip = vec4((screen * 2.0 - 1.0) * surface0.w, 0.0, surface0.w);
    gl_FragDepth = MARV_SURFACE_READ(marv_surfaceDepth, texel).r;
#endif

    vec3 toEye = -marv_vPosition;
    float distance = max(length(toEye), 1e-4);
    vec3 V = toEye / distance;
    float apparentDistance = distance * marv_invZoom;
#ifdef MARV_ELLIPSOID
    vec3 up = normalize(marv_vUp);
#else
    // A flat sea's up is the same everywhere: no need to interpolate it.
    vec3 up = normalize(marv_invBasis * vec3(0.0, 0.0, 1.0));
#endif
    bool underwater = marv_underwater != 0;

    // Surface normal in the local east/north/up frame: the FFT slopes plus
    // octaves of drifting noise that fade with distance.
    vec4 slopeFoam = MARV_TEX2D_SCALED_BIAS(marv_slopeFoamMap, marv_vTexCoord, 1.0, marv_textureLODBias);
    vec3 n = slopeFoam.xyz;
    float noiseFade = clamp(1.0 - apparentDistance * marv_invNoiseDistance, 0.0, 1.0);
    vec2 noiseUV = marv_vTexCoord * 8.0;
    float noiseScale = 8.0;
    vec2 drift = marv_windDir.xy * marv_time * 0.02;
    vec2 noiseSlope = vec2(0.0);
    float noiseValue = 0.0;
    float amplitude = 1.0;
    for (int i = 0; i < NUM_OCTAVES; ++i) {
        vec4 noise = MARV_TEX2D_SCALED_BIAS(marv_noiseTex, noiseUV + drift, noiseScale, marv_textureLODBias);
        noiseSlope += (noise.xy * 2.0 - 1.0) * amplitude;
        noiseValue += noise.z * amplitude;
        noiseUV *= 2.03;
        noiseScale *= 2.03;
        drift *= 1.7;
        amplitude *= 0.5;
    }
    n.xy -= noiseSlope * marv_noiseAmplitude * noiseFade;
#ifndef NO_WAKES
    // The wakes tilt the surface: n is the upward normal (-dh/dx, -dh/dy, 1).
    // (A program without them interpolates none of their values.)
    n.xy -= marv_vWakeSlope * n.z;
#endif
#ifdef HIGHALT
    // Seen from high up, the small slopes average out into a smoother sea.
    n.xy /= 1.0 + apparentDistance * marv_invDampingDistance;
#endif
    n = normalize(n);
    vec3 N = normalize(marv_invBasis * n + up - marv_invBasis * vec3(0.0, 0.0, 1.0));
    if (underwater) N = -N;
    // On a steep crest seen at a grazing angle the normal can turn away from
    // the eye, though the eye sees that facet's front: tilt it back until the
    // eye sees the facet edge-on.
    float facing = dot(N, V);
    if (facing < 0.0) N = normalize(N - V * facing);

    float cosView = clamp(dot(N, V), 0.0, 1.0);
    vec3 R = reflect(-V, N);
    // A reflected ray that still heads down meets the next wave rather than
    // the sky below the horizon, which environment maps leave black: the sky
    // lookups take it mirrored upwards.
    vec3 skyR = R - up * (2.0 * min(dot(R, up), 0.0));
    float sunUp = max(dot(up, marv_L), 0.0);
#ifdef HDR
    vec3 sunLight = marv_lightColor;
#else
    // Light colours run from 0 to 1 on a display; a host's brighter flash
    // (lightning) lights the water as the full sun would, not beyond.
    vec3 sunLight = min(marv_lightColor, vec3(1.0));
#endif
    vec3 diffuseLight = sunLight * sunUp + marv_vSkyLight;

    // The surface's reflectance seen from the air or, below it, from the
    // water: one term for both, since a rasterizer on the host runs both
    // branches of a test.
    float fresnel = marvFresnel(cosView, underwater ? 1.0 / MARV_WATER_IOR : MARV_WATER_IOR);
    vec3 reflection;
    vec3 refraction;
    if (!underwater) {
        if (marv_hasEnvMap != 0)
            reflection = MARV_TEXCUBE(marv_cubeMap, marv_cubeMapMatrix * skyR).rgb;
        else
            reflection = marvSkyReflection(skyR, up);
        if (marv_hasPlanarReflectionMap != 0) {
            // The host's texture matrix (Ocean::ComputeReflectionMatrices) takes
            // the camera-relative position to projective texture coordinates
            // of its mirrored view.
            vec3 uvw = marv_planarReflectionMapMatrix * marv_vPosition;
            vec2 uv = uvw.xy / (abs(uvw.z) > 1e-6 ? uvw.z : 1.0);
            uv += (marv_basis * N).xy * marv_planarReflectionDisplacementScale;
            vec4 planar = MARV_TEX2D(marv_planarReflectionMap, uv);
            float heightFade = clamp(1.0 - marvCameraAltitude() / max(marv_planarHeight, 1e-3), 0.0, 1.0);
            reflection = mix(reflection, planar.rgb, planar.a * marv_planarReflectionBlend * heightFade);
        }
        refraction = marv_refractColor * diffuseLight;
        // Light passing through thin crests shows the water's own colour.
        float crest = clamp(marv_vWaves.z * 0.25, 0.0, 1.0) * (1.0 - cosView);
        refraction += marv_doubleRefractionColor * marv_doubleRefractionIntensity * crest * diffuseLight * 0.5;
    } else {
        // From below, the surface reflects the deep water and lets the sky through.
        reflection = marv_refractColor * diffuseLight;
        refraction = diffuseLight;
    }
    fresnel = clamp(fresnel * marv_reflectivityScale, 0.0, 1.0);
    vec3 color = mix(refraction, reflection, fresnel);

    // The sun's highlight, above water only.
    if (!underwater && sunUp > 0.0) {
        float specular = pow(max(dot(R, marv_L), 0.0), max(marv_shininess * MARV_SPECULAR_SCALE, 1.0));
#ifdef SPARKLE
        specular += pow(max(dot(R, marv_L), 0.0), max(marv_shininess * MARV_SPECULAR_SCALE * 0.25, 1.0))
                    * step(0.9, noiseValue / 1.9) * noiseFade * 4.0;
#endif
        color += sunLight * specular * marv_sunIntensity;
    }

    // Foam: whitecaps from the FFT, wakes, propeller washes and breakers,
    // textured by the foam pattern.
    vec2 foamScale = marv_textureSize / max(marv_foamScale, 1e-3);
    vec2 foamUV = marv_vTexCoord * foamScale;
    float foamPattern = MARV_TEX2D_SCALED(marv_lightFoamTex, foamUV, foamScale).r;
    float foam = clamp(slopeFoam.w, 0.0, 1.0) * foamPattern;
    foam += marv_vWaves.x * foamPattern;
    foam += marv_vWaves.y * MARV_TEX2D_SCALED(marv_breakerTex, vec2(foamUV.x * 0.5, clamp(marv_vWaves.y, 0.0, 1.0)),
                                              vec2(0.5 * foamScale.x, 0.0)).r;
#ifndef NO_WAKES
#ifdef KELVIN_WAKES
    foam += marv_vWash.w * MARV_TEX2D_SCALED(marv_hullWakeTexture, vec2(0.5 + 0.5 * (foamPattern - 0.5), foamUV.y * 0.25),
                                             vec2(0.0, 0.25 * foamScale.y)).r;
#endif
#ifdef PROPELLER_WASH
    vec3 wash = marv_vWash.xyz;
#ifdef PER_FRAGMENT_PROP_WASH
    wash = marvPropWash(marv_vPosition);
#endif
    // Propeller wash: the trail's streaks broken up by the foam pattern at a
    // larger scale, so its tiles do not show along the trail.
    if (wash.z > 0.0)
        foam += wash.z * MARV_TEX2D(marv_washTex, wash.xy).r * (0.4 + 1.2 * MARV_TEX2D_SCALED(marv_lightFoamTex, foamUV * 0.21, foamScale * 0.21).r);
#endif
#endif
    foam = clamp(foam * (marv_foamBlend * 2.0), 0.0, 1.0);
    color = mix(color, diffuseLight, foam);

    // Opacity from the water's thickness along the view: the scene depth
    // behind the surface when the host gives it, else the sea floor.
    float alpha = 1.0;
    if (!underwater) {
        vec3 through = -V;
        float thickness = marv_vWaves.w / max(dot(through, -up), 0.05);
#ifndef NO_DEPTH_MAP
        // (A program without the map interpolates no clip position.)
        if (marv_hasDepthMap != 0) {
            vec2 screen = marv_vClip.xy / marv_vClip.w * 0.5 + 0.5;
            float sceneDepth = marvLinearDepth(MARV_TEX2D(marv_depthMap, screen).r);
            float surfaceDepth = marv_vClip.w;
            if (sceneDepth > 0.0) thickness = min(thickness, max(sceneDepth - surfaceDepth, 0.0));
        } else
#endif
        if (dot(marv_floorPlaneNormal, marv_floorPlaneNormal) > 0.0) {
            vec3 surfacePoint = marv_vPosition + vec3(marv_cameraPos);
            float den = dot(through, marv_floorPlaneNormal);
            if (den < -1e-4) {
                float t = dot(marv_floorPlanePoint - surfacePoint, marv_floorPlaneNormal) / den;
                if (t > 0.0) thickness = min(thickness, t);
            }
        }
        alpha = 1.0 - exp(-marv_fogDensityBelow * max(thickness, 0.0));
        alpha = max(alpha, max(fresnel, foam));
        alpha = clamp(alpha * marv_transparency, 0.0, 1.0);
    }

#ifdef SMOOTH_HORIZON
    // Grazing angles blend into the haze instead of aliasing at the horizon.
    color = mix(marv_fogColor, color, smoothstep(0.0, 0.03, abs(dot(V, up))));
#endif

    float fog = 1.0 - exp(-marv_fogDensity * distance);
    color = mix(color, marv_fogColor, clamp(fog, 0.0, 1.0));

#ifndef HDR
    color = clamp(color, 0.0, 1.0);
#endif
    color = pow(max(color, vec3(0.0)), vec3(marv_oneOverGamma));

    MARV_FRAG_COLOR = user_water_color(vec4(color, alpha), marv_vPosition, N);
#endif
}
