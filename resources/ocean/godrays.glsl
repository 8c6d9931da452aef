// God rays: each lattice column hangs from the waving surface along the sun's
// direction refracted through the surface there (w of the vertex is how far
// down the column the vertex lies). The light a column carries is the
// light of one lattice cell at the surface, spread over the cell the
// refracted rays of its corners span below: where the waves focus the light
// the cell shrinks and the shaft brightens.
// Matrices arrive row-major with the row-vector convention, so M * v in GLSL
// is the library's v x M: basis * v takes a world vector to east, north, up.

#ifdef OPENGL32
in vec4 position;
#define GODRAYS_LATTICE_VERTEX position
#define GODRAYS_VARYING out
#else
#define GODRAYS_LATTICE_VERTEX gl_Vertex
#define GODRAYS_VARYING varying
#endif

// The shaft's light is drawn over many layers of walls, so the fragment
// shader does little: the exponents and the strength come from here.
GODRAYS_VARYING vec3 godrays_vOpticalDepth; // extinction down the shaft and on to the eye
GODRAYS_VARYING float godrays_vHaze;        // fading with the distance under water
GODRAYS_VARYING float godrays_vStrength;    // focus, scattering towards the eye, fade
GODRAYS_VARYING float godrays_vAlong;       // distance down the shaft

// The surface point of lattice column ab and the refracted sunlight there,
// both in the local east, north, up frame.
void godraysSurface(vec2 ab, out vec3 top, out vec3 ray)
{
    vec3 local = basis * origin + vec3(ab * spacing, 0.0);
    vec2 uv = local.xy / textureSize;
    top = local + GODRAYS_TEX2D_LOD(displacementMap, uv, 0.0).xyz;
    vec3 normal = normalize(GODRAYS_TEX2D_LOD(slopeFoamMap, uv, 0.0).xyz);
    vec3 sun = normalize(basis * sunDir);
    ray = refract(-sun, normal, 1.0 / GODRAYS_IOR);
}

// Henyey-Greenstein phase function, 1 for isotropic scattering.
float godraysPhase(float cosine, float g)
{
    float d = 1.0 + g * g - 2.0 * g * cosine;
    return (1.0 - g * g) / (d * sqrt(d));
}

// Where the ray from the point reaches the focal depth below it.
vec2 godraysBelow(vec3 top, vec3 ray)
{
    return top.xy + ray.xy * (GODRAYS_FOCAL_DEPTH / max(-ray.z, 0.05));
}

void main()
{
    vec2 ab = GODRAYS_LATTICE_VERTEX.xz;
    float along = GODRAYS_LATTICE_VERTEX.w;
    vec3 top, ray, top1, ray1, top2, ray2;
    godraysSurface(ab, top, ray);
    godraysSurface(ab + vec2(1.0, 0.0), top1, ray1);
    godraysSurface(ab + vec2(0.0, 1.0), top2, ray2);

    vec2 p0 = godraysBelow(top, ray);
    vec2 e1 = godraysBelow(top1, ray1) - p0;
    vec2 e2 = godraysBelow(top2, ray2) - p0;
    float cell = spacing * spacing;
    float area = abs(e1.x * e2.y - e1.y * e2.x);
    // No light gets in where the sun is below the horizon (no refraction).
    float lit = ray.z < 0.0 ? 1.0 : 0.0;
    float focus = lit * clamp(cell / max(area, 0.05 * cell), 0.0, 8.0);

    vec3 world = invBasis * (top + ray * along);
    vec3 toVertex = world - viewer;
    float distance = length(toVertex);
    // Light travelling towards the eye scatters forwards into it.
    float cosine = distance > 0.0 ? dot(-toVertex / distance, normalize(invBasis * ray)) : 0.0;

    godrays_vOpticalDepth = extinction * (along + distance);
    godrays_vHaze = 3.912 * distance / max(visibility, 1e-3);
    // Squared focus: the shafts stand out from the light scattered everywhere.
    godrays_vStrength = 0.02 * focus * focus * godraysPhase(cosine, 0.6) * fade;
    godrays_vAlong = along;
    gl_Position = mvProj * vec4(world, 1.0);
}
