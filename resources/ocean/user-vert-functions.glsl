// Vertex hooks linked into every ocean program. Hosts replace this file (or
// name another with "user-vert-shader-functions-filename") to add their own
// waves or change the projection; the defaults leave everything unchanged.
// The file is compiled under each program's own header, so it uses nothing
// beyond GLSL 1.20.

// Wave displacement (east, north, up) at a sea-surface point given in the
// local east/north/up frame.
vec3 user_water_vertex(in vec3 localPosition, in vec3 displacement)
{
    return displacement;
}

// Clip-space position of a sea-surface vertex; position is relative to the camera.
void user_water_clip(in vec3 cameraRelativePosition, inout vec4 clipPosition)
{
}
