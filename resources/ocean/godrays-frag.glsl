// God rays: the sunlight in a shaft, coloured by the water's extinction on
// its way down the shaft and on to the eye, scattered towards the eye
// mostly when looking against the light's travel, brightened where the waves
// focus it, and fading out with the distance under water (those terms come
// from the vertex shader). Drawn additively: the colour is the light, alpha
// its strength.

#ifdef OPENGL32
#define GODRAYS_VARYING in
out vec4 godrays_fragColor;
#define GODRAYS_FRAG_COLOR godrays_fragColor
#else
#define GODRAYS_VARYING varying
#define GODRAYS_FRAG_COLOR gl_FragColor
#endif

GODRAYS_VARYING vec3 godrays_vOpticalDepth;
GODRAYS_VARYING float godrays_vHaze;
GODRAYS_VARYING float godrays_vStrength;
GODRAYS_VARYING float godrays_vAlong;

void main()
{
    // Shafts start just below the surface; the lattice at the surface adds nothing.
    float start = smoothstep(0.0, 2.0, godrays_vAlong);
    float strength = godrays_vStrength * exp(-godrays_vHaze) * start;
    GODRAYS_FRAG_COLOR = vec4(sunColor * exp(-godrays_vOpticalDepth), clamp(strength, 0.0, 1.0));
}
