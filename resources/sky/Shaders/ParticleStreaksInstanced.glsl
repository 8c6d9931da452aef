// The instanced streaks of rain and sleet: one draw per drop size, one
// instance per particle. Included by Particle-instanced.glsl (rain, 50 images)
// and Particle-instanced-sleet.glsl (10 images), which define
// WK_STREAK_IMAGES.
//
// Each instance reads its record from the storage buffer at binding 1: the
// particle's offset from the camera, the index of its streak image and its
// colour. The images are reached through their 64-bit resident addresses in
// the uniform buffer at binding 2, two to an element. Every particle of a
// size shares the streak's orientation and length (wk_rotateTranslate and
// wk_scale); wk_cameraModelView is the camera's rotation alone, since the
// offsets are taken from the camera. Needs storage buffers and bindless
// textures: a back-end that draws bindless instanced geometry compiles it
// at version 4.30 or later.
#extension GL_ARB_shader_storage_buffer_object : require
#extension GL_ARB_shading_language_420pack : require
#extension GL_ARB_bindless_texture : require

struct StreakRecord {
    vec3 offset;
    int image;
    vec4 color;
};
layout(std430, binding = 1) readonly buffer particles_buffer { StreakRecord wk_records[]; };
layout(std140, binding = 2) uniform textures_buffer { uvec4 wk_imageAddresses[(WK_STREAK_IMAGES + 1) / 2]; };

uniform mat4 wk_proj;
uniform mat4 wk_cameraModelView;
uniform mat4 wk_rotateTranslate;
uniform mat4 wk_scale;
uniform mat4 wk_textureMatrix;
uniform vec4 wk_outputScale;

#ifdef WK_VERTEX
WK_ATTRIBUTE vec4 wk_position;
WK_ATTRIBUTE vec4 wk_texCoord;

WK_VARYING_OUT vec2 texCoord;
WK_VARYING_OUT vec4 color;
flat WK_VARYING_OUT uvec2 imageAddress;

void main()
{
    StreakRecord record = wk_records[gl_InstanceID];
    vec4 corner = wk_rotateTranslate * wk_scale * vec4(wk_position.xyz, 1.0);
    gl_Position = wk_proj * wk_cameraModelView * vec4(record.offset + corner.xyz, 1.0);
    texCoord = (wk_textureMatrix * vec4(wk_texCoord.xy, 0.0, 1.0)).xy;
    color = record.color;
    int image = clamp(record.image, 0, WK_STREAK_IMAGES - 1);
    uvec4 pair = wk_imageAddresses[image / 2];
    imageAddress = (image % 2 == 0) ? pair.xy : pair.zw;
}
#endif

#ifdef WK_FRAGMENT
WK_VARYING_IN vec2 texCoord;
WK_VARYING_IN vec4 color;
flat WK_VARYING_IN uvec2 imageAddress;

void main()
{
    // A missing image has address 0: the streak takes its colour alone.
    vec4 image = imageAddress == uvec2(0u) ? vec4(1.0) : texture(sampler2D(imageAddress), texCoord);
    WK_FRAG_COLOR = vec4(image.rgb * color.rgb * wk_outputScale.x, image.a * color.a);
}
#endif
