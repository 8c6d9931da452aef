// God rays: the Direct3D 11 form first, the Direct3D 9 form (fx_2_0, with DX9
// defined) after the #else.
#if !defined(DX9)
// Underwater light shafts (Direct3D 11). The god-rays object draws a lattice
// of vertical sheets under the camera: each top vertex lies on the sea
// surface, each bottom vertex (w = the effect depth) hangs below it. Here a
// sheet's vertices follow the waves: the surface point is displaced by the
// wave field, sunlight refracts into the water through the wave's normal and
// the sheet runs along the refracted ray. Light fades with the water's
// extinction along the ray and with distance from the viewer, and is added
// to what lies behind.

#if defined(DX11)
#define VS_PROFILE vs_5_0
#define PS_PROFILE ps_5_0
#elif defined(DX10)
#define VS_PROFILE vs_4_0
#define PS_PROFILE ps_4_0
#else
// Level 9 vertex shaders cannot read textures: the sheets stay straight there.
#define VS_PROFILE vs_4_0_level_9_1
#define PS_PROFILE ps_4_0_level_9_1
#define STRAIGHT_SHEETS
#endif

float4x4 mvProj;       // world to clip space
float4x4 basis;        // world to the local east, north, up frame
float4x4 invBasis;     // local frame to world
float4 origin;         // the lattice centre on the sea surface, world
float4 extinction;     // extinction coefficients of the water per colour channel, per unit length
float4 viewer;         // camera position, world
float4 sunDir;         // towards the sun, world
float4 sunColor;
float4 textureSize;    // (Lx, Ly): the FFT patch size
float4 viewDir;        // the camera's view direction, world
float spacing;         // distance between neighbouring sheets
float visibility;      // underwater visibility
float fade;            // 0 to 1: fades the whole effect in and out

Texture2D displacementMap;  // (x, y, height) displacement of the sea surface
Texture2D slopeFoamMap;     // (slope x, slope y, -, foam)

SamplerState linearWrap { Filter = MIN_MAG_MIP_LINEAR; AddressU = Wrap; AddressV = Wrap; };

static const float kAirToWater = 1.0 / 1.333;

struct RayVertex {
    float4 position : SV_Position;
    float3 world : TEXCOORD0;
    float4 light : TEXCOORD1;  // rgb: light entering at the surface; a: depth along the ray
};

RayVertex VS(float4 position : POSITION)
{
    float3 up = mul(float4(0.0, 0.0, 1.0, 0.0), invBasis).xyz;
    float3 across = float3(position.x * spacing, position.z * spacing, 0.0);
    float3 surface = origin.xyz + mul(float4(across, 0.0), invBasis).xyz;
    float3 normal = up;
    float entering = 1.0;
#ifndef STRAIGHT_SHEETS
    float2 uv = mul(float4(surface, 1.0), basis).xy / textureSize.xy;
    float3 displacement = displacementMap.SampleLevel(linearWrap, uv, 0).xyz;
    float4 slopeFoam = slopeFoamMap.SampleLevel(linearWrap, uv, 0);
    surface += mul(float4(displacement, 0.0), invBasis).xyz;
    normal = normalize(mul(float4(-slopeFoam.x, -slopeFoam.y, 1.0, 0.0), invBasis).xyz);
    entering = saturate(1.0 - slopeFoam.w);  // foam scatters the light back
#endif
    float3 ray = refract(-normalize(sunDir.xyz), normal, kAirToWater);
    if (dot(ray, up) > -0.01) ray = -up;  // a sun at or below the horizon lights the sheets straight down
    float3 world = surface + normalize(ray) * position.w;

    RayVertex output;
    output.position = mul(float4(world, 1.0), mvProj);
    output.world = world;
    output.light = float4(sunColor.rgb * entering * saturate(dot(sunDir.xyz, up)), position.w);
    return output;
}

float4 PS(RayVertex input) : SV_Target
{
    float3 transmitted = input.light.rgb * exp(-extinction.rgb * input.light.a);
    float distance = length(input.world - viewer.xyz);
    // Visibility is where contrast falls to 2 %: exp(-3.912) = 0.02.
    float seen = exp(-3.912 * distance / max(visibility, 0.001));
    // Sheets seen edge-on add up more light than those seen face-on.
    float3 toEye = normalize(viewer.xyz - input.world);
    float edge = 1.0 - abs(dot(toEye, normalize(viewDir.xyz)));
    float strength = 0.05 * fade * seen * (0.5 + 0.5 * edge);
    return float4(transmitted, strength);
}

technique11 ColorTech
{
    pass P0
    {
        SetVertexShader(CompileShader(VS_PROFILE, VS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(PS_PROFILE, PS()));
    }
}

#else // DX9

#ifdef PS30
#define PS_PROFILE ps_3_0
#else
#define PS_PROFILE ps_2_0
#endif
// The god-rays object draws a lattice of vertical sheets under the camera:
// each top vertex lies on the sea surface, each bottom vertex (w = the effect
// depth) hangs below it. A sheet's vertices follow the waves: the surface
// point is displaced by the wave field, sunlight refracts into the water
// through the wave's normal and the sheet runs along the refracted ray. Light
// fades with the water's extinction along the ray and with distance from the
// viewer, and is added to what lies behind.

float4x4 mvProj;       // world to clip space
float4x4 basis;        // world to the local east, north, up frame
float4x4 invBasis;     // local frame to world
float4 origin;         // the lattice centre on the sea surface, world
float4 extinction;     // extinction coefficients of the water per colour channel, per unit length
float4 viewer;         // camera position, world
float4 sunDir;         // towards the sun, world
float4 sunColor;
float4 textureSize;    // (Lx, Ly): the FFT patch size
float4 viewDir;        // the camera's view direction, world
float spacing;         // distance between neighbouring sheets
float visibility;      // underwater visibility
float fade;            // 0 to 1: fades the whole effect in and out

texture displacementMap;  // (x, y, height) displacement of the sea surface
texture slopeFoamMap;     // (slope x, slope y, -, foam)

sampler2D displacementSampler = sampler_state { Texture = <displacementMap>; MinFilter = Linear; MagFilter = Linear; MipFilter = None; AddressU = Wrap; AddressV = Wrap; };
sampler2D slopeFoamSampler = sampler_state { Texture = <slopeFoamMap>; MinFilter = Linear; MagFilter = Linear; MipFilter = None; AddressU = Wrap; AddressV = Wrap; };

static const float kAirToWater = 1.0 / 1.333;

struct RayVertex {
    float4 position : POSITION;
    float3 world : TEXCOORD0;
    float4 light : TEXCOORD1;  // rgb: light entering at the surface; a: depth along the ray
};

RayVertex RaysVS(float4 position : POSITION)
{
    float3 up = mul(float4(0.0, 0.0, 1.0, 0.0), invBasis).xyz;
    float3 across = float3(position.x * spacing, position.z * spacing, 0.0);
    float3 surface = origin.xyz + mul(float4(across, 0.0), invBasis).xyz;
    float2 uv = mul(float4(surface, 1.0), basis).xy / textureSize.xy;
    float3 displacement = tex2Dlod(displacementSampler, float4(uv, 0.0, 0.0)).xyz;
    float4 slopeFoam = tex2Dlod(slopeFoamSampler, float4(uv, 0.0, 0.0));
    surface += mul(float4(displacement, 0.0), invBasis).xyz;
    float3 normal = normalize(mul(float4(-slopeFoam.x, -slopeFoam.y, 1.0, 0.0), invBasis).xyz);
    float entering = saturate(1.0 - slopeFoam.w);  // foam scatters the light back
    float3 ray = refract(-normalize(sunDir.xyz), normal, kAirToWater);
    if (dot(ray, up) > -0.01) ray = -up;  // a sun at or below the horizon lights the sheets straight down
    float3 world = surface + normalize(ray) * position.w;

    RayVertex output;
    output.position = mul(float4(world, 1.0), mvProj);
    output.world = world;
    output.light = float4(sunColor.rgb * entering * saturate(dot(sunDir.xyz, up)), position.w);
    return output;
}

float4 RaysPS(RayVertex input) : COLOR
{
    float3 transmitted = input.light.rgb * exp(-extinction.rgb * input.light.a);
    float distance = length(input.world - viewer.xyz);
    // Visibility is where contrast falls to 2 %: exp(-3.912) = 0.02.
    float seen = exp(-3.912 * distance / max(visibility, 0.001));
    // Sheets seen edge-on add up more light than those seen face-on.
    float3 toEye = normalize(viewer.xyz - input.world);
    float edge = 1.0 - abs(dot(toEye, normalize(viewDir.xyz)));
    float strength = 0.05 * fade * seen * (0.5 + 0.5 * edge);
    return float4(transmitted, strength);
}

technique ColorTech
{
    pass P0
    {
        VertexShader = compile vs_3_0 RaysVS();
        PixelShader = compile PS_PROFILE RaysPS();
    }
}

#endif // DX9
