// The Direct3D 9 effect files (the four generated grid and patch effects and
// the DX9 forms of the particle, decal and god-rays effects) compile with
// the renderer's own macro tables, hold every parameter the renderer writes
// with the kind it writes, take the renderer's vertex declarations, and their
// shader code passes a real HLSL front end.
#include "d3d9/base/ResourcesDirectX9.h"
#include "support/DX9OceanScene.h"
#include "support/HlslCheck.h"

#include <Marova/Configuration.h>

#include <HalvaneFX/Preprocessor.h>

#include <fstream>
#include <sstream>

using namespace Marova;

namespace {

// How strictly a parameter is checked, not its exact HLSL type: the compile test wants one float
// from a Scalar, two or more from a Vector, nine or more from a Matrix, a readable texture from a
// Texture and an element 24 from an Array.
enum Kind { Scalar, Vector, Matrix, Texture, Array };

// The name is a plain pointer to a literal, so == between two of them would compare addresses; the
// compile test wraps one side in std::string to compare the text.
struct Parameter {
    const char* name;
    Kind kind;
};

// Shared by the four grid and patch files. The list is built on the first call and returned by
// reference; Files copies it, so the entry added for the patch files does not reach the shared
// list.
const std::vector<Parameter>& GridParameters()
{
    static const std::vector<Parameter> parameters = {
        {"invModelviewProj", Matrix}, {"plane", Vector}, {"radii", Vector}, {"oneOverRadii", Vector},
        {"basis", Matrix}, {"invBasis", Matrix}, {"north", Vector}, {"cameraPos", Vector}, {"gridSize", Scalar},
        {"gridScale", Matrix}, {"fogColor", Vector}, {"fogDensity", Scalar}, {"fogDensityBelow", Scalar},
        {"cubeMapMatrix", Matrix}, {"planarReflectionMapMatrix", Matrix}, {"floorPlanePoint", Vector},
        {"floorPlaneNormal", Vector}, {"planarHeight", Scalar}, {"planarAdjust", Scalar},
        {"referenceLocation", Vector}, {"east", Vector}, {"northPole", Vector}, {"modelview", Matrix},
        {"projection", Matrix}, {"depthOffset", Scalar}, {"underwater", Scalar}, {"zNearFar", Vector},
        {"reflectivityScale", Scalar}, {"transparency", Scalar}, {"hasHeightMap", Scalar}, {"heightMap", Texture},
        {"heightMapMatrix", Matrix}, {"hasDepthMap", Scalar}, {"depthMap", Texture}, {"seaLevel", Scalar},
        {"planarReflectionBlend", Scalar}, {"depthOnly", Scalar}, {"doubleRefractionColor", Vector},
        {"doubleRefractionIntensity", Scalar}, {"oneOverGamma", Scalar}, {"sunIntensity", Scalar},
        {"kexp", Scalar}, {"breakerWavelength", Scalar}, {"breakerWavelengthVariance", Scalar},
        {"breakerDirection", Vector}, {"breakerAmplitude", Scalar}, {"breakerPhaseConstant", Scalar},
        {"surgeDepth", Scalar}, {"steepnessVariance", Scalar}, {"breakerDepthFalloff", Scalar},
        // The lighting model's.
        {"L", Vector}, {"lightColor", Vector}, {"ambientColor", Vector}, {"refractColor", Vector},
        {"cubeMap", Texture}, {"shininess", Scalar}, {"foamTex", Texture}, {"foamScale", Scalar},
        {"noiseTex", Texture}, {"hasEnvMap", Scalar}, {"hasPlanarReflectionMap", Scalar},
        {"planarReflectionMap", Texture}, {"planarReflectionDisplacementScale", Scalar}, {"foamBlend", Scalar},
        {"washTex", Texture}, {"breakerTex", Texture}, {"hullWakeTexture", Texture},
        // The water model's.
        {"displacementMap", Texture}, {"slopeFoamMap", Texture}, {"textureSize", Vector},
        {"noiseAmplitude", Scalar}, {"invNoiseDistance", Scalar}, {"invDampingDistance", Scalar},
        {"textureLODBias", Scalar}, {"time", Scalar},
        // The wake manager's.
        {"doWakes", Scalar}, {"washLength", Scalar}, {"displacementTexture", Texture}, {"numPropWashes", Scalar},
        {"numKelvinWakes", Scalar}, {"numCircularWaves", Scalar}, {"circularWaves", Array}, {"wakes", Array},
        {"washes", Array}};
    return parameters;
}

// The declaration is kept without its end marker; the compile test appends D3DDECL_END before it
// creates the vertex declaration.
struct EffectFile {
    std::string name;
    std::vector<Parameter> parameters;
    std::vector<D3DVERTEXELEMENT9> declaration;
};

// Both tests walk this table, so an effect file is covered by them once it has an entry here. The
// table is built afresh on each call.
std::vector<EffectFile> Files()
{
    const D3DVERTEXELEMENT9 float2Position = {0, 0, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_POSITION, 0};
    const D3DVERTEXELEMENT9 float3Position = {0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0};
    const D3DVERTEXELEMENT9 float4Position = {0, 0, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_POSITION, 0};
    // Offset 16 is the end of the four-float position (4 x 4 bytes). With this second float4 a
    // particle vertex takes 32 bytes, the stride the compile test binds.
    const D3DVERTEXELEMENT9 float4Normal = {0, 16, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_NORMAL, 0};
    // The patch effects are held to the grid's parameters plus a model matrix, and their vertices
    // carry three floats where the grid's carry two.
    std::vector<Parameter> patch = GridParameters();
    patch.push_back({"modelMatrix", Matrix});
    return {
        {"flat-fft.fx", GridParameters(), {float2Position}},
        {"ellipsoid-fft.fx", GridParameters(), {float2Position}},
        {"flat-fft-patch.fx", patch, {float3Position}},
        {"ellipsoid-fft-patch.fx", patch, {float3Position}},
        {"particle.fx",
         {{"modelView", Matrix}, {"mvProj", Matrix}, {"projection", Matrix}, {"g", Vector}, {"time", Scalar},
          {"sprayTexture", Texture}, {"lightColor", Vector}, {"transparency", Scalar}, {"cameraPos", Vector},
          {"heightMap", Texture}, {"heightMapMatrix", Matrix}, {"hasHeightMap", Scalar}, {"invSizeFactor", Scalar},
          {"refOffset", Vector}, {"fogColor", Vector}, {"fogDensity", Scalar}},
         {float4Position, float4Normal}},
        {"decal.fx",
         {{"inverseView", Matrix}, {"decalTexture", Texture}, {"decalMatrix", Matrix}, {"depthTexture", Texture},
          {"mvProj", Matrix}, {"inverseViewport", Vector}, {"projMatrix", Matrix}, {"viewport", Vector},
          {"inverseProjection", Matrix}, {"depthOffset", Scalar}, {"alpha", Scalar}, {"lightColor", Vector},
          {"fogColor", Vector}, {"fogDensity", Scalar}, {"depthRange", Vector}},
         {float4Position}},
        {"godrays.fx",
         {{"mvProj", Matrix}, {"origin", Vector}, {"spacing", Scalar}, {"extinction", Vector}, {"viewer", Vector},
          {"sunDir", Vector}, {"sunColor", Vector}, {"basis", Matrix}, {"invBasis", Matrix},
          {"displacementMap", Texture}, {"slopeFoamMap", Texture}, {"textureSize", Vector}, {"viewDir", Vector},
          {"visibility", Scalar}, {"fade", Scalar}},
         {float4Position}},
    };
}

// A file that cannot be opened gives an empty string, not an error, which is why the compile test
// asserts that the source is not empty.
std::string ReadResource(const std::string& name)
{
    std::ifstream file(std::string(HALVANE_RESOURCE_DIR) + "/ocean/" + name, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// True for the four names that contain "fft", false for particle.fx, decal.fx and godrays.fx. The
// answer goes into the request for the macro table, so a further grid effect would need "fft" in
// its name.
bool IsGrid(const std::string& name) { return name.find("fft") != std::string::npos; }

// Every switch of the macro table on, so every branch of the files compiles.
void SwitchEverythingOn()
{
    // The settings outlive this call, so both tests clear the configuration at the start of each
    // round. A new switch in the macro table needs its key here for its branch to be compiled.
    for (const char* key : {"enable-specular-sparkle", "high-altitude-effects", "wake-propeller-backwash",
                            "wake-kelvin-wakes", "detail-displacement", "per-fragment-prop-wash"})
        Configuration::Set(key, "yes");
}

// The table carries no count: it ends at the first entry with a null name. A null table gives an
// empty list.
std::vector<HalvaneFX::MacroDefinition> Definitions(const D3DXMACRO* table)
{
    std::vector<HalvaneFX::MacroDefinition> macros;
    for (const D3DXMACRO* macro = table; macro && macro->Name; ++macro) macros.push_back({macro->Name, macro->Definition});
    return macros;
}

} // namespace

using DX9OceanEffectsTest = MarovaTest::DX9OceanScene;

// Four rounds: pixel shader 3.0 and 2.0, each with the switches off and then on. In a round a file
// is compiled, its parameters are looked up and one point is drawn through its first pass. A
// failed EXPECT lets the round go on; a failed ASSERT ends the whole test.
TEST_F(DX9OceanEffectsTest, EveryFileCompilesWithTheRenderersMacrosAndHoldsItsParameters)
{
    for (bool ps30 : {true, false}) {
        for (bool everything : {false, true}) {
            SCOPED_TRACE(std::string(ps30 ? "pixel shader 3.0" : "pixel shader 2.0") + (everything ? ", every switch on" : ""));
            // Clearing comes first because the rounds run off, on, off, on: without it the third
            // would inherit the switches of the second. The switches must be in place before the
            // macro table is asked for.
            Configuration::Clear();
            if (everything) SwitchEverythingOn();
            D3D9Test::DeviceOptions options;
            if (!ps30) options.adapter.pixelShaderVersion = D3DPS_VERSION(2, 0);
            Recreate(options);
            for (const EffectFile& file : Files()) {
                SCOPED_TRACE(file.name);
                const std::string source = ReadResource(file.name);
                ASSERT_FALSE(source.empty());
                // Decals need pixel shader 3.0: the manager is not made without it.
                if (!ps30 && file.name != "particle.fx" && file.name != "godrays.fx" && !IsGrid(file.name)) continue;
                const D3DXMACRO* macros = GetDX9ShaderMacros(device, false, IsGrid(file.name));
                ID3DXEffect* effect = nullptr;
                ID3DXBuffer* errors = nullptr;
                // The length counts the terminating null of c_str(), hence the size plus one.
                const HRESULT result = D3DXCreateEffect(device, source.c_str(), static_cast<UINT>(source.size() + 1),
                                                        macros, nullptr, 0, nullptr, &effect, &errors);
                // The error buffer can be null, so it is tested before its text is read.
                ASSERT_EQ(result, D3D_OK) << (errors ? static_cast<const char*>(errors->GetBufferPointer()) : "");
                for (const Parameter& parameter : file.parameters) {
                    // Searching backwards from position 0 can match only at the start, so this is
                    // a prefix test. It takes breakerWavelength and its relatives, breakerTex
                    // included; the three names without the prefix are listed one by one.
                    const bool breaking = std::string(parameter.name).rfind("break", 0) == 0 || parameter.name == std::string("kexp")
                                          || parameter.name == std::string("surgeDepth")
                                          || parameter.name == std::string("steepnessVariance");
                    if (breaking && !ps30) continue;  // BREAKING_WAVES needs pixel shader 3.0
                    const D3D9Test::EffectValues values = D3D9Test::CurrentValues(effect);
                    ASSERT_TRUE(values.Has(parameter.name)) << parameter.name;
                    // Lower bounds leave room for the shader's choice of type: a Matrix may be 3x3
                    // (9 floats) or 4x4 (16), a Vector anything from float2 up. A Scalar must be
                    // exactly one value.
                    switch (parameter.kind) {
                    case Texture: EXPECT_NO_THROW(values.Texture(parameter.name)) << parameter.name; break;
                    // Elements count from zero, so this passes for an array of 25 or more, the
                    // wake manager's default limit, and fails for one of 24.
                    case Array: EXPECT_NE(effect->GetParameterElement(parameter.name, 24), nullptr) << parameter.name; break;
                    case Matrix: EXPECT_GE(values.Values(parameter.name).size(), 9u) << parameter.name; break;
                    case Vector: EXPECT_GE(values.Values(parameter.name).size(), 2u) << parameter.name; break;
                    case Scalar: EXPECT_EQ(values.Values(parameter.name).size(), 1u) << parameter.name; break;
                    }
                }
                // The pass's vertex shader takes the renderer's declaration.
                std::vector<D3DVERTEXELEMENT9> elements = file.declaration;
                elements.push_back(D3DDECL_END());
                IDirect3DVertexDeclaration9* declaration = nullptr;
                ASSERT_EQ(device->CreateVertexDeclaration(elements.data(), &declaration), D3D_OK);
                IDirect3DVertexBuffer9* buffer = nullptr;
                // Nothing is written into the buffer: the test looks at the result of the draw,
                // not at its output. At a stride of 32 bytes it has room for 128 vertices, and one
                // is drawn.
                device->CreateVertexBuffer(4096, 0, 0, D3DPOOL_MANAGED, &buffer, nullptr);
                device->SetVertexDeclaration(declaration);
                device->SetStreamSource(0, buffer, 0, 32);
                device->BeginScene();
                UINT passes = 0;
                // The draw has to sit between BeginPass and EndPass, where the shaders of the pass
                // are the ones in force.
                effect->Begin(&passes, 0);
                effect->BeginPass(0);
                EXPECT_EQ(device->DrawPrimitive(D3DPT_POINTLIST, 0, 1), D3D_OK);
                effect->EndPass();
                effect->End();
                device->EndScene();
                // The device holds on to the bound stream and declaration, so both are unbound
                // before the test gives up its own references.
                device->SetStreamSource(0, nullptr, 0, 0);
                device->SetVertexDeclaration(nullptr);
                buffer->Release();
                declaration->Release();
                effect->Release();
                if (errors) errors->Release();
            }
        }
    }
}

// Takes the same files through a second compiler, once with the switches off and once with them
// on. The pixel shader version is not varied here.
TEST_F(DX9OceanEffectsTest, ShaderCodePassesAnHlslFrontEnd)
{
    if (!HlslCheck::Available()) GTEST_SKIP() << "glslangValidator (glslang-tools) is not installed";
    TestSupport::ScratchFolder scratch;
    for (bool everything : {false, true}) {
        Configuration::Clear();
        if (everything) SwitchEverythingOn();
        for (const EffectFile& file : Files()) {
            // The second argument is true here and false in the compile test, so the two tests do
            // not ask for the same table.
            const std::vector<HalvaneFX::MacroDefinition> macros =
                Definitions(GetDX9ShaderMacros(device, true, IsGrid(file.name)));
            const std::string failures = HlslCheck::Check(ReadResource(file.name), file.name, macros,
                                                          scratch.Path() + file.name + ".hlsl", {}, true);
            // An empty string means the file passed; otherwise the text tells what failed. As an
            // EXPECT, one bad file does not hide the next.
            EXPECT_EQ(failures, "") << file.name << (everything ? " with every switch on" : "");
        }
    }
}
