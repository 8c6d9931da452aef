// How a sampler reaches its texture on each of the three paths: the commands
// each path gives, and which path the capabilities choose.
#include "opengl/base/GLCapabilities.h"
#include "opengl/base/TextureBindingOpenGL.h"
#include "support/FakeGLDriver.h"
#include "support/OceanScene.h"
#include "support/RecordingStream.h"

#include "opengl/base/EnvironmentOpenGL.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Marova;

namespace {

// Handles cannot be resolved without bindless textures: the handle uniform
// is only written down.
class HandleRecordingStream : public MarovaTest::RecordingStream {
public:
    using MarovaTest::RecordingStream::RecordingStream;
    // Writes the call down in the same "name location value" form as the expected lists and does
    // not forward it, so the handle paths can be tested on a driver without bindless textures.
    void UniformTextureHandle(int location, unsigned texture) override
    {
        commands.push_back("UniformTextureHandle " + std::to_string(location) + " " + std::to_string(texture));
    }
};

// One path, one way of calling it, and the exact commands that must result. The target matters
// only to Bind, since Assign takes none.
struct BindingCase {
    const char* name;
    TextureBindingGL::Path path;
    bool assign; // Assign (texture already on its unit) rather than Bind
    GLenum target;
    std::vector<std::string> expected;
};

class TextureBindingPaths : public testing::TestWithParam<BindingCase> {
protected:
    void SetUp() override
    {
        if (!scene_.CreateContext()) GTEST_SKIP() << scene_.Error();
        ASSERT_TRUE(scene_.InitializeEnvironment());
    }
    MarovaTest::OceanScene scene_;
};

// The long long parameters take both GL enums and plain integers, so the expected text always
// shows the decimal value.
std::string Command(const char* name, long long a, long long b)
{
    return std::string(name) + " " + std::to_string(a) + " " + std::to_string(b);
}

TEST_P(TextureBindingPaths, GiveTheirCommands)
{
    const BindingCase& c = GetParam();
    HandleRecordingStream stream(EnvironmentGL::Get(scene_.GetEnvironment()));
    // No program is bound, so the sampler uniform itself goes nowhere.
    const TextureBindingGL binding(c.path, 0, nullptr, false, &stream);
    // Texture 7 goes to unit GL_TEXTURE5 for the sampler at location 3, the numbers that reappear
    // in the expected commands.
    if (c.assign)
        binding.Assign(7, GL_TEXTURE5, 3);
    else
        binding.Bind(7, c.target, GL_TEXTURE5, 3);
    // The whole list is compared, so order and extra commands count too. ActiveTexture has to
    // precede BindTexture, because a bind acts on the unit active at that time.
    EXPECT_EQ(stream.commands, c.expected);
}

// ActiveTexture gets the full enum, but the sampler uniform gets the unit's index: GL_TEXTURE5
// less GL_TEXTURE0 is 5, hence "Uniform1i 3 5". The handle uniform path touches no unit, so Bind
// and Assign give the same single command.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextureBindingPaths,
    testing::Values(
        BindingCase{"UnitBinds2D", TextureBindingGL::kTextureUnit, false, GL_TEXTURE_2D,
                    {"ActiveTexture " + std::to_string(GL_TEXTURE5), Command("BindTexture", GL_TEXTURE_2D, 7),
                     "Uniform1i 3 5"}},
        BindingCase{"UnitBindsCube", TextureBindingGL::kTextureUnit, false, GL_TEXTURE_CUBE_MAP,
                    {"ActiveTexture " + std::to_string(GL_TEXTURE5), Command("BindTexture", GL_TEXTURE_CUBE_MAP, 7),
                     "Uniform1i 3 5"}},
        BindingCase{"UnitAssignSetsTheSamplerOnly", TextureBindingGL::kTextureUnit, true, GL_TEXTURE_2D,
                    {"Uniform1i 3 5"}},
        BindingCase{"HandleUniform", TextureBindingGL::kHandleUniform, false, GL_TEXTURE_2D,
                    {"UniformTextureHandle 3 7"}},
        BindingCase{"HandleUniformOnAssign", TextureBindingGL::kHandleUniform, true, GL_TEXTURE_2D,
                    {"UniformTextureHandle 3 7"}},
        BindingCase{"HandleBlockWithoutABlockWritesNothing", TextureBindingGL::kHandleBlock, false, GL_TEXTURE_2D,
                    {}}),
    [](const testing::TestParamInfo<BindingCase>& info) { return info.param.name; });

TEST(TextureBindingGL, CapabilitiesChooseThePath)
{
    MarovaTest::FakeGLDriver driver;
    GLCapabilities caps(OPENGL_CORE_A, driver);
    const struct {
        int hasUBOs, bindlessTextures;
        TextureBindingGL::Path path;
    } cases[] = {{0, 0, TextureBindingGL::kTextureUnit},
                 {1, 0, TextureBindingGL::kTextureUnit},
                 {1, 1, TextureBindingGL::kHandleBlock},
                 {0, 1, TextureBindingGL::kHandleUniform}};
    // Both fields are overwritten on each pass, so what the fake driver reported for them does not
    // matter. Without bindless textures the unit path is chosen whether or not there are uniform
    // buffers; with them, uniform buffers decide between the handle block and a plain handle
    // uniform.
    for (const auto& c : cases) {
        caps.hasUBOs = static_cast<std::uint8_t>(c.hasUBOs);
        caps.bindlessTextures = static_cast<std::uint8_t>(c.bindlessTextures);
        EXPECT_EQ(TextureBindingGL::ChoosePath(caps), c.path) << c.hasUBOs << " " << c.bindlessTextures;
    }
}

} // namespace
