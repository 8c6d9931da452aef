// Volumetric stratocumulus: a ray march through the deck's voxel volume,
// drawn over the faces of the deck's box.
//
// The box arrives in eye space (wk_position) with the texture coordinates
// of each corner along the deck's length, height and width (u, v and the
// angle field); wk_cameraTexCoords are those of the eye. The volume (unit
// 0, luminance-alpha, texels along length, width, height) holds in its first
// channel whether a voxel is cloud and in its alpha the sunlight reaching it,
// worked out on the CPU as the light travels through the deck; the noise
// volume (unit 1, 32 texels a side, repeating) roughens the voxels' edges
// into lumps. Seen from outside, the march starts where the eye's ray enters
// the box; from inside, at the eye. Colours come out premultiplied (blend
// one, one minus source alpha).
//
// The clearance volume (unit 2, laid out as the volume) holds in its first
// channel each voxel's distance from cloud, in its alpha the cloud with the
// voxels' edges smoothed: where a stretch ahead holds no cloud the march skips
// the steps that fall in it, landing on the step it would have reached, so
// the picture is the same with fewer steps. Clear air is crossed in strides
// that grow with the distance; cloud is walked in short steps, however far
// off: a stride that lands in cloud is halved back to the cloud's rim first.
// The march ends where the cloud has become all but opaque.
//
// STRATOCUMULUS_HDR leaves the colour unclamped.

#ifdef WK_VERTEX
WK_ATTRIBUTE vec4 wk_position;
WK_ATTRIBUTE vec4 wk_color;
WK_ATTRIBUTE vec4 wk_texCoord;

uniform mat4 wk_projectionMatrix;

WK_VARYING_OUT vec3 boxCoord;
WK_VARYING_OUT vec4 fade;

void main()
{
    gl_Position = wk_projectionMatrix * vec4(wk_position.xyz, 1.0);
    boxCoord = wk_texCoord.xyz;
    fade = wk_color;
}
#endif

#ifdef WK_FRAGMENT
uniform sampler3D wk_volume0;
uniform sampler3D wk_noise1;
uniform sampler3D wk_clearance2;
uniform mat4 wk_projectionMatrix;
uniform vec4 wk_outputScale;
uniform vec4 wk_extinctionCoefficient;       // per metre
uniform vec4 wk_lightObjectDirAndConstTerm;  // toward the light (deck frame), scattering per light step
uniform vec4 wk_lightWorldDirAndExtinction;  // toward the light (world), opacity of one light step
uniform vec4 wk_cameraTexCoords;
uniform vec4 wk_lightTexCoords;
uniform vec4 wk_roundCenter;                 // centre of the edge fade, its squareness
uniform vec4 wk_lightColor;
uniform vec4 wk_skyLightColor;
uniform vec4 wk_multipleScatteringTerm;
uniform vec4 wk_fadeFlag;                    // fade the edges, -, falloff
uniform vec4 wk_voxelDimensions;             // the volume's extent in metres
uniform vec4 wk_viewSampleDimensions;        // texture coordinates per metre
uniform vec4 wk_lightSampleDimensions;       // texture coordinates per light step
uniform vec4 wk_noiseOffset;                 // the wind's drift, texture coordinates
uniform vec4 wk_jitter;                      // march jitter, texture coordinates
uniform vec4 wk_originTexCoords;             // the volume's offset in the box
uniform vec4 wk_fogColorAndDensity;
uniform vec4 wk_unitScale;
uniform vec4 wk_clearance;                   // metres per unit of clearance, metres held back

WK_VARYING_IN vec3 boxCoord;
WK_VARYING_IN vec4 fade;

const int kMaxSteps = 96;
// Cloud steps walked past a cloud's rim before striding again.
const float kLeaveCloud = 4.0;
// Transmittance below which the rest of the ray cannot show.
const float kOpaque = 0.05;
// How much longer than at the rim the steps are where the cloud has become
// opaque.
const float kDeepening = 1.0;
// How much each step grows with the distance marched.
const float kStepGrowth = 0.05;
const float kFourPi = 12.5663706;
// Edge of one tile of the noise volume at its coarse and fine scales, metres.
const float kNoiseTile = 1600.0;
const float kFineNoiseTile = 500.0;

vec3 extent;

// How much cloud there is at a point of the box (texture coordinates), 0 to
// 1, the sunlight the CPU found there, and how far the clear air around it
// reaches (metres; 0 or less near cloud).
vec3 Sample(vec3 box)
{
    vec3 p = box + wk_originTexCoords.xyz;
    float light = WK_TEXTURE3D(wk_volume0, p.xzy).a;
    // The automaton leaves single voxels on and off at the cloud's edge:
    // averaged over a voxel around (with the volume, on the CPU), they make
    // one rounded surface.
    vec4 shape = WK_TEXTURE3D(wk_clearance2, p.xzy);
    vec3 metres = p * extent / wk_unitScale.x;
    float coarse = WK_TEXTURE3D(wk_noise1, metres / kNoiseTile).r;
    float fine = WK_TEXTURE3D(wk_noise1, metres / kFineNoiseTile + wk_noiseOffset.xyz * 4.0).g;
    // The voxels' blocky edges break up into lumps; the noise volume is
    // smoothed white noise, so its values gather around the middle.
    float density = smoothstep(0.3, 0.8, shape.a + (coarse - 0.5) * 1.3 + (fine - 0.5) * 0.15);
    if (wk_fadeFlag.x > 0.5) {
        // Toward the border of a deck that goes with the viewer the cloud
        // thins out, over a rounded square.
        vec2 d = abs(box.xz - wk_roundCenter.xy) * 2.0;
        float n = wk_roundCenter.z;
        float r = pow(pow(d.x, n) + pow(d.y, n), 1.0 / n);
        density *= 1.0 - pow(clamp(r, 0.0, 1.0), max(wk_fadeFlag.z, 1.0));
    }
    return vec3(density, light, shape.r * wk_clearance.x - wk_clearance.y);
}

// The cloud at a point a light step toward the sun, as far as it shades the
// point: the voxels and their coarse lumps, without the finer detail.
float Shade(vec3 box)
{
    vec3 p = box + wk_originTexCoords.xyz;
    float cloud = WK_TEXTURE3D(wk_clearance2, p.xzy).a;
    float coarse = WK_TEXTURE3D(wk_noise1, p * extent / (wk_unitScale.x * kNoiseTile)).r;
    return smoothstep(0.3, 0.8, cloud + (coarse - 0.5) * 1.3);
}

// Two numbers in [0, 1) per pixel, without the pattern of a lattice.
vec2 Jitter(vec2 pixel)
{
    vec3 p = fract(vec3(pixel.xyx) * vec3(0.1031, 0.1030, 0.0973));
    p += dot(p, p.yzx + 33.33);
    return fract((p.xx + p.yz) * p.zy);
}

// Where a ray from o along d (metres, box from 0 to extent) enters and
// leaves the box.
vec2 Crossing(vec3 o, vec3 d)
{
    vec3 inverse = 1.0 / d;
    vec3 a = (vec3(0.0) - o) * inverse;
    vec3 b = (extent - o) * inverse;
    vec3 near = min(a, b);
    vec3 far = max(a, b);
    return vec2(max(max(near.x, near.y), near.z), min(min(far.x, far.y), far.z));
}

void main()
{
    extent = wk_voxelDimensions.xyz;
    vec3 lightDirection = normalize(wk_lightObjectDirAndConstTerm.xyz + vec3(0.0, 1e-6, 0.0));
    bool orthographic = wk_projectionMatrix[0][3] == 0.0 && wk_projectionMatrix[1][3] == 0.0 &&
                        wk_projectionMatrix[2][3] == 0.0 && wk_projectionMatrix[3][3] == 1.0;

    // The ray in metres, the box from the origin to its extent. An
    // orthographic view is the shadow map's, which looks along the light.
    vec3 origin;
    vec3 direction;
    if (orthographic) {
        origin = boxCoord * extent;
        direction = -lightDirection;
    } else {
        origin = wk_cameraTexCoords.xyz * extent;
        direction = boxCoord * extent - origin;
    }
    direction = normalize(direction + vec3(1e-7));
    vec2 span = Crossing(origin, direction);
    float start = orthographic ? 0.0 : max(span.x, 0.0);
    float end = span.y;
    if (end <= start) discard;

    float lightStep = wk_lightSampleDimensions.x / max(wk_viewSampleDimensions.x, 1e-12);
    // Through clear air the steps grow with the distance marched: fine near
    // the eye, where cloud fills much of the view, coarse far off; and never
    // so short that the march falls short of the far side.
    float nearStep = max(lightStep * 0.5, (end - start) / float(kMaxSteps));
    // Inside cloud every step is short, wherever the cloud lies: a long step
    // that lands in cloud shades the whole stretch with the light of the one
    // point it landed on, deep inside or at the rim as the pixel's start
    // falls, which hatches the cloud pixel by pixel.
    float cloudStep = lightStep * 0.5;
    // A different start per pixel hides the steps' banding.
    vec2 jitter = Jitter(gl_FragCoord.xy);
    float t = start + nearStep * jitter.x * min(1.0, wk_jitter.x * extent.x / nearStep + 0.5);

    float sigma = wk_extinctionCoefficient.x;
    float albedo = wk_lightObjectDirAndConstTerm.w * kFourPi / max(sigma * lightStep, 1e-12);
    albedo = clamp(albedo, 0.0, 1.0);
    float cosine = dot(direction, lightDirection);
    // Forward scattering brightens the edges of cloud seen toward the sun.
    float g = 0.6;
    float henyeyGreenstein = (1.0 - g * g) / pow(1.0 + g * g - 2.0 * g * cosine, 1.5);
    float phase = 0.75 + 0.25 * henyeyGreenstein;
    vec3 lightStepCoord = wk_lightObjectDirAndConstTerm.xyz * wk_lightSampleDimensions.xyz;
    // Light from the whole sky and the ground below, greyer than the blue
    // overhead.
    float skyGrey = dot(wk_skyLightColor.rgb, vec3(0.3, 0.5, 0.2));
    vec3 skyLight = mix(vec3(skyGrey), wk_skyLightColor.rgb, 0.5);

    // The deck's fade times its alpha (the box's vertex colour) thins the
    // cloud; the last part of a fade fades what is left.
    float thinning = fade.a;
    float fadeOut = smoothstep(0.0, 0.4, fade.a);

    // Through clear air step k lies at start + grown * (1 + kStepGrowth)^k -
    // nearStep / kStepGrowth: each step is nearStep longer than kStepGrowth
    // times the distance marched.
    float grown = t - start + nearStep / kStepGrowth;
    float step = 0.0;
    // The last sample that found clear air, and the last that found cloud
    // while walking through it (below 0: striding through clear air); while
    // a stride that landed in cloud is halved back to the cloud's rim, the
    // nearest point known to be in cloud (below 0: not halving).
    float clearAt = t;
    float cloudAt = -1.0;
    float inside = -1.0;

    // The length of the last step in cloud, and the light it scattered.
    float walk = cloudStep;
    vec3 last = vec3(0.0);

    vec3 colour = vec3(0.0);
    float transmittance = 1.0;
    float firstHit = -1.0;
    for (int i = 0; i < kMaxSteps; ++i) {
        if (t >= end || transmittance < kOpaque) break;
        vec3 box = (origin + direction * t) / extent;
        vec3 cloud = Sample(box);
        bool found = cloud.x > 0.001;
        if (inside >= 0.0) {
            // Halving a stretch that ends in cloud, until the cloud's rim is
            // a short step away; then walking in from there.
            if (found)
                inside = t;
            else
                clearAt = t;
            if (inside - clearAt > cloudStep) {
                t = 0.5 * (clearAt + inside);
            } else {
                t = clearAt + (inside - clearAt) * jitter.y;
                cloudAt = t;
                inside = -1.0;
            }
            continue;
        }
        if (found && cloudAt < 0.0 && t - clearAt > cloudStep) {
            // A stride landed in cloud: the light of the one point it landed
            // on would shade the whole stretch.
            inside = t;
            t = 0.5 * (clearAt + inside);
            continue;
        }
        if (found) {
            if (firstHit < 0.0) firstHit = t;
            cloudAt = t;
            // Deeper in, where less of what lies there shows, the steps
            // grow.
            walk = cloudStep * (1.0 + kDeepening * (1.0 - transmittance));
            float stepLength = min(walk, end - t);
            // Lumps smaller than a voxel shade their own far side.
            float self = 1.0 - wk_lightWorldDirAndExtinction.w * Shade(box + lightStepCoord);
            float sun = cloud.y * sqrt(max(self, 0.0));
            vec3 direct = wk_lightColor.rgb * (sun * phase);
            vec3 multiple = wk_multipleScatteringTerm.rgb * sqrt(cloud.y);
            vec3 sky = skyLight * (0.45 + 0.55 * clamp(box.y, 0.0, 1.0));
            vec3 scattered = albedo * (direct + multiple) + sky;
            float opacity = 1.0 - exp(-sigma * cloud.x * thinning * stepLength);
            colour += transmittance * opacity * scattered;
            last = scattered;
            transmittance *= 1.0 - opacity;
        } else {
            clearAt = t;
        }
        if (cloudAt >= 0.0 && t - cloudAt < kLeaveCloud * cloudStep) {
            // In the cloud, or just past a rim that may come back.
            t += walk;
            continue;
        }
        if (cloudAt >= 0.0) {
            // Out of the cloud: back onto the strides, at the first one ahead.
            cloudAt = -1.0;
            step = ceil(log((t - start + nearStep / kStepGrowth) / grown) / log(1.0 + kStepGrowth)) - 1.0;
        }
        // The first stride past the clear stretch ahead, if that is further
        // than the next.
        float beyond = log((t - start + max(cloud.z, 0.0) + nearStep / kStepGrowth) / grown) / log(1.0 + kStepGrowth);
        step = max(step + 1.0, ceil(beyond));
        float next = start + grown * pow(1.0 + kStepGrowth, step) - nearStep / kStepGrowth;
        t = max(next, t + cloudStep);
    }
    // What little light would come from beyond an all but opaque stretch
    // is the light of its last step.
    if (transmittance < kOpaque) {
        colour += transmittance * last;
        transmittance = 0.0;
    }
    float alpha = 1.0 - transmittance;
    if (alpha <= 0.0) discard;

    float distance = firstHit < 0.0 ? start : firstHit;
    float fog = exp(-wk_fogColorAndDensity.w * distance);
    colour = colour * fog + wk_fogColorAndDensity.rgb * alpha * (1.0 - fog);
#ifndef STRATOCUMULUS_HDR
    colour = min(colour, vec3(alpha));
#endif
    colour *= wk_outputScale.x;
    WK_FRAG_COLOR = vec4(colour, alpha) * fadeOut;
}
#endif
