// The module's kernel file as the build writes it (the shared wave-field
// arithmetic, then the kernels): it builds as the module compiles it and
// passes a real HLSL front end, and its kernels, run on the host rasterizer's
// OpenGL through SPIR-V, compute the same sea as the reference, step by step
// around the inverse transform the module leaves to the FFT library.
#include "KernelConstants.h"
#include "support/WaveFieldReference.h"

#include "common/DispersionTable.h"

#include <HeadlessDevice.h>
#include <HlslCheck.h>

#include <HalvaneFX/ShaderCode.h>
#include <HalvanePlatform/GLContextEGL.h>
#include <TestSupport/ScratchFolder.h>

#define GL_GLEXT_PROTOTYPES
#include <EGL/egl.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

using MarovaPluginTest::WaveField;
using MarovaPluginTest::WaveFieldInputs;

namespace {

// The index into this array is the kernel number throughout: Build fills programs_ in this order,
// and the sea test dispatches 0, 1 and 2 for the same three entries. Reordering it means
// renumbering those dispatches.
const char* const kEntries[] = {"ProcessWater", "FlipSigns", "ComputeTextures"};

// Reads the file in binary so that both compilers get its exact bytes. A file that cannot be
// opened yields an empty string, since nothing is inserted into the stream; the first test asserts
// on that.
std::string KernelFile()
{
    std::ifstream file(std::string(HALVANE_RESOURCE_DIR) + "/ocean/FFTWaterModel.hlsl", std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

using KernelFileTest = HeadlessDevice;

TEST_F(KernelFileTest, BuildsAsTheModuleCompilesItAndPassesAnHlslFrontEnd)
{
    const std::string source = KernelFile();
    ASSERT_FALSE(source.empty());
    for (const char* entry : kEntries) {
        std::string errors;
        ID3DBlob* code = Compile(source + '\0', "cs_5_0", entry, {}, &errors);
        ASSERT_NE(code, nullptr) << errors;
        HalvaneFX::ShaderCode description;
        ASSERT_TRUE(HalvaneFX::DeserializeShaderCode(code->GetBufferPointer(), code->GetBufferSize(), description));
        // SpirvKernels::Dispatch divides the grid by 16 in both directions, so it covers the grid
        // exactly once only while the kernels declare groups of 16 by 16 by 1.
        EXPECT_EQ(description.threadGroup[0], 16u) << entry;
        EXPECT_EQ(description.threadGroup[1], 16u) << entry;
        EXPECT_EQ(description.threadGroup[2], 1u) << entry;
        code->Release();
    }
    // The skip comes after the loop so that the compile checks still run on a machine without the
    // front end.
    if (!HlslCheck::Available()) GTEST_SKIP() << "glslangValidator (glslang-tools) is not installed";
    TestSupport::ScratchFolder scratch;
    EXPECT_EQ(HlslCheck::Check(source, "FFTWaterModel.hlsl", {}, scratch.Path() + "FFTWaterModel.hlsl",
                               {{"comp", "ProcessWater"}, {"comp", "FlipSigns"}, {"comp", "ComputeTextures"}}),
              "");
}

// The kernels as OpenGL compute programs: the HLSL front end writes each as
// SPIR-V, with the t registers at storage-buffer bindings 0 up, the u
// registers from 8 up (storage buffers and images alike) and b0 at uniform
// block 0, and OpenGL 4.5 takes it through GL_ARB_gl_spirv.
class SpirvKernels {
public:
    // Empty when every kernel was built, else why not.
    std::string Build(const std::string& source, const std::string& folder)
    {
        // EGL may return a pointer even for a function the driver lacks, so a non-null result does
        // not prove support; the test looks for the extension by name before it calls Build.
        const auto specialize =
            reinterpret_cast<PFNGLSPECIALIZESHADERARBPROC>(eglGetProcAddress("glSpecializeShaderARB"));
        if (!specialize) return "no glSpecializeShaderARB";
        const std::string file = folder + "FFTWaterModel.hlsl";
        // The stream is a temporary, destroyed at the end of this statement, so the file is
        // flushed and closed before the validator opens it.
        std::ofstream(file, std::ios::binary) << source;
        for (int k = 0; k < 3; ++k) {
            const std::string binary = folder + kEntries[k] + ".spv";
            // With the unordered-access base at 8, u0, u1 and u2 land at 8, 9 and 10, the numbers
            // the test binds. Standard error joins the pipe so that the messages come back as the
            // reason for failure.
            const std::string command = std::string(HALVANE_GLSLANG_VALIDATOR) + " -D -V --hlsl-iomap --suavb comp 8" +
                                        " -S comp -e " + kEntries[k] + " " + file + " -o " + binary + " 2>&1";
            FILE* pipe = popen(command.c_str(), "r");
            if (!pipe) return "cannot run " + command;
            std::string output;
            char buffer[512];
            while (fgets(buffer, sizeof buffer, pipe)) output += buffer;
            if (pclose(pipe) != 0) return output;
            std::ifstream in(binary, std::ios::binary);
            const std::vector<char> code((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            const GLuint shader = glCreateShader(GL_COMPUTE_SHADER);
            glShaderBinary(1, &shader, GL_SHADER_BINARY_FORMAT_SPIR_V_ARB, code.data(), GLsizei(code.size()));
            // A SPIR-V shader must be specialized, which names its entry point, before its program
            // is linked; this takes the place of glCompileShader. No constants are overridden.
            specialize(shader, kEntries[k], 0, nullptr, nullptr);
            programs_[k] = glCreateProgram();
            glAttachShader(programs_[k], shader);
            glLinkProgram(programs_[k]);
            glDeleteShader(shader);
            GLint linked = GL_FALSE;
            // A shader that failed to specialize also makes the link fail, so this one query
            // catches both.
            glGetProgramiv(programs_[k], GL_LINK_STATUS, &linked);
            if (!linked) {
                char log[2048] = {};
                glGetProgramInfoLog(programs_[k], sizeof log, nullptr, log);
                return std::string(kEntries[k]) + ": " + log;
            }
        }
        return "";
    }
    // Needs the context still current: the test declares the context before the kernels, so it is
    // destroyed after them. Programs that Build did not reach are 0, which glDeleteProgram
    // ignores.
    ~SpirvKernels()
    {
        for (GLuint program : programs_) glDeleteProgram(program);
    }

    // Runs kernel k over an nx by ny grid in the module's groups.
    void Dispatch(int k, int nx, int ny) const
    {
        glUseProgram(programs_[k]);
        // Rounds up so that a partial group still covers the edge: 64 by 32 gives 79 / 16 = 4 by
        // 47 / 16 = 2 groups, and a width of 65 would give 5.
        glDispatchCompute(GLuint(nx + 15) / 16, GLuint(ny + 15) / 16, 1);
        // Without the barrier, the next kernel or a read back to the host might not see what this
        // one wrote.
        glMemoryBarrier(GL_ALL_BARRIER_BITS);
    }

private:
    GLuint programs_[3] = {};
};

bool HasExtension(const char* name)
{
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i)
        if (std::strcmp(reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, GLuint(i))), name) == 0)
            return true;
    return false;
}

// A storage buffer of the given bytes (contents or zeros) bound at binding.
GLuint StorageBuffer(GLuint binding, std::size_t bytes, const void* contents = nullptr)
{
    GLuint buffer = 0;
    glCreateBuffers(1, &buffer);
    glNamedBufferData(buffer, GLsizeiptr(bytes), contents, GL_DYNAMIC_COPY);
    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, binding, buffer);
    return buffer;
}

// Copies count values of T from the start of the buffer. T must have the layout the kernel wrote:
// std::complex<float> is two adjacent floats, real part first.
template <typename T>
std::vector<T> Read(GLuint buffer, std::size_t count)
{
    std::vector<T> values(count);
    glGetNamedBufferSubData(buffer, 0, GLsizeiptr(count * sizeof(T)), values.data());
    return values;
}

// An nx by ny RGBA float image bound at unit.
GLuint Image(GLuint unit, int nx, int ny)
{
    GLuint texture = 0;
    glCreateTextures(GL_TEXTURE_2D, 1, &texture);
    glTextureStorage2D(texture, 1, GL_RGBA32F, nx, ny);
    glBindImageTexture(unit, texture, 0, GL_FALSE, 0, GL_READ_WRITE, GL_RGBA32F);
    return texture;
}

// Returns rows one after another, four floats a texel: channel c of texel (x, y) is at 4 * (y * nx
// + x) + c.
std::vector<float> ReadImage(GLuint texture, int nx, int ny)
{
    std::vector<float> texels(std::size_t(4) * nx * ny);
    glGetTextureImage(texture, 0, GL_RGBA, GL_FLOAT, GLsizei(texels.size() * sizeof(float)), texels.data());
    return texels;
}

} // namespace

// A grid wider than it is long on a tile longer than it is wide, so that a
// kernel that takes one direction for the other shows.
TEST(KernelFileOnOpenGL, OneStepGivesTheReferenceSea)
{
    if (!HlslCheck::Available()) GTEST_SKIP() << "glslangValidator (glslang-tools) is not installed";
    Platform::GLContextEGL context;
    if (!context.Create(Platform::GLContextEGL::Profile::Core, 4, 5)) GTEST_SKIP() << context.Error();
    if (!HasExtension("GL_ARB_gl_spirv")) GTEST_SKIP() << "no GL_ARB_gl_spirv here";
    SpirvKernels kernels;
    TestSupport::ScratchFolder scratch;
    const std::string failure = kernels.Build(KernelFile(), scratch.Path());
    ASSERT_EQ(failure, "");

    WaveFieldInputs in;
    in.nx = 64;
    in.ny = 32;
    in.sizeX = 600.0f;
    in.sizeY = 1100.0f;
    in.depth = 40.0f;
    in.time = 7.25f;
    in.choppiness = 1.3f;
    in.h0 = MarovaPluginTest::RandomSpectrum(in.nx, in.ny, in.sizeX, in.sizeY, 11u);
    const WaveField expected = MarovaPluginTest::ComputeWaveField(in);
    const int nx = in.nx, ny = in.ny;
    const std::size_t cells = std::size_t(nx) * ny;

    Marova::Plugin::DispersionTable table;
    table.Allocate(nx, ny);
    table.SetGrid(in.sizeX, in.sizeY, in.gravity);
    table.Update(in.depth, in.loopPeriod);
    // The cells come to 2 * 600 / 64 = 18.75 by 2 * 1100 / 32 = 68.75, so swapped axes change the
    // slopes.
    const KernelConstants constants = {in.time, std::uint32_t(nx), std::uint32_t(ny), in.depth, in.sizeX, in.sizeY,
                                     2.0f * in.sizeX / nx, 2.0f * in.sizeY / ny, in.choppiness, 0.1f, {0.0f, 0.0f}};
    GLuint constantBuffer = 0;
    glCreateBuffers(1, &constantBuffer);
    glNamedBufferData(constantBuffer, sizeof constants, &constants, GL_STATIC_DRAW);
    glBindBufferBase(GL_UNIFORM_BUFFER, 0, constantBuffer);

    // ProcessWater: the three spectra at the time.
    const GLuint h0 = StorageBuffer(0, in.h0.size() * sizeof(std::complex<float>), in.h0.data());
    const GLuint dispersion = StorageBuffer(1, cells * sizeof(float), table.Data());
    // Three complex fields lie back to back: with 64 * 32 = 2048 cells, field f starts at element
    // 2048 f.
    const GLuint spectra = StorageBuffer(8, 3 * cells * sizeof(std::complex<float>));
    kernels.Dispatch(0, nx, ny);
    std::vector<std::complex<float>> transformed = Read<std::complex<float>>(spectra, 3 * cells);

    // The FFT library's unscaled inverse transform of each field.
    for (int f = 0; f < 3; ++f) {
        auto* field = reinterpret_cast<fftwf_complex*>(transformed.data() + f * cells);
        // FFTW takes the slowest dimension first, hence ny before nx for rows of nx values.
        // FFTW_ESTIMATE plans without touching the array, whereas a measuring plan would overwrite
        // the spectrum before it is transformed.
        fftwf_plan plan = fftwf_plan_dft_2d(ny, nx, field, field, FFTW_BACKWARD, FFTW_ESTIMATE);
        fftwf_execute(plan);
        fftwf_destroy_plan(plan);
    }

    // FlipSigns: the real fields h, Dx, Dz.
    const GLuint transformedBuffer = StorageBuffer(0, transformed.size() * sizeof(std::complex<float>),
                                                   transformed.data());
    const GLuint results = StorageBuffer(8, 3 * cells * sizeof(float));
    kernels.Dispatch(1, nx, ny);
    const std::vector<float> fields = Read<float>(results, 3 * cells);

    // ComputeTextures.
    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 0, results);
    // Image units and storage-buffer bindings are numbered apart, so unit 8 does not clash with
    // results, still bound as storage buffer 8 as well as 0.
    const GLuint displacement = Image(8, nx, ny);
    const GLuint slopeFoam = Image(9, nx, ny);
    const GLuint foam = StorageBuffer(10, cells * sizeof(float));
    kernels.Dispatch(2, nx, ny);
    const std::vector<float> displacementTexels = ReadImage(displacement, nx, ny);
    const std::vector<float> slopeFoamTexels = ReadImage(slopeFoam, nx, ny);
    const std::vector<float> foamField = Read<float>(foam, cells);

    float heightScale = 0.0f;
    for (float h : expected.height) heightScale = std::max(heightScale, std::fabs(h));
    // A flat reference would let kernels that write zeros pass, so the sea must have some height.
    ASSERT_GT(heightScale, 0.1f);
    // The allowance grows with the sea: a largest height of 5 would give 0.0001.
    const float tolerance = 2e-5f * heightScale;
    const std::vector<float>* references[3] = {&expected.height, &expected.dx, &expected.dz};
    for (int y = 0; y < ny; ++y) {
        for (int x = 0; x < nx; ++x) {
            const std::size_t i = std::size_t(y) * nx + x;
            for (int f = 0; f < 3; ++f)
                ASSERT_NEAR(fields[f * cells + i], (*references[f])[i], tolerance)
                    << "field " << f << " at " << x << "," << y;
            for (int c = 0; c < 4; ++c)
                ASSERT_NEAR(displacementTexels[4 * i + c], expected.displacement[4 * i + c], tolerance)
                    << "displacement " << c << " at " << x << "," << y;
            // Slope and foam get an allowance of their own for this cell, computed from the
            // reference, instead of the uniform one.
            const float slopeTolerance = MarovaPluginTest::SlopeFoamTolerance(expected, in, x, y);
            for (int c = 0; c < 4; ++c)
                ASSERT_NEAR(slopeFoamTexels[4 * i + c], expected.slopeFoam[4 * i + c], slopeTolerance)
                    << "slope-foam " << c << " at " << x << "," << y;
            ASSERT_NEAR(foamField[i], expected.foam[i], slopeTolerance) << "foam at " << x << "," << y;
        }
    }

    const GLuint buffers[] = {constantBuffer, h0, dispersion, spectra, transformedBuffer, results, foam};
    glDeleteBuffers(GLsizei(std::size(buffers)), buffers);
    const GLuint textures[] = {displacement, slopeFoam};
    glDeleteTextures(2, textures);
}
