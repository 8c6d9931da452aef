// Fragment hooks linked into every ocean program. Hosts replace this file
// (or name another with "user-shader-functions-filename") to adjust the
// ocean's colours; the defaults leave them unchanged. The file is compiled
// under each program's own header, so it uses nothing beyond GLSL 1.20.

// Final colour of a sea-surface pixel; position is relative to the camera.
vec4 user_water_color(in vec4 color, in vec3 cameraRelativePosition, in vec3 normal)
{
    return color;
}
