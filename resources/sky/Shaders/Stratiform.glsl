// Stratus slabs: the top and the base of a layer of cloud, tile by tile.
//
// Unit 0 is the tile's coverage texture: in the first channel how much of
// the layer's thickness is cloud (for a solid deck only the scud below the
// cloud varies; wk_extinctionFactor.y is then the part that is always cloud),
// in the alpha channel the share of the deepest optical path. Unit 1 holds
// the colour tables: per row (0: the base, 1: the top) the scattering of
// sunlight over the scattering angle in texels 0..1800 (tenths of a degree),
// and in texels 2000..2009 of row 1 the layer's diffuse reflectance and
// transmittance for ten classes of optical thickness, thickest first.
//
// Positions arrive in the deck's local frame (y up) relative to
// wk_modelPos; wk_invBasis turns local directions into world axes, so a
// world direction w is local as w * wk_invBasis.

#ifdef WK_VERTEX
WK_ATTRIBUTE vec4 wk_position;
WK_ATTRIBUTE vec4 wk_color;
WK_ATTRIBUTE vec4 wk_texCoord;

uniform mat4 wk_modelViewProj;
uniform mat4 wk_modelView;
uniform mat4 wk_invBasis;
uniform vec4 wk_modelPos;
uniform vec4 wk_cameraPos;
uniform vec4 wk_upVectorAndThickness;          // up (world), top relief (0: flat tops)
uniform vec4 wk_displacementVectorAndContrast; // scud relief along up (world)
uniform vec4 wk_fadeAndDisplacementFactor;     // alpha, relief factor, coverage
uniform vec4 wk_extinctionFactor;              // extinction, part always cloud
uniform vec4 wk_layerThicknessAndIsTop;        // thickness, scud, eye above base, top surface
uniform sampler2D wk_texture0;

WK_VARYING_OUT vec2 texCoord;
WK_VARYING_OUT vec3 fromEye;      // local frame
WK_VARYING_OUT float eyeDistance;

void main()
{
    vec3 position = wk_position.xyz;
    if (wk_layerThicknessAndIsTop.w > 0.5) {
        // The top sinks where less of the layer is cloud and carries the
        // scud's relief.
        float cover = WK_TEXTURE2D(wk_texture0, wk_texCoord.xy).r;
        float filled = wk_extinctionFactor.y + cover * (1.0 - wk_extinctionFactor.y);
        vec3 up = (vec4(wk_upVectorAndThickness.xyz, 0.0) * wk_invBasis).xyz;
        vec3 relief = (vec4(wk_displacementVectorAndContrast.xyz, 0.0) * wk_invBasis).xyz;
        position += up * (wk_upVectorAndThickness.w * (filled - 1.0));
        position += relief * ((cover - 0.5) * wk_fadeAndDisplacementFactor.y);
    }
    gl_Position = wk_modelViewProj * vec4(position, 1.0);
    eyeDistance = length((wk_modelView * vec4(position, 1.0)).xyz);
    vec3 eye = (vec4(wk_cameraPos.xyz, 0.0) * wk_invBasis).xyz;
    fromEye = wk_modelPos.xyz + position - eye;
    texCoord = wk_texCoord.xy;
}
#endif

#ifdef WK_FRAGMENT
uniform sampler2D wk_texture0;
uniform sampler2D wk_texture1;
uniform vec4 wk_fogColorAndDensity;
uniform vec4 wk_outputScale;
uniform vec4 wk_cloudTint;
uniform vec4 wk_lightDirection;        // toward the light, local frame
uniform vec4 wk_sunColor;
uniform vec4 wk_skyColor;
uniform vec4 wk_groundColor;
uniform vec4 wk_layerSizeAndUnitScale; // length, width, unit scale, edge fade falloff
uniform vec4 wk_fadeAndDisplacementFactor;
uniform vec4 wk_extinctionFactor;
uniform vec4 wk_layerThicknessAndIsTop;

WK_VARYING_IN vec2 texCoord;
WK_VARYING_IN vec3 fromEye;
WK_VARYING_IN float eyeDistance;

// Extinction of stratus droplets per metre (the view inside reaches 60 to
// 100 metres).
const float kExtinctionPerMetre = 0.05;
const float kThickest = 200.0;
// Single scattering of the direct light: the phase table's scale.
const float kSingleScattering = 0.0015;

// The scattering table of a row at an angle (cosine) between the view and
// the light.
vec3 Scattering(float row, float cosAngle)
{
    float angle = degrees(acos(clamp(cosAngle, -1.0, 1.0)));
    float u = (angle * 10.0 + 0.5) / 2048.0;
    return WK_TEXTURE2D(wk_texture1, vec2(u, row * 0.5 + 0.25)).rgb;
}

// Diffuse reflectance and transmittance of a layer of optical thickness tau,
// between the table's ten classes.
vec2 ReflectanceTransmittance(float tau)
{
    float depths[10];
    depths[0] = 200.0; depths[1] = 175.0; depths[2] = 160.0; depths[3] = 148.0; depths[4] = 137.0;
    depths[5] = 117.0; depths[6] = 81.0;  depths[7] = 43.0;  depths[8] = 16.0;  depths[9] = 0.5;
    // The classes are spaced by orders of magnitude: interpolate in the
    // logarithm of the thickness.
    float position = 9.0;
    for (int i = 0; i < 9; ++i) {
        if (tau <= depths[i] && tau > depths[i + 1]) {
            position = float(i) + log(depths[i] / tau) / log(depths[i] / depths[i + 1]);
        }
    }
    if (tau > depths[0]) position = 0.0;
    vec2 rt = WK_TEXTURE2D(wk_texture1, vec2((2000.0 + position + 0.5) / 2048.0, 0.75)).rg;
    // Below the thinnest class the layer fades to clear air.
    float clear = clamp(tau / depths[9], 0.0, 1.0);
    return vec2(rt.x * clear, mix(1.0, rt.y, clear));
}

void main()
{
    vec4 cover = WK_TEXTURE2D(wk_texture0, texCoord);
    bool top = wk_layerThicknessAndIsTop.w > 0.5;
    float metres = wk_layerThicknessAndIsTop.x / max(wk_layerSizeAndUnitScale.z, 1e-6);
    float tau = min(kExtinctionPerMetre * wk_extinctionFactor.x * metres * cover.a, kThickest);

    vec3 view = normalize(fromEye);
    vec3 light = normalize(wk_lightDirection.xyz);
    float slope = max(abs(view.y), 0.05);
    float slant = tau / slope;
    float opacity = 1.0 - exp(-slant);
    vec2 rt = ReflectanceTransmittance(tau);
    // The sun's light on the layer, and all the light falling on it as a
    // mid-grey surface would show it.
    vec3 direct = wk_sunColor.rgb * max(light.y, 0.0);
    vec3 incident = 0.5 * (direct + wk_skyColor.rgb);
    float cosAngle = dot(view, light);

    vec3 colour;
    if (top) {
        // Sun and sky light scattered back up, and the backscatter of the
        // sunlight toward a viewer above.
        colour = (direct + wk_skyColor.rgb) * rt.x;
        colour += wk_sunColor.rgb * Scattering(1.0, cosAngle) * kSingleScattering * opacity;
    } else {
        // Sun and sky light diffused through the layer, the ground's light
        // sent back down, and the sunlight scattered forward through thin
        // parts (bright edges toward the sun).
        colour = incident * rt.y + wk_groundColor.rgb * rt.x;
        colour += wk_sunColor.rgb * Scattering(0.0, cosAngle) * kSingleScattering * slant * exp(-slant);
    }
    colour = min(colour * wk_cloudTint.rgb, vec3(1.0));

    float alpha = opacity * wk_fadeAndDisplacementFactor.x;
    if (wk_layerSizeAndUnitScale.w > 0.0) {
        // A deck that follows the camera fades out toward its border.
        float halfSize = 0.5 * min(wk_layerSizeAndUnitScale.x, wk_layerSizeAndUnitScale.y);
        float r = length(fromEye.xz) / halfSize;
        alpha *= exp(-wk_layerSizeAndUnitScale.w * r * r * r);
    }
    float fog = exp(-wk_fogColorAndDensity.w * eyeDistance);
    colour = mix(wk_fogColorAndDensity.rgb, colour, fog);
    WK_FRAG_COLOR = vec4(colour * wk_outputScale.x, clamp(alpha, 0.0, 1.0));
}
#endif
