#pragma once
// A small fx_2_0 effect with a parameter of every kind the renderer writes,
// a sampler bound to a texture parameter, and a pass that sets shaders and
// two render states.
inline const char* TestEffectSource()
{
    return R"(
float4x4 mvProj;
float3x3 basis;
float4 color = float4(0.25, 0.5, 0.75, 1.0);
float3 cameraPos;
float fogDensity;
bool depthOnly;
int count;
texture heightMap;
sampler2D heightSampler = sampler_state {
    Texture = <heightMap>;
    MinFilter = Linear;
    MagFilter = Linear;
    AddressU = Clamp;
};
struct Wave { float amplitude; float3 position; };
Wave waves[3];

float4 VS(float4 position : POSITION) : POSITION { return mul(position, mvProj); }
float4 PS() : COLOR { return color * tex2D(heightSampler, float2(0.5, 0.5)); }

technique ColorTech
{
    pass P0
    {
        VertexShader = compile vs_3_0 VS();
        PixelShader = compile ps_3_0 PS();
        ZWriteEnable = false;
        CullMode = None;
    }
}
)";
}
