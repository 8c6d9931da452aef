// The ocean's Direct3D 11 effect files (resources/ocean) compile at every
// feature level with the renderer's macros, hold the variables the renderer
// looks up with the kinds it writes, take the vertex layouts it makes, and
// their shader code passes a real HLSL front end.
#include "support/HeadlessDevice.h"
#include "support/HlslCheck.h"

#include <TestSupport/ScratchFolder.h>

#include <fstream>
#include <sstream>

namespace {

// The interface a variable must convert to: S scalar, V vector, M matrix and R shader resource, as
// KindMatches tests them.
enum Kind { S, V, M, R };

struct Variable {
    const char* name;
    Kind kind;
};

// What one effect file must offer: variables with their kinds, and a vertex layout that its pass
// must accept.
struct EffectFile {
    const char* name;
    std::vector<Variable> variables;
    std::vector<D3D11_INPUT_ELEMENT_DESC> layout;
};

const D3D11_INPUT_ELEMENT_DESC kPosition4 = {"POSITION", 0, DXGI_FORMAT_R32G32B32A32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0};
// Starts at byte 16, right behind the four floats of the position in the same slot, so the two
// elements describe one 32-byte interleaved vertex.
const D3D11_INPUT_ELEMENT_DESC kNormal4 = {"NORMAL", 0, DXGI_FORMAT_R32G32B32A32_FLOAT, 0, 16, D3D11_INPUT_PER_VERTEX_DATA, 0};

const std::vector<EffectFile>& Files()
{
    // Built on the first call and shared by the tests after that; the returned reference stays
    // good for the rest of the run.
    static const std::vector<EffectFile> files = {
        {"decal.fx",
         {{"depthTexture", R}, {"decalTexture", R}, {"inverseView", M}, {"decalMatrix", M}, {"mvProj", M}, {"projMatrix", M},
          {"inverseProjection", M}, {"inverseViewport", V}, {"viewport", V}, {"lightColor", V}, {"fogColor", V},
          {"depthRange", V}, {"depthOffset", S}, {"alpha", S}, {"fogDensity", S}},
         {kPosition4}},
        {"godrays.fx",
         {{"mvProj", M}, {"basis", M}, {"invBasis", M}, {"origin", V}, {"extinction", V}, {"viewer", V}, {"sunDir", V},
          {"sunColor", V}, {"textureSize", V}, {"viewDir", V}, {"spacing", S}, {"visibility", S}, {"fade", S},
          {"displacementMap", R}, {"slopeFoamMap", R}},
         {kPosition4}},
        {"particle.fx",
         {{"mvProj", M}, {"modelView", M}, {"invModelView", M}, {"heightMapMatrix", M}, {"g", V}, {"lightColor", V},
          {"cameraPos", V}, {"refOffset", V}, {"fogColor", V}, {"time", S}, {"transparency", S}, {"hasHeightMap", S},
          {"fogDensity", S}, {"sprayTexture", R}, {"heightMap", R}},
         {kPosition4, kNormal4}},
    };
    return files;
}

// A file that cannot be opened gives an empty string, not an error, so the caller has to check for
// that. Binary mode keeps the line endings as they are on disk.
std::string ReadResource(const std::string& name)
{
    std::ifstream file(std::string(HALVANE_RESOURCE_DIR) + "/ocean/" + name, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// False means either that the name is missing or that the variable has another kind; the caller
// cannot tell which from the result.
bool KindMatches(ID3DX11EffectVariable* variable, Kind kind)
{
    switch (kind) {
    case S: return variable->AsScalar()->IsValid();
    case V: return variable->AsVector()->IsValid();
    case M: return variable->AsMatrix()->IsValid();
    case R: return variable->AsShaderResource()->IsValid();
    }
    // Reached only by a value outside the enumeration.
    return false;
}

} // namespace

using OceanEffectsTest = HeadlessDevice;

TEST_F(OceanEffectsTest, EveryFileBuildsAtEveryFeatureLevelWithTheRenderersVariables)
{
    struct Level {
        D3D_FEATURE_LEVEL level;
        const char* macro;
    };
    // Each level is paired with the macro that goes with it, and every file is built on a fresh
    // device at that level.
    for (const Level& level : {Level{D3D_FEATURE_LEVEL_9_1, "DX10LEVEL9"}, Level{D3D_FEATURE_LEVEL_10_0, "DX10"},
                               Level{D3D_FEATURE_LEVEL_11_0, "DX11"}}) {
        D3D11Test::DeviceOptions options;
        options.featureLevel = level.level;
        Recreate(options);
        for (const EffectFile& file : Files()) {
            // Adds the file and macro to failure messages, which would otherwise look alike for
            // every round of the loops.
            SCOPED_TRACE(std::string(file.name) + " " + level.macro);
            std::string source = ReadResource(file.name);
            ASSERT_FALSE(source.empty());
            // The string handed over is one character longer than the file and ends in a null that
            // counts towards its length, so the compile has to accept that.
            ID3DX11Effect* effect = MakeEffect(source + '\0', {{level.macro, "1"}, {"PS30", "1"}});
            ASSERT_NE(effect, nullptr);
            // These checks are not fatal, so one run lists every variable that is missing or of
            // the wrong kind.
            for (const Variable& variable : file.variables)
                EXPECT_TRUE(KindMatches(effect->GetVariableByName(variable.name), variable.kind)) << variable.name;
            ID3DX11EffectPass* pass = effect->GetTechniqueByName("ColorTech")->GetPassByIndex(0);
            D3DX11_PASS_DESC desc;
            ASSERT_EQ(pass->GetDesc(&desc), S_OK);
            // Starts as null because the creation check below does not stop the test, and the
            // release further down depends on it.
            ID3D11InputLayout* layout = nullptr;
            EXPECT_EQ(device->CreateInputLayout(file.layout.data(), static_cast<UINT>(file.layout.size()), desc.pIAInputSignature,
                                                desc.IAInputSignatureSize, &layout),
                      S_OK);
            EXPECT_EQ(pass->Apply(0, context), S_OK);
            // Unbinds what the pass set before its effect is released and the next file's effect
            // is applied to the same context.
            context->ClearState();
            if (layout) layout->Release();
            effect->Release();
        }
    }
}

TEST_F(OceanEffectsTest, ShaderCodePassesAnHlslFrontEnd)
{
    // The check needs an external program, so without it the test counts as skipped, not failed.
    if (!HlslCheck::Available()) GTEST_SKIP() << "glslangValidator (glslang-tools) is not installed";
    TestSupport::ScratchFolder scratch;
    for (const EffectFile& file : Files()) {
        // Two macros are tried here, against three in the build test above; DX10 is not among
        // them.
        for (const char* macro : {"DX11", "DX10LEVEL9"}) {
            // Check returns its complaints as text, and an empty string means the code passed.
            // Both macros of a file use the same output path, so the second run reuses the name of
            // the first.
            std::string failures = HlslCheck::Check(ReadResource(file.name), file.name, {{macro, "1"}, {"PS30", "1"}},
                                                    scratch.Path() + file.name + ".hlsl");
            EXPECT_EQ(failures, "") << file.name << " with " << macro;
        }
    }
}
