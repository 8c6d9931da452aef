/*
 * Supplies one small HLSL source with an entry point for each shader stage, and a fixture that
 * compiles each entry and creates its shader on a fresh device before every test. The shaders and
 * the vertex bytecode live in one struct, which owns a reference to each and gives them back
 * before the base fixture checks that the device has gone.
 */
#pragma once
// One shader of each stage, compiled from a small source, for tests that
// bind them.
#include "HeadlessDevice.h"

// All stages share this text, and the entry name given to the compiler picks one. GS appends no
// vertices, so a draw with it bound rasterizes nothing. CS runs 64 threads a group, so Dispatch(2,
// 1, 1) would run 128.
inline const char* StageShaderSource()
{
    return R"(
struct V { float3 position : POSITION; float2 uv : TEXCOORD0; };
float4 VS(V v) : SV_Position { return float4(v.position, 1); }
float4 PS(float4 p : SV_Position) : SV_Target { return 1; }
[maxvertexcount(3)] void GS(triangle float4 p[3] : SV_Position, inout TriangleStream<float4> s) { }
struct PatchConstants { float edges[3] : SV_TessFactor; float inside : SV_InsideTessFactor; };
PatchConstants Constants() { PatchConstants c; return c; }
[domain("tri")] [partitioning("integer")] [outputtopology("triangle_cw")] [outputcontrolpoints(3)] [patchconstantfunc("Constants")]
float4 HS(InputPatch<float4, 3> p, uint i : SV_OutputControlPointID) : POSITION { return p[i]; }
[domain("tri")] float4 DS(PatchConstants c, float3 uvw : SV_DomainLocation, const OutputPatch<float4, 3> p) : SV_Position { return p[0]; }
[numthreads(8, 8, 1)] void CS(uint3 id : SV_DispatchThreadID) { }
)";
}

struct StageShaders {
    ID3D11VertexShader* vs = nullptr;
    ID3D11HullShader* hs = nullptr;
    ID3D11DomainShader* ds = nullptr;
    ID3D11GeometryShader* gs = nullptr;
    ID3D11PixelShader* ps = nullptr;
    ID3D11ComputeShader* cs = nullptr;  // only where the device records compute work
    // Kept after the shader is made because Direct3D 11 checks an input layout against the vertex
    // shader's bytecode.
    ID3DBlob* vsCode = nullptr;

    void Release()
    {
        // The list type is spelled out because the members are pointers to different interfaces,
        // which a plain braced list could not deduce a common type from.
        for (IUnknown* object : std::initializer_list<IUnknown*>{vs, hs, ds, gs, ps, cs, vsCode})
            if (object) object->Release();
        *this = StageShaders();
    }
};

// The fixture with a compute-recording device and one shader of each stage.
class StageShaderDevice : public HeadlessDevice {
protected:
    void SetUp() override
    {
        HeadlessDevice::SetUp();
        D3D11Test::DeviceOptions options;
        options.recordComputeWork = true;
        // Replaces the device the base made, so it has to come before any shader is created.
        Recreate(options);
        shaders.vsCode = Code("vs_5_0", "VS");
        device->CreateVertexShader(shaders.vsCode->GetBufferPointer(), shaders.vsCode->GetBufferSize(), nullptr, &shaders.vs);
        ID3DBlob* blob = Code("hs_5_0", "HS");
        device->CreateHullShader(blob->GetBufferPointer(), blob->GetBufferSize(), nullptr, &shaders.hs);
        blob->Release();
        blob = Code("ds_5_0", "DS");
        device->CreateDomainShader(blob->GetBufferPointer(), blob->GetBufferSize(), nullptr, &shaders.ds);
        blob->Release();
        blob = Code("gs_5_0", "GS");
        device->CreateGeometryShader(blob->GetBufferPointer(), blob->GetBufferSize(), nullptr, &shaders.gs);
        blob->Release();
        blob = Code("ps_5_0", "PS");
        device->CreatePixelShader(blob->GetBufferPointer(), blob->GetBufferSize(), nullptr, &shaders.ps);
        blob->Release();
        blob = Code("cs_5_0", "CS");
        device->CreateComputeShader(blob->GetBufferPointer(), blob->GetBufferSize(), nullptr, &shaders.cs);
        blob->Release();
    }

    void TearDown() override
    {
        // Must come before the base's teardown, which expects the device's last reference to go; a
        // live shader would hold one.
        shaders.Release();
        HeadlessDevice::TearDown();
    }

    // The caller owns the returned blob. A failed compile is reported with the compiler's own
    // text.
    ID3DBlob* Code(const char* profile, const char* entry)
    {
        std::string errors;
        ID3DBlob* blob = Compile(StageShaderSource(), profile, entry, {}, &errors);
        EXPECT_NE(blob, nullptr) << errors;
        return blob;
    }

    StageShaders shaders;
};
