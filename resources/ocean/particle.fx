// Spray particles: the Direct3D 11 form first, the Direct3D 9 form (fx_2_0, with DX9
// defined) after the #else.
#if !defined(DX9)
// Spray particles (Direct3D 11). Each vertex is one particle: its start
// position relative to the floating origin and start time (POSITION), its
// start velocity and size (NORMAL). The particle flies a ballistic arc under
// gravity g; a geometry shader turns it into a camera-facing square of its
// size. A particle fades as it falls back below where it started, is hidden
// over land where a height map says the ground is above it, and is fogged
// with distance. Blending is the particle system's.

#if defined(DX11)
#define VS_PROFILE vs_5_0
#define GS_PROFILE gs_5_0
#define PS_PROFILE ps_5_0
#elif defined(DX10)
#define VS_PROFILE vs_4_0
#define GS_PROFILE gs_4_0
#define PS_PROFILE ps_4_0
#else
// Level 9 has no geometry shaders: particles are drawn as points there.
#define VS_PROFILE vs_4_0_level_9_1
#define PS_PROFILE ps_4_0_level_9_1
#define POINTS_ONLY
#endif

float4x4 mvProj;          // world to clip space
float4x4 modelView;       // world to view space
float4x4 invModelView;    // view to world space
float4x4 heightMapMatrix; // world to height-map texture coordinates
float4 g;                 // gravity acceleration, world, per second squared
float4 lightColor;
float4 cameraPos;         // world
float4 refOffset;         // the camera's offset from the floating origin
float4 fogColor;
float time;               // seconds since the particle time origin
float transparency;
bool hasHeightMap;
float fogDensity;

Texture2D sprayTexture;
Texture2D heightMap;      // ground heights along up

SamplerState linearClamp { Filter = MIN_MAG_MIP_LINEAR; AddressU = Clamp; AddressV = Clamp; };

struct Particle {
    float4 position : POSITION;  // xyz from the floating origin, w start time
    float4 velocity : NORMAL;    // xyz start velocity, w size
};

struct FlyingParticle {
    float4 center : TEXCOORD0;  // xyz from the camera, w half size
    float4 alpha : TEXCOORD1;   // x opacity, y fog factor
};

struct SprayPixel {
    float4 position : SV_Position;
    float2 uv : TEXCOORD0;
    float3 world : TEXCOORD1;
    float2 alphaFog : TEXCOORD2;
};

FlyingParticle Fly(Particle particle)
{
    float age = time - particle.position.w;
    float3 travel = particle.velocity.xyz * age + 0.5 * g.xyz * age * age;
    float3 fromCamera = particle.position.xyz + travel - refOffset.xyz;
    float3 up = -normalize(g.xyz);
    float size = max(particle.velocity.w, 0.0001);
    // Height above the start: the particle fades out over one size once it falls back.
    float risen = dot(travel, up);
    float opacity = transparency * saturate(1.0 + risen / size) * step(0.0, age);

    FlyingParticle flying;
    flying.center = float4(fromCamera, size);
    flying.alpha = float4(opacity, exp(-fogDensity * length(fromCamera)), 0.0, 0.0);
    return flying;
}

FlyingParticle VS(Particle particle)
{
    return Fly(particle);
}

[maxvertexcount(4)]
void GS(point FlyingParticle input[1], inout TriangleStream<SprayPixel> stream)
{
    float3 world = cameraPos.xyz + input[0].center.xyz;
    float4 center = mul(float4(world, 1.0), modelView);
    float halfSize = input[0].center.w;
    const float2 corners[4] = { float2(-1.0, -1.0), float2(-1.0, 1.0), float2(1.0, -1.0), float2(1.0, 1.0) };
    for (int i = 0; i < 4; ++i) {
        float4 corner = center + float4(corners[i] * halfSize, 0.0, 0.0);
        SprayPixel pixel;
        pixel.world = mul(corner, invModelView).xyz;
        pixel.position = mul(float4(pixel.world, 1.0), mvProj);
        pixel.uv = corners[i] * float2(0.5, -0.5) + 0.5;
        pixel.alphaFog = input[0].alpha.xy;
        stream.Append(pixel);
    }
    stream.RestartStrip();
}

SprayPixel VSPoint(Particle particle)
{
    FlyingParticle flying = Fly(particle);
    SprayPixel pixel;
    pixel.world = cameraPos.xyz + flying.center.xyz;
    pixel.position = mul(float4(pixel.world, 1.0), mvProj);
    pixel.uv = float2(0.5, 0.5);
    pixel.alphaFog = flying.alpha.xy;
    return pixel;
}

float4 PS(SprayPixel input) : SV_Target
{
    if (hasHeightMap) {
        float2 where = mul(float4(input.world, 1.0), heightMapMatrix).xy;
        float ground = heightMap.Sample(linearClamp, where).r;
        clip(dot(input.world, -normalize(g.xyz)) - ground);  // under the ground: hidden
    }
    float4 color = sprayTexture.Sample(linearClamp, input.uv);
    color.rgb = lerp(fogColor.rgb, color.rgb * lightColor.rgb, input.alphaFog.y);
    color.a *= input.alphaFog.x;
    return color;
}

technique11 ColorTech
{
    pass P0
    {
#ifdef POINTS_ONLY
        SetVertexShader(CompileShader(VS_PROFILE, VSPoint()));
        SetGeometryShader(NULL);
#else
        SetVertexShader(CompileShader(VS_PROFILE, VS()));
        SetGeometryShader(CompileShader(GS_PROFILE, GS()));
#endif
        SetPixelShader(CompileShader(PS_PROFILE, PS()));
    }
}

#else // DX9

#ifdef PS30
#define PS_PROFILE ps_3_0
#else
#define PS_PROFILE ps_2_0
#endif
// Each vertex is one point sprite: its start position relative to the
// floating origin and start time (POSITION), its start velocity and its size
// in world units times the viewport height in pixels (NORMAL). The particle
// flies a ballistic arc under gravity g from the start time; it fades as it
// falls back below where it started, is hidden over land where the height map
// says the ground is above it, and is fogged with distance.

float4x4 modelView;        // world to view space, without translation
float4x4 mvProj;           // world to clip space
float4x4 projection;
float4x4 heightMapMatrix;  // world to height-map texture coordinates
float4 g;                  // gravity acceleration, world, per second squared
float4 lightColor;
float4 cameraPos;          // world
float4 refOffset;          // the camera's offset from the floating origin
float4 fogColor;
float time;                // seconds since the particle time origin
float transparency;
float invSizeFactor;       // 1 / the viewport height in pixels
bool hasHeightMap;
float fogDensity;

texture sprayTexture;
texture heightMap;         // ground heights along up

sampler2D spraySampler = sampler_state { Texture = <sprayTexture>; MinFilter = Linear; MagFilter = Linear; MipFilter = Linear; AddressU = Clamp; AddressV = Clamp; };
sampler2D heightSampler = sampler_state { Texture = <heightMap>; MinFilter = Point; MagFilter = Point; AddressU = Clamp; AddressV = Clamp; };

struct Sprite {
    float4 position : POSITION;
    float size : PSIZE;
    float4 alphaFog : TEXCOORD1;  // x opacity, y fog factor, z height above the ground
};

Sprite SprayVS(float4 start : POSITION, float4 velocity : NORMAL)
{
    float age = time - start.w;
    float3 travel = velocity.xyz * age + 0.5 * g.xyz * age * age;
    float3 fromCamera = start.xyz + travel - refOffset.xyz;
    float3 up = -normalize(g.xyz);
    float worldSize = max(velocity.w * invSizeFactor, 0.0001);
    // Height above the start: the particle fades out over one size once it falls back.
    float risen = dot(travel, up);
    float opacity = transparency * saturate(1.0 + risen / worldSize) * step(0.0, age);
    float ground = -1e30;
    if (hasHeightMap) {
        float2 where = mul(float4(cameraPos.xyz + fromCamera, 1.0), heightMapMatrix).xy;
        ground = tex2Dlod(heightSampler, float4(where, 0.0, 0.0)).r;
    }

    Sprite sprite;
    sprite.position = mul(mul(float4(fromCamera, 1.0), modelView), projection);
    // The size in pixels: the world size over the distance, by the projection's scale.
    sprite.size = velocity.w * projection[1][1] * 0.5 / max(sprite.position.w, 0.0001);
    sprite.alphaFog = float4(opacity, exp(-fogDensity * length(fromCamera)), dot(cameraPos.xyz + fromCamera, up) - ground, 0.0);
    return sprite;
}

float4 SprayPS(float2 uv : TEXCOORD0, float4 alphaFog : TEXCOORD1) : COLOR
{
    clip(alphaFog.z);  // under the ground: hidden
    float4 color = tex2D(spraySampler, uv);
    color.rgb = lerp(fogColor.rgb, color.rgb * lightColor.rgb, alphaFog.y);
    color.a *= alphaFog.x;
    return color;
}

technique ColorTech
{
    pass P0
    {
        VertexShader = compile vs_3_0 SprayVS();
        PixelShader = compile PS_PROFILE SprayPS();
    }
}

#endif // DX9
