// The instanced particle programs of rain, sleet and snow, which only a
// back-end with bindless textures and storage buffers loads (none here),
// checked with glslang as such a back-end would compile them: GLSL 4.50 with
// the dialect of the OpenGL modules, includes expanded.
#include <HalvaneCommon/ShaderIncludes.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

const std::string kShaders = HALVANE_SOURCE_DIR "/resources/sky/Shaders/";

bool ReadFile(const std::string& path, std::string* text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    *text = bytes.str();
    return true;
}

// glslang's messages for the stage of the program; "" when it compiles.
std::string Compile(const std::string& program, bool fragment)
{
    std::string text, error;
    if (!ReadFile(kShaders + program, &text)) return "cannot read " + program;
    std::string source = "#version 450 compatibility\n";
    source += fragment ? "#define WK_FRAGMENT 1\n#define WK_VARYING_IN varying\n#define WK_FRAG_COLOR gl_FragColor\n"
                       : "#define WK_VERTEX 1\n#define WK_VARYING_OUT varying\n";
    source += "#define WK_ATTRIBUTE attribute\n#define WK_TEXTURE2D texture\n";
    if (!HalvaneCommon::ExpandShaderIncludes(kShaders + program, text, ReadFile, &source, &error)) return error;
    const std::string file = std::string(HALVANE_TEST_SCRATCH_DIR) + "-" + program + (fragment ? ".frag" : ".vert");
    std::ofstream(file) << source;
    const std::string command = std::string(WELKARA_GLSLANG_VALIDATOR) + " " + file + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return "cannot run " + command;
    std::string output;
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe)) output += buffer;
    return pclose(pipe) == 0 ? "" : output;
}

TEST(ParticlePrograms, TheInstancedProgramsCompileWhereBindlessTexturesAndStorageBuffersAre)
{
    if (std::string(WELKARA_GLSLANG_VALIDATOR).empty()) GTEST_SKIP() << "glslangValidator is not installed";
    for (const char* program :
         {"Particle-instanced.glsl", "Particle-instanced-sleet.glsl", "Particle-instanced-snow.glsl"}) {
        EXPECT_EQ(Compile(program, false), "") << program;
        EXPECT_EQ(Compile(program, true), "") << program;
    }
}

} // namespace
