// God rays: the sunlight in a shaft, coloured by the water's extinction on
// its way down the shaft and on to the eye, scattered towards the eye
// mostly when looking against the light's travel, brightened where the waves
// focus it, and fading out with the distance under water. Drawn additively:
// the colour is the light, alpha its strength.

#ifdef OPENGL32
#define GODRAYS_VARYING in
out vec4 godrays_fragColor;
#define GODRAYS_FRAG_COLOR godrays_fragColor
#else
#define GODRAYS_VARYING varying
#define GODRAYS_FRAG_COLOR gl_FragColor
#endif

GODRAYS_VARYING vec3 godrays_vWorld;
GODRAYS_VARYING vec3 godrays_vRay;
GODRAYS_VARYING float godrays_vAlong;
GODRAYS_VARYING float godrays_vFocus;

// Henyey-Greenstein phase function, 1 for isotropic scattering.
float godraysPhase(float cosine, float g)
{
    float d = 1.0 + g * g - 2.0 * g * cosine;
    return (1.0 - g * g) / (d * sqrt(d));
}

void main()
{
    vec3 toFragment = godrays_vWorld - viewer;
    float distance = length(toFragment);
    vec3 eyeDirection = distance > 0.0 ? toFragment / distance : vec3(0.0);
    // Light travelling towards the eye scatters forwards into it.
    float cosine = dot(-eyeDirection, normalize(godrays_vRay));
    float phase = godraysPhase(cosine, 0.6);

    vec3 transmittance = exp(-extinction * (godrays_vAlong + distance));
    float distanceFade = exp(-3.912 * distance / max(visibility, 1e-3));
    // Shafts start just below the surface; the lattice at the surface adds nothing.
    float start = smoothstep(0.0, 2.0, godrays_vAlong);
    // Squared focus: the shafts stand out from the light scattered everywhere.
    float strength = 0.02 * godrays_vFocus * godrays_vFocus * phase * distanceFade * start * fade;
    GODRAYS_FRAG_COLOR = vec4(sunColor * transmittance, clamp(strength, 0.0, 1.0));
}
