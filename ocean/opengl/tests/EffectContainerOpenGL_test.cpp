// The projected grid's program set: the #define list, building from the
// resource folder (and failing without it), uniform lookup and the per-frame
// uploads read back from the parameter block.
#define GL_GLEXT_PROTOTYPES 1
#include "opengl/grid/EffectContainerOpenGL.h"
#include "opengl/base/GLCapabilities.h"
#include "opengl/grid/GridShaderDefinesOpenGL.h"
#include "opengl/base/UniformBufferOpenGL.h"
#include "support/FakeGLDriver.h"

#include <Marova/Camera.h>
#include <Marova/Configuration.h>
#include <Marova/Environment.h>
#include <Marova/ResourceLoader.h>
#include <HalvanePlatform/GLContextEGL.h>
#include <TestSupport/MessageCapture.h>
#include <TestSupport/ScratchFolder.h>

#include "opengl/base/EnvironmentOpenGL.h"
#include "grid/GridFrame.h"
#include "grid/ProjectedGrid.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace Marova;

namespace {

// Checks the text that BuildGridShaderDefines makes from configuration and grid settings, then the
// EffectContainerGL that builds the grid's programs. The first tests compare the defines as
// strings and need no GL context. The later ones write small shader sources to a scratch folder,
// initialize an environment and a grid from it, and construct a container on a real context.
// Values go in through SetParameters or SetPatchParameters, reach the buffer with
// CommitParameters, and are read back from GL.
TEST(GridShaderDefines, DefaultsWithoutConfiguration)
{
    Configuration::Clear();
    GridShaderSettings settings;
    settings.detailOctaves = 3;
    EXPECT_EQ(BuildGridShaderDefines(settings),
              "#extension GL_ARB_shader_texture_lod: enable\n"
              "#define DISPLACEMENT_DETAIL_FACTOR 0.500000\n"
              "#define MAX_KELVIN_WAKES 25\n"
              "#define KELVIN_WAKES\n"
              "#define DEFAULT_DEPTH 1000.00\n"
              "#define MAX_CIRCULAR_WAVES 25\n"
              "#define MAX_PROP_WASHES 25\n"
              "#define MAX_LEEWARD_DAMPENERS 5\n"
              "#define NUM_OCTAVES 3\n");
}

// The whole text is compared, so the order of the lines and even the leading space count. The core
// renderer type gets no texture_lod extension line, unlike the default settings.
TEST(GridShaderDefines, EveryKeyInOrder)
{
    Configuration::Clear();
    for (const char* key :
         {"wake-propeller-backwash", "enable-breaking-waves-map", "leeward-dampening", "detail-displacement",
          "per-fragment-prop-wash", "fresnel-approximation", "high-altitude-effects", "enable-specular-sparkle",
          "ellipsoid-double-precision", "ellipsoid-smooth-horizon"})
        Configuration::Set(key, "yes");
    Configuration::Set("detail-displacement-intensity", "0.25");
    // Shows the rounding: the depth is written with two decimals, so 12.345 becomes 12.35, while
    // the detail factor keeps six.
    Configuration::Set("shader-default-depth", "12.345");
    GridShaderSettings settings;
    settings.rendererType = OPENGL_CORE_A;
    settings.breakingWaves = true;
    settings.hdr = true;
    settings.detailOctaves = 2;
    EXPECT_EQ(BuildGridShaderDefines(settings),
              " #extension GL_ARB_gpu_shader_fp64: enable\n#define DOUBLE_PRECISION\n"
              "#define SMOOTH_HORIZON\n#define HIGHALT\n#define DISPLACEMENT_DETAIL\n"
              "#define PER_FRAGMENT_PROP_WASH\n#define FAST_FRESNEL\n#define SPARKLE\n"
              "#define DISPLACEMENT_DETAIL_FACTOR 0.250000\n"
              "#define BREAKING_WAVES_MAP\n#define BREAKING_WAVES\n#define HDR\n#define LEEWARD_DAMPENING\n"
              "#define MAX_KELVIN_WAKES 25\n#define KELVIN_WAKES\n"
              "#define DEFAULT_DEPTH 12.35\n"
              "#define MAX_CIRCULAR_WAVES 25\n"
              "#define MAX_PROP_WASHES 25\n#define PROPELLER_WASH\n"
              "#define MAX_LEEWARD_DAMPENERS 5\n#define NUM_OCTAVES 2\n");
    // The configuration is shared by the whole process, so it is emptied to keep these keys out of
    // later tests.
    Configuration::Clear();
}

// One situation that must switch Kelvin wakes off. A null key leaves the configuration empty, so
// that the number of texture units is the sole reason.
struct KelvinCase {
    const char* key;
    const char* value;
    const char* vendor;
    int textureUnits;
};

TEST(GridShaderDefines, KelvinWakesAndPropWashSwitchedOff)
{
    const KelvinCase cases[] = {
        {"max-wake-waves-opengl", "0", "Mesa", 16},
        {"wake-kelvin-wakes", "no", "Mesa", 16},
        {"disable-kelvin-wakes-AMD", "yes", "ATI Technologies Inc.", 16},
        {"disable-kelvin-wakes-AMD", "yes", "Advanced Micro Devices, Inc.", 16},
        {nullptr, nullptr, "Mesa", 8},
    };
    // The cases switch the wakes off by a zero wave count, by the general key, by the AMD key with
    // two spellings of the vendor, and by having 8 texture units instead of 16.
    for (const KelvinCase& c : cases) {
        Configuration::Clear();
        if (c.key) Configuration::Set(c.key, c.value);
        MarovaTest::FakeGLDriver driver;
        // Built on a fake driver, so no context is needed, and the unit count can then be
        // overwritten freely.
        GLCapabilities caps(OPENGL_LEGACY, driver);
        caps.maxTextureImageUnits = c.textureUnits;
        GridShaderSettings settings;
        settings.capabilities = &caps;
        settings.vendor = c.vendor;
        const MarovaString defines = BuildGridShaderDefines(settings);
        // The search includes "#define " and the line end, so the MAX_KELVIN_WAKES line, which
        // contains the same words, does not count as a match.
        EXPECT_EQ(defines.find("#define KELVIN_WAKES\n"), MarovaString::npos) << (c.key ? c.key : "units");
    }
    Configuration::Clear();
    // The counterpart of the AMD cases: with the same key but another vendor the wakes must stay
    // on.
    Configuration::Set("disable-kelvin-wakes-AMD", "yes");
    GridShaderSettings mesa;
    mesa.vendor = "Mesa";
    EXPECT_NE(BuildGridShaderDefines(mesa).find("#define KELVIN_WAKES\n"), MarovaString::npos);

    Configuration::Clear();
    Configuration::Set("wake-propeller-backwash", "yes");
    // A limit of 0 overrides the backwash key: the limit is still written, as the shader text may
    // refer to it, but PROPELLER_WASH is not.
    Configuration::Set("max-prop-wash-opengl", "0");
    const MarovaString defines = BuildGridShaderDefines(GridShaderSettings());
    EXPECT_NE(defines.find("#define MAX_PROP_WASHES 0\n"), MarovaString::npos);
    EXPECT_EQ(defines.find("PROPELLER_WASH\n#"), MarovaString::npos);
    EXPECT_EQ(defines.find("#define PROPELLER_WASH"), MarovaString::npos);
    Configuration::Clear();
}

// Minimal grid sources declaring a few of the grid's uniforms, in a block
// when the header says USE_UBO.
const char* kCommon = R"(
#ifdef USE_UBO
layout(std140) uniform marv_ShaderParameters_UBO {
    vec4 marv_plane;
    vec3 marv_cameraPos;
    float marv_seaLevel;
    int marv_hasHeightMap;
    float marv_fogDensity;
};
#else
uniform vec4 marv_plane;
uniform vec3 marv_cameraPos;
uniform float marv_seaLevel;
uniform int marv_hasHeightMap;
uniform float marv_fogDensity;
#endif
uniform sampler2D marv_heightMap;
)";
// Uses every uniform declared in the common source. A uniform that does not affect the result may
// be dropped by the linker, and its lookup would then give -1.
const char* kVertex = R"(
attribute vec4 vertex;
void main()
{
    vec4 h = texture2DLod(marv_heightMap, vec2(0.5), 0.0);
    gl_Position = vertex + marv_plane + vec4(marv_cameraPos, marv_seaLevel) + float(marv_hasHeightMap) * h
                + vec4(marv_fogDensity);
}
)";
const char* kFragment = "void main() { gl_FragColor = vec4(1.0); }\n";
const char* kUser = "float userFunction(float x) { return x; }\n";

// A file that cannot be opened gives an empty string and no error.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class EffectContainerGLTest : public testing::Test {
protected:
    // Writes the files before creating the loader and the environment that read from the folder.
    // Without shaders the configuration file is still there, so the environment starts normally
    // and the programs alone are missing.
    void Start(bool withShaders)
    {
        if (!context_.Create(Platform::GLContextEGL::Profile::Compatibility) || !context_.CreateFramebuffer(4, 4))
            GTEST_SKIP() << context_.Error();
        folder_.Write("Marova.config", ReadFile(HALVANE_RESOURCE_DIR "/ocean/Marova.config"));
        if (withShaders) {
            folder_.Write("projgrid-flat-common.glsl", kCommon);
            folder_.Write("projgrid-flat-fft.glsl", kVertex);
            folder_.Write("projgrid-flat-fft-patch.glsl", kVertex);
            folder_.Write("ocean-frag-flat-fft.glsl", kFragment);
            folder_.Write("user-functions.glsl", kUser);
            folder_.Write("user-vert-functions.glsl", kUser);
        }
        loader_ = new ResourceLoader(folder_.Path().c_str());
        Configuration::Clear();
        ASSERT_EQ(environment_.Initialize(FLAT_ZUP, OPENGL_LEGACY, loader_, nullptr, false), SUCCEEDED);
        // Only what the grid says from here on counts.
        messages_.debug.clear();
        ASSERT_TRUE(grid_.Initialize(&environment_, PHILLIPS, 16, 0));
        camera_ = environment_.GetDefaultCamera();
    }
    void TearDown() override
    {
        // loader_ starts as null, so this also works when a test ended before making one.
        delete loader_;
    }
    bool Logged(const std::string& text) const { return messages_.DebugHas("MAROVA: " + text + "\n"); }
    std::string Messages() const { return messages_.DebugText(); }

    // Declared first and therefore destroyed last, so the context still exists while the
    // environment and the grid are torn down.
    Platform::GLContextEGL context_;
    TestSupport::ScratchFolder folder_;
    ResourceLoader* loader_ = nullptr;
    Environment environment_;
    ProjectedGrid grid_{false};
    Camera* camera_ = nullptr;
    TestSupport::MessageCapture messages_;
};

TEST_F(EffectContainerGLTest, MissingShaderFilesGiveNullProgramsAndAMessage)
{
    Start(false);
    EffectContainerGL container(nullptr, camera_, &grid_, UserShaderList(), 0);
    EXPECT_EQ(container.GetProgram(), 0u);
    EXPECT_EQ(container.GetPatchProgram(), 0u);
    EXPECT_EQ(container.GetParameterBlock(), nullptr);
    EXPECT_TRUE(Logged("One or more ProjectedGrid shaders failed to load/compile")) << Messages();
    // Without programs the uploads still report success and do nothing harmful: their uniforms are
    // all absent, as the -1 below shows for the plane.
    EXPECT_TRUE(container.SetParameters(true, camera_, ComputeGridFrame(grid_, camera_, true)));
    EXPECT_TRUE(container.CommitParameters());
    EXPECT_EQ(container.GetUniforms()[kPlane], -1);
}

TEST_F(EffectContainerGLTest, BuildsLooksUpAndUploadsThroughTheBlock)
{
    Start(true);
    EffectContainerGL container(nullptr, camera_, &grid_, UserShaderList(), 0);
    ASSERT_NE(container.GetProgram(), 0u) << Messages();
    ASSERT_NE(container.GetPatchProgram(), 0u) << Messages();
    UniformBufferGL* block = container.GetParameterBlock();
    ASSERT_NE(block, nullptr);
    EXPECT_STREQ(block->GetBlockName(), "marv_ShaderParameters_UBO");

    const GridUniformTable& uniforms = container.GetUniforms();
    // Values in the block are found by byte offset under the std140 rules: the vec4 fills 0 to 15,
    // the vec3 starts at 16 and takes 12 bytes, the float fits in behind it at 28, and the int and
    // the last float follow at 32 and 36.
    EXPECT_EQ(uniforms[kPlane], 0);
    EXPECT_EQ(uniforms[kCameraPos], 16);
    EXPECT_EQ(uniforms[kSeaLevel], 28);
    EXPECT_EQ(uniforms[kHasHeightMap], 32);
    EXPECT_EQ(uniforms[kFogDensity], 36);
    EXPECT_GE(uniforms[kHeightMap], 0) << "samplers are looked up by location";
    // The small sources do not declare this uniform, and an absent uniform must give -1, not 0,
    // because 0 is a valid offset.
    EXPECT_EQ(uniforms[kRadii], -1);
    EXPECT_EQ(uniforms[kVertexAttribute], -1) << "type 0 uses the fixed vertex pointer";
    EXPECT_STREQ(GetGridUniformName(kInvModelviewProj), "marv_invModelviewProj");
    EXPECT_STREQ(GetGridUniformName(kVertexAttribute), "vertex");
    EXPECT_STREQ(GetGridUniformName(kTransparency), "marv_transparency");

    // Camera 7 units above the sea plane (z up); the translation row holds
    // minus the position.
    const double modelview[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -7, 1};
    camera_->SetCameraMatrix(modelview);
    // Read back from the camera, so the expectations follow its own position and not the 7 typed
    // into the matrix.
    const double height = camera_->GetPosition().z;
    // The sampler is an ordinary uniform outside the block, and setting one acts on the current
    // program, so the program has to be in use before the upload.
    GLFunctions().glUseProgram(container.GetProgram());
    container.SetParameters(true, camera_, ComputeGridFrame(grid_, camera_, true));
    container.CommitParameters();

    std::vector<std::uint8_t> data(static_cast<std::size_t>(block->GetSize()));
    glBindBuffer(GL_UNIFORM_BUFFER, block->GetBuffer());
    // Fetches the buffer's real contents, so the checks cover both the values and their places in
    // the block.
    glGetBufferSubData(GL_UNIFORM_BUFFER, 0, block->GetSize(), data.data());
    float plane[4], cameraPos[3], fogDensity;
    std::int32_t hasHeightMap = -1;
    std::memcpy(plane, data.data(), 16);
    std::memcpy(cameraPos, data.data() + 16, 12);
    std::memcpy(&hasHeightMap, data.data() + 32, 4);
    std::memcpy(&fogDensity, data.data() + 36, 4);
    EXPECT_EQ(plane[2], 1.0f);
    // The fourth component is the camera's height above the sea: with a sea level of 0 it would be
    // 7.
    EXPECT_FLOAT_EQ(plane[3], static_cast<float>(height - environment_.GetSeaLevel()));
    EXPECT_FLOAT_EQ(cameraPos[2], static_cast<float>(height));
    EXPECT_EQ(hasHeightMap, 0);
    EXPECT_FLOAT_EQ(fogDensity, static_cast<float>(3.912 / environment_.GetAboveWaterVisibility()));

    GLint bound = 0;
    // The program reads its block through a binding point, so the right bytes are of no use unless
    // this buffer is bound at point 0.
    glGetIntegeri_v(GL_UNIFORM_BUFFER_BINDING, 0, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), block->GetBuffer());
    GLint unit = -1;
    // A sampler holds the number of a texture unit, not a texture; the height map is expected on
    // unit 5.
    glGetUniformiv(container.GetProgram(), uniforms[kHeightMap], &unit);
    EXPECT_EQ(unit, 5);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // A host patch with the camera exactly at sea level.
    const double atSea[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -environment_.GetSeaLevel(), 1};
    camera_->SetCameraMatrix(atSea);
    // Exact equality matters here: any small offset would miss the case of zero height above the
    // sea that the patch upload treats specially.
    ASSERT_EQ(camera_->GetPosition().z, environment_.GetSeaLevel());
    container.SetPatchParameters(Matrix4(), true, camera_, ComputeGridFrame(grid_, camera_, false));
    container.CommitParameters();
    glGetBufferSubData(GL_UNIFORM_BUFFER, 0, 16, plane);
    // The plain difference would be 0 here. The expected value is minus the sum of sea level and
    // 0.1, so -0.1 for a sea level of 0, which keeps the plane off the camera.
    EXPECT_FLOAT_EQ(plane[3], static_cast<float>(-(environment_.GetSeaLevel() + 0.1)));
    // Leaves no program current when the container goes out of scope, since GL puts off deleting a
    // program that is still in use.
    GLFunctions().glUseProgram(0);
}

} // namespace
