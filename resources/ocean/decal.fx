// Decals: the Direct3D 11 form first, the Direct3D 9 form (fx_2_0, with DX9
// defined) after the #else.
#if !defined(DX9)
// Decals on the sea (Direct3D 11). The decal manager draws a box around each
// decal; every pixel the box covers looks up the sea surface behind it in the
// ocean depth texture that the projected grid's depth pass rendered, takes
// that surface point into the decal's texture space and shows the decal there.
//
// Positions are camera-relative world positions: inverseView has no
// translation and decalMatrix is relative to the camera position.

#if defined(DX11)
#define VS_PROFILE vs_5_0
#define PS_PROFILE ps_5_0
#elif defined(DX10)
#define VS_PROFILE vs_4_0
#define PS_PROFILE ps_4_0
#else
#define VS_PROFILE vs_4_0_level_9_1
#define PS_PROFILE ps_4_0_level_9_1
#endif

// The sea's normalised device depth (clip z / w, including the grid's depth
// offset) as the grid's depth-only pass writes it; the far value where no sea was drawn.
Texture2D depthTexture;
Texture2D decalTexture;

float4x4 inverseView;        // view to camera-relative world
float4x4 decalMatrix;        // camera-relative world to decal texture space (u, v in x, y)
float4x4 mvProj;             // box vertices to clip space
float4x4 projMatrix;
float4x4 inverseProjection;  // clip to view
float4 inverseViewport;      // (1 / width, 1 / height, 0, 1)
float4 viewport;             // (x, y, width, height)
float4 lightColor;
float4 fogColor;
float4 depthRange;           // x: near, y: far normalised device depth
float depthOffset;           // the grid's depth offset, in normalised device depth
float alpha;
float fogDensity;

SamplerState pointClamp { Filter = MIN_MAG_MIP_POINT; AddressU = Clamp; AddressV = Clamp; };
SamplerState linearClamp { Filter = MIN_MAG_MIP_LINEAR; AddressU = Clamp; AddressV = Clamp; };

struct DecalVertex {
    float4 position : SV_Position;
};

DecalVertex VS(float4 position : POSITION)
{
    DecalVertex output;
    output.position = mul(position, mvProj);
    return output;
}

float4 PS(DecalVertex input) : SV_Target
{
    // Where the pixel lies in the viewport, 0 to 1, top row first.
    float2 screen = (input.position.xy - viewport.xy) * inverseViewport.xy;
    float depth = depthTexture.Sample(pointClamp, screen).r;
    clip(depthRange.y - depth - 0.000001);  // no sea behind this pixel

    float4 device = float4(screen.x * 2.0 - 1.0, 1.0 - screen.y * 2.0, depth - depthOffset, 1.0);
    float4 view = mul(device, inverseProjection);
    view /= view.w;
    float3 surface = mul(float4(view.xyz, 0.0), inverseView).xyz;

    float2 uv = mul(float4(surface, 1.0), decalMatrix).xy;
    clip(float4(uv, 1.0 - uv));  // outside the decal

    float4 color = decalTexture.Sample(linearClamp, uv);
    color.rgb *= lightColor.rgb;
    color.a *= alpha;
    float fog = exp(-fogDensity * length(surface));
    color.rgb = lerp(fogColor.rgb, color.rgb, fog);
    return color;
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

// The decal manager draws a box around each decal; every pixel the box
// covers looks up the sea surface behind it in the ocean depth texture that
// the projected grid's depth pass rendered (normalised device depth, the
// grid's depth offset included; the far value where no sea was drawn), takes
// that surface point into the decal's texture space and shows the decal there.

texture depthTexture;
texture decalTexture;

float4x4 inverseView;        // view to camera-relative world
float4x4 decalMatrix;        // camera-relative world to decal texture space (u, v in x, y)
float4x4 mvProj;             // box vertices to clip space
float4x4 projMatrix;
float4x4 inverseProjection;  // clip to view
float4 inverseViewport;      // (1 / width, 1 / height, 0, 1)
float4 viewport;             // (x, y, width, height)
float4 lightColor;
float4 fogColor;
float4 depthRange;           // x: near, y: far normalised device depth
float depthOffset;
float alpha;
float fogDensity;

sampler2D depthSampler = sampler_state { Texture = <depthTexture>; MinFilter = Point; MagFilter = Point; MipFilter = None; AddressU = Clamp; AddressV = Clamp; };
sampler2D decalSampler = sampler_state { Texture = <decalTexture>; MinFilter = Linear; MagFilter = Linear; MipFilter = Linear; AddressU = Clamp; AddressV = Clamp; };

float4 DecalVS(float4 position : POSITION) : POSITION
{
    return mul(position, mvProj);
}

float4 DecalPS(float2 pixel : VPOS) : COLOR
{
    // Where the pixel lies in the viewport, 0 to 1, top row first.
    float2 screen = (pixel + 0.5 - viewport.xy) * inverseViewport.xy;
    float depth = tex2D(depthSampler, screen).r;
    clip(depthRange.y - depth - 0.000001);  // no sea behind this pixel

    float4 device = float4(screen.x * 2.0 - 1.0, 1.0 - screen.y * 2.0, depth - depthOffset, 1.0);
    float4 view = mul(device, inverseProjection);
    view /= view.w;
    float3 surface = mul(float4(view.xyz, 0.0), inverseView).xyz;

    float2 uv = mul(float4(surface, 1.0), decalMatrix).xy;
    clip(float4(uv, 1.0 - uv));  // outside the decal

    float4 color = tex2D(decalSampler, uv);
    color.rgb *= lightColor.rgb;
    color.a *= alpha;
    float fog = exp(-fogDensity * length(surface));
    color.rgb = lerp(fogColor.rgb, color.rgb, fog);
    return color;
}

technique ColorTech
{
    pass P0
    {
        VertexShader = compile vs_3_0 DecalVS();
        PixelShader = compile ps_3_0 DecalPS();
    }
}

#endif // DX9
