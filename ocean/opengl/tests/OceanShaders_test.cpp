// The projected grid's GLSL sources build and link on every dialect the
// renderer types use, and the linked programs expose the uniforms, blocks and
// attribute the renderer looks up.
#include "opengl/base/GLEntryPoints.h"

#include <HalvaneCommon/ShaderIncludes.h>
#include <HalvanePlatform/GLContextEGL.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace Marova;

namespace {

// Binary mode keeps the bytes as they are, which the texture files need. A file that cannot be
// opened gives an empty string, just as an empty file does.
std::string ReadResource(const std::string& name)
{
    std::ifstream in(std::string(HALVANE_RESOURCE_DIR "/ocean/") + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return in ? text.str() : std::string();
}

// A GLSL file with its includes expanded as the renderer expands them; empty
// (with a failure) when a file is missing or an include is bad.
std::string ReadShader(const std::string& name)
{
    const HalvaneCommon::ShaderFileReader read = [](const std::string& path, std::string* text) {
        *text = ReadResource(path);
        // An empty file counts as unreadable, so a shader or include without text is reported
        // instead of compiled.
        return !text->empty();
    };
    std::string text, expanded, error;
    // The expansion starts from the text of the top file, so that is read here; the same reader
    // then serves its includes.
    if (!read(name, &text)) {
        ADD_FAILURE() << name << " cannot be read";
        return std::string();
    }
    if (!HalvaneCommon::ExpandShaderIncludes(name, text, read, &expanded, &error)) {
        // Records the failure without stopping the test, so callers get an empty string and go on
        // or stop by themselves.
        ADD_FAILURE() << error;
        return std::string();
    }
    return expanded;
}

// The GLSL header per renderer type and uniform-block switch, as the OpenGL
// environment writes it, with the grid's extension line for type 0.
struct Dialect {
    const char* name;
    const char* header;
    // Must agree with USE_UBO in the header: it decides whether the test looks for block offsets
    // or for plain locations.
    bool ubo;
    // Set for the version 120 dialects, where the test does not look for the "vertex" attribute.
    bool legacy;
};

// Three GLSL versions, each with and without uniform blocks. Every header starts with its #version
// line, which GLSL wants ahead of all other code, so the feature lists can only follow it.
const Dialect kDialects[] = {
    {"glsl120", "#version 120\n#extension GL_ARB_shader_texture_lod: enable\n", false, true},
    {"glsl120_ubo",
     "#version 120\n#extension GL_ARB_uniform_buffer_object : enable\n#define USE_UBO\n"
     "#extension GL_ARB_shader_texture_lod: enable\n",
     true, true},
    {"glsl150", "#version 150\n#define OPENGL32\n", false, false},
    {"glsl150_ubo", "#version 150\n#define OPENGL32\n#define USE_UBO\n", true, false},
    {"glsl450", "#version 450\n#define OPENGL32\n", false, false},
    {"glsl450_ubo", "#version 450\n#define OPENGL32\n#define USE_UBO\n", true, false},
};

// The grid's #define lists: the defaults, every optional feature, and the
// wake arrays switched off.
struct Features {
    const char* name;
    const char* defines;
    // Has to be true exactly when the list defines BREAKING_WAVES; the breaker uniforms are
    // expected to follow it.
    bool breakingWaves;
};

bool Defines(const Features& features, const std::string& define);

// The array sizes matter to the wake checks: "everything" compiles the smallest arrays that exist,
// 4 and 2 long, and "no_wakes" sets each count to 0 and leaves out KELVIN_WAKES.
const Features kFeatures[] = {
    {"defaults",
     "#define DISPLACEMENT_DETAIL_FACTOR 0.500000\n#define MAX_KELVIN_WAKES 25\n#define KELVIN_WAKES\n"
     "#define DEFAULT_DEPTH 1000.00\n#define MAX_CIRCULAR_WAVES 25\n#define MAX_PROP_WASHES 25\n"
     "#define MAX_LEEWARD_DAMPENERS 5\n#define NUM_OCTAVES 3\n",
     false},
    {"everything",
     "#define SMOOTH_HORIZON\n#define HIGHALT\n#define DISPLACEMENT_DETAIL\n#define PER_FRAGMENT_PROP_WASH\n"
     "#define FAST_FRESNEL\n#define SPARKLE\n#define DISPLACEMENT_DETAIL_FACTOR 0.250000\n"
     "#define BREAKING_WAVES_MAP\n#define BREAKING_WAVES\n#define HDR\n#define LEEWARD_DAMPENING\n"
     "#define MAX_KELVIN_WAKES 4\n#define KELVIN_WAKES\n#define DEFAULT_DEPTH 50.00\n"
     "#define MAX_CIRCULAR_WAVES 4\n#define MAX_PROP_WASHES 4\n#define PROPELLER_WASH\n"
     "#define MAX_LEEWARD_DAMPENERS 2\n#define NUM_OCTAVES 5\n",
     true},
    {"no_wakes",
     "#define DISPLACEMENT_DETAIL_FACTOR 0.500000\n#define MAX_KELVIN_WAKES 0\n#define DEFAULT_DEPTH 1000.00\n"
     "#define MAX_CIRCULAR_WAVES 0\n#define MAX_PROP_WASHES 0\n#define MAX_LEEWARD_DAMPENERS 0\n"
     "#define NUM_OCTAVES 1\n",
     false},
    {"double_precision",
     " #extension GL_ARB_gpu_shader_fp64: enable\n#define DOUBLE_PRECISION\n"
     "#define DISPLACEMENT_DETAIL_FACTOR 0.500000\n#define MAX_KELVIN_WAKES 25\n#define KELVIN_WAKES\n"
     "#define DEFAULT_DEPTH 1000.00\n#define MAX_CIRCULAR_WAVES 25\n#define MAX_PROP_WASHES 25\n"
     "#define MAX_LEEWARD_DAMPENERS 5\n#define NUM_OCTAVES 3\n",
     false},
};

// Uniforms every grid and patch program carries (values and samplers alike).
const char* const kCommonUniforms[] = {
    "marv_invModelviewProj", "marv_plane", "marv_basis", "marv_invBasis", "marv_cameraPos", "marv_gridScale",
    "marv_fogColor", "marv_fogDensity", "marv_fogDensityBelow", "marv_cubeMapMatrix",
    "marv_planarReflectionMapMatrix", "marv_floorPlanePoint", "marv_floorPlaneNormal", "marv_planarHeight",
    "marv_modelMatrix", "marv_hasHeightMap", "marv_heightMapMatrix", "marv_hasUserHeightMap",
    "marv_heightMapRangeOffset", "marv_hasDepthMap", "marv_seaLevel", "marv_planarReflectionBlend",
    "marv_modelview", "marv_projection", "marv_depthOffset", "marv_windDir", "marv_underwater",
    "marv_doubleRefractionColor", "marv_doubleRefractionIntensity", "marv_oneOverGamma", "marv_sunIntensity",
    "marv_invZoom", "marv_zNearFar", "marv_reflectivityScale", "marv_transparency",
    // lighting model
    "marv_L", "marv_lightColor", "marv_ambientColor", "marv_refractColor", "marv_shininess", "marv_foamScale",
    "marv_foamBlend", "marv_planarReflectionDisplacementScale", "marv_hasEnvMap", "marv_hasPlanarReflectionMap",
    // water model
    "marv_textureSize", "marv_noiseAmplitude", "marv_invNoiseDistance", "marv_invDampingDistance",
    "marv_textureLODBias", "marv_time",
    // wakes
    "marv_doWakes", "marv_numPropWashes", "marv_numCircularWaves", "marv_numKelvinWakes",
    "marv_numLeewardDampeners", "marv_washLength", "marv_leewardDampeningStrength",
};

// Looked for in the ellipsoid world with uniform blocks only.
const char* const kEllipsoidUniforms[] = {
    "marv_radii", "marv_oneOverRadii", "marv_north", "marv_northPole", "marv_east", "marv_planarAdjust",
    "marv_referenceLocation",
};

const char* const kBreakerUniforms[] = {
    "marv_hasBreakingWaveMap", "marv_breakingWaveMapMatrix", "marv_kexp", "marv_breakerWavelength",
    "marv_breakerWavelengthVariance", "marv_breakerDirection", "marv_breakerAmplitude",
    "marv_breakerPhaseConstant", "marv_breakerDepthFalloff", "marv_surgeDepth", "marv_steepnessVariance",
};

const char* const kSamplers[] = {
    "marv_cubeMap", "marv_displacementMap", "marv_slopeFoamMap", "marv_heightMap",
    "marv_planarReflectionMap", "marv_noiseTex", "marv_lightFoamTex", "marv_depthMap",
};

// Samplers read only while their feature is compiled in.
struct FeatureSampler {
    // Passed to Defines, whose answer must equal the sampler's presence in the linked program.
    const char* define;
    const char* name;
};

const FeatureSampler kFeatureSamplers[] = {
    {"BREAKING_WAVES", "marv_breakerTex"},
    {"BREAKING_WAVES", "marv_breakingWaveMap"},
    {"PROPELLER_WASH", "marv_washTex"},
    {"KELVIN_WAKES", "marv_displacementTexture"},
    {"KELVIN_WAKES", "marv_hullWakeTexture"},
};

// Each wake array exists while its switch is defined; first and last-but-some members.
struct WakeArray {
    const char* define;
    const char* first;
    // Not the array's true last member, but one whose index fits every list that compiles the
    // array.
    const char* last;
};

// Index 3 fits the arrays of 4 in "everything" as well as those of 25 in "defaults"; dampeners
// number only 2 in "everything", so their index stops at 1.
const WakeArray kWakeArrays[] = {
    {"MAX_CIRCULAR_WAVES", "marv_circularWaves[0].amplitude", "marv_circularWaves[3].position"},
    {"KELVIN_WAKES", "marv_wakes[0].amplitude", "marv_wakes[3].hullWakeLengthReciprocal"},
    {"PROPELLER_WASH", "marv_washes[0].propPosition", "marv_washes[3].alphaEnd"},
    {"LEEWARD_DAMPENING", "marv_leewardDampeners[0].bowPos", "marv_leewardDampeners[1].velocityDampening"},
};

// Whether the list defines the switch; a MAX_ count counts when above 0.
bool Defines(const Features& features, const std::string& define)
{
    const std::string defines = features.defines;
    // The search includes "#define ", so KELVIN_WAKES is not found inside MAX_KELVIN_WAKES. A
    // longer name with the same beginning does match: BREAKING_WAVES is first met in
    // BREAKING_WAVES_MAP, and the list with the one defines the other too.
    const size_t at = defines.find("#define " + define);
    if (at == std::string::npos) return false;
    // Plain switches count by being there; only the MAX_ names go on to have their number read.
    if (define.compare(0, 4, "MAX_") != 0) return true;
    // Skips the 8 characters of "#define ", the name and one space. For "#define
    // MAX_CIRCULAR_WAVES 25" that is 9 + 18 = 27 characters, where atoi reads 25 and stops at the
    // line break.
    return std::atoi(defines.c_str() + at + 9 + define.size()) > 0;
}

struct ProgramBuild {
    // 0 when the link failed; the log then tells why.
    GLuint program = 0;
    // Gathers the messages of failed compiles and of a failed link, in the order they happen.
    std::string log;
};

// The parameter is the world ("flat" or "ellipsoid"), the dialect and the feature list; each
// combination gets a context of its own.
class OceanShadersTest : public testing::TestWithParam<std::tuple<const char*, Dialect, Features>> {
protected:
    void SetUp() override
    {
        // A compatibility context, since the version 120 dialects have to compile beside 150 and
        // 450.
        if (!context_.Create(Platform::GLContextEGL::Profile::Compatibility)) GTEST_SKIP() << context_.Error();
        // Entry points are loaded once the context exists; the helpers below fetch them through
        // GLFunctions.
        ASSERT_TRUE(LoadGLEntryPoints());
    }

    // Returns the shader even if it did not compile. The link then fails in turn, and the log
    // already holds the compiler's message.
    GLuint Compile(GLenum stage, const std::string& header, const std::string& source, std::string& log)
    {
        const GLEntryPoints& gl = GLFunctions();
        GLuint shader = gl.glCreateShader(stage);
        const std::string user; // the environment's user text, empty here
        // OpenGL joins the three texts in this order, so the header with its #version line has to
        // come first. Null lengths mean each text ends at its zero byte.
        const char* texts[3] = {header.c_str(), user.c_str(), source.c_str()};
        gl.glShaderSource(shader, 3, texts, nullptr);
        gl.glCompileShader(shader);
        GLint ok = 0;
        gl.glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
        if (!ok) {
            char text[8192] = {};
            gl.glGetShaderInfoLog(shader, sizeof(text), nullptr, text);
            log += text;
        }
        return shader;
    }

    // Builds vertex file + fragment file + both user files, the way the grid does.
    ProgramBuild Build(const std::string& vertexFile, const std::string& fragmentFile, const std::string& common,
                       const std::string& header)
    {
        const GLEntryPoints& gl = GLFunctions();
        ProgramBuild build;
        std::vector<GLuint> shaders;
        // The common text sits ahead of the file's own, so the vertex shader can use what it
        // declares.
        shaders.push_back(Compile(GL_VERTEX_SHADER, header + common, ReadShader(vertexFile), build.log));
        // The common text's functions are the vertex shaders' alone.
        shaders.push_back(Compile(GL_FRAGMENT_SHADER, header + "#define MARV_DECLARATIONS_ONLY\n" + common,
                                  ReadShader(fragmentFile), build.log));
        // The user files are shader objects of their own with the bare header, neither common text
        // nor feature list; calls to their functions are resolved at link time.
        shaders.push_back(Compile(GL_FRAGMENT_SHADER, header, ReadShader("user-functions.glsl"), build.log));
        shaders.push_back(Compile(GL_VERTEX_SHADER, header, ReadShader("user-vert-functions.glsl"), build.log));
        build.program = gl.glCreateProgram();
        for (GLuint shader : shaders) gl.glAttachShader(build.program, shader);
        gl.glLinkProgram(build.program);
        GLint ok = 0;
        gl.glGetProgramiv(build.program, GL_LINK_STATUS, &ok);
        if (!ok) {
            char text[8192] = {};
            gl.glGetProgramInfoLog(build.program, sizeof(text), nullptr, text);
            build.log += text;
        }
        // Attached shaders are only marked here and go when the program does, so this is right for
        // a good link and a failed one alike.
        for (GLuint shader : shaders) gl.glDeleteShader(shader);
        if (!ok) {
            gl.glDeleteProgram(build.program);
            // A failed program is deleted and replaced by 0, so callers need to test only this
            // field.
            build.program = 0;
        }
        return build;
    }

    // A value uniform is found where the renderer will look: a block offset
    // with uniform blocks, else a location.
    static bool HasValue(GLuint program, const char* name, bool ubo)
    {
        const GLEntryPoints& gl = GLFunctions();
        // Location 0 is valid; only -1 means the name is not active.
        if (!ubo) return gl.glGetUniformLocation(program, name) >= 0;
        GLuint index = GL_INVALID_INDEX;
        // A name that is not active gives GL_INVALID_INDEX, the value the index starts with.
        gl.glGetUniformIndices(program, 1, &name, &index);
        if (index == GL_INVALID_INDEX) return false;
        GLint offset = -1;
        // A uniform outside any block has offset -1, so a value that slipped out of its block
        // counts as missing.
        gl.glGetActiveUniformsiv(program, 1, &index, GL_UNIFORM_OFFSET, &offset);
        return offset >= 0;
    }

    static GLint BlockSize(GLuint program, const char* block)
    {
        const GLEntryPoints& gl = GLFunctions();
        GLuint index = gl.glGetUniformBlockIndex(program, block);
        // A missing block gives -1, which the tests for a size above 0 turn into a failure.
        if (index == GL_INVALID_INDEX) return -1;
        GLint size = 0;
        gl.glGetActiveUniformBlockiv(program, index, GL_UNIFORM_BLOCK_DATA_SIZE, &size);
        return size;
    }

    Platform::GLContextEGL context_;
};

TEST_P(OceanShadersTest, GridAndPatchProgramsLinkWithTheirUniforms)
{
    const std::string world = std::get<0>(GetParam());
    const Dialect& dialect = std::get<1>(GetParam());
    const Features& features = std::get<2>(GetParam());
    const bool ellipsoid = world == "ellipsoid";

    const std::string common = ReadShader("projgrid-" + world + "-common.glsl");
    // Both programs need the common text, so the test ends here rather than report a string of
    // compile errors that follow from its absence.
    ASSERT_FALSE(common.empty());
    // The feature list goes after the dialect's header, which keeps #version first and lets the
    // list's own #extension line follow it.
    const std::string header = std::string(dialect.header) + features.defines;

    ProgramBuild grid =
        Build("projgrid-" + world + "-fft.glsl", "ocean-frag-" + world + "-fft.glsl", common, header);
    ASSERT_NE(grid.program, 0u) << grid.log;
    // The patch program takes the same fragment file, common text and header; only its vertex file
    // differs.
    ProgramBuild patch =
        Build("projgrid-" + world + "-fft-patch.glsl", "ocean-frag-" + world + "-fft.glsl", common, header);
    ASSERT_NE(patch.program, 0u) << patch.log;

    const GLEntryPoints& gl = GLFunctions();
    for (GLuint program : {grid.program, patch.program}) {
        // Samplers are plain uniforms on every path.
        for (const char* name : kSamplers) EXPECT_GE(gl.glGetUniformLocation(program, name), 0) << name;
        // Checked both ways: the sampler must be there with its feature and gone without it.
        for (const FeatureSampler& sampler : kFeatureSamplers)
            EXPECT_EQ(gl.glGetUniformLocation(program, sampler.name) >= 0, Defines(features, sampler.define))
                << sampler.name;
        if (!dialect.legacy) {
            EXPECT_GE(gl.glGetAttribLocation(program, "vertex"), 0);
        }

        // With blocks every value is a member the library can write; plain
        // uniforms may be optimised away when a path does not read them.
        if (dialect.ubo) {
            for (const char* name : kCommonUniforms) EXPECT_TRUE(HasValue(program, name, true)) << name;
            if (ellipsoid) {
                for (const char* name : kEllipsoidUniforms) EXPECT_TRUE(HasValue(program, name, true)) << name;
            }
            // Breaker values must also be absent when breaking waves are off.
            for (const char* name : kBreakerUniforms)
                EXPECT_EQ(HasValue(program, name, true), features.breakingWaves) << name;
            // The first member shows that the array exists, and the later one that it reaches as
            // far as its list promises.
            for (const WakeArray& array : kWakeArrays)
                for (const char* name : {array.first, array.last})
                    EXPECT_EQ(HasValue(program, name, true), Defines(features, array.define)) << name;
        } else {
            // A short list, of values these programs do read, because the full one would fail on
            // uniforms the linker may drop.
            for (const char* name : {"marv_modelview", "marv_projection", "marv_cameraPos", "marv_basis",
                                     "marv_textureSize", "marv_L", "marv_lightColor", "marv_refractColor",
                                     "marv_fogDensity", "marv_fogColor", "marv_shininess", "marv_time"})
                EXPECT_GE(gl.glGetUniformLocation(program, name), 0) << name;
        }
    }
    // Only the grid casts screen rays onto the sea.
    for (const char* name : {"marv_invModelviewProj", "marv_plane", "marv_gridScale"})
        EXPECT_TRUE(HasValue(grid.program, name, dialect.ubo)) << name;

    // Grid and patch share one system copy of each block, so their layouts match.
    if (dialect.ubo) {
        // Checked before the comparison: were the block missing from both programs, the sizes
        // would match at -1 each.
        EXPECT_GT(BlockSize(grid.program, "marv_ShaderParameters_UBO"), 0);
        EXPECT_EQ(BlockSize(grid.program, "marv_ShaderParameters_UBO"),
                  BlockSize(patch.program, "marv_ShaderParameters_UBO"));
        EXPECT_GT(BlockSize(grid.program, "marv_WakeParameters"), 0);
        EXPECT_EQ(BlockSize(grid.program, "marv_WakeParameters"), BlockSize(patch.program, "marv_WakeParameters"));
    }
    gl.glDeleteProgram(grid.program);
    gl.glDeleteProgram(patch.program);
}

// The build generates the renderer's textures into the staged folder as
// uncompressed, bottom-up TGA files whose size matches their header.
TEST(OceanTextures, GeneratedBesideTheShaders)
{
    // Needs no context: the files are read as bytes and judged by their headers.
    for (const char* name : {"lightfoam.tga", "lightfoam-hires.tga", "perlin.tga", "wash.tga", "hull-wake.tga",
                             "breaker.tga", "spray.tga", "spray-blend.tga", "rotor.tga", "tidal-stream.tga",
                             "wake-interference-normal-height.tga"}) {
        const std::string data = ReadResource(name);
        // A TGA header is 18 bytes long; a shorter file stops the test before the bytes below are
        // read.
        ASSERT_GE(data.size(), 18u) << name;
        // char may be signed, and a byte of 128 or more would then turn negative and spoil the
        // sizes put together below.
        const auto byte = [&data](size_t i) { return static_cast<unsigned char>(data[i]); };
        // Image type 2 is uncompressed true colour.
        EXPECT_EQ(byte(2), 2) << name;
        EXPECT_TRUE(byte(16) == 24 || byte(16) == 32) << name;
        // Bit 0x20 of the descriptor byte marks rows stored from the top; clear, they start at the
        // bottom.
        EXPECT_EQ(byte(17) & 0x20, 0) << name;
        // Sizes are stored low byte first: bytes 0 and 2 make 0 | 2 << 8 = 512.
        const size_t width = byte(12) | byte(13) << 8;
        const size_t height = byte(14) | byte(15) << 8;
        // Header plus pixels and nothing after them: 512 by 512 at 24 bits would be 18 + 786432 =
        // 786450 bytes.
        EXPECT_EQ(data.size(), 18 + width * height * byte(16) / 8) << name;
    }
}

// Makes names such as flat_glsl120_ubo_defaults. GoogleTest accepts only letters, digits and
// underscores here and wants each name once, so the names in the tables above must keep to that.
std::string ParamName(const testing::TestParamInfo<OceanShadersTest::ParamType>& info)
{
    return std::string(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name + "_" +
           std::get<2>(info.param).name;
}

// Two worlds, six dialects and four feature lists make 48 tests; a new row in either table joins
// in by itself.
INSTANTIATE_TEST_SUITE_P(AllDialects, OceanShadersTest,
                         testing::Combine(testing::Values("flat", "ellipsoid"), testing::ValuesIn(kDialects),
                                          testing::ValuesIn(kFeatures)),
                         ParamName);

} // namespace
