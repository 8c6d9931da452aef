// Decals: the decal's box, placed by marv_mvProj. The fragment shader finds
// the water seen through each of its pixels and projects the decal onto it.
// Matrices arrive row-major with the row-vector convention, so M * v in GLSL
// is the library's v x M.

#ifdef OPENGL32
in vec4 position;
#define MARV_DECAL_CORNER position
#else
#define MARV_DECAL_CORNER gl_Vertex
#endif

void main()
{
    vec4 clip = marv_mvProj * MARV_DECAL_CORNER;
    // Pulled towards the camera a little, so faces lying on the water pass
    // the depth test.
    clip.z += marv_depthOffset * clip.w;
    gl_Position = clip;
}
