// Drawing through the real OpenGL back-ends: billboards and quad batches land
// where their vertices say, in their colours, on the host's framebuffer.
#include "support/BackendFixture.h"

#include <TestSupport/ScratchFolder.h>

#include <cmath>
#include <filesystem>
#include <fstream>

namespace BackendTest {
namespace {

class BackendDrawing : public BackendFixture {
protected:
    void ClearTo(const float* rgba) { fn_->ClearScreen(rgba, ctx_); }

    // Pixel coordinates of a clip-space point.
    static int ToPixel(float clip) { return static_cast<int>((clip * 0.5f + 0.5f) * kSize); }

    // Two quads in one vertex buffer: a red one about (-0.5, -0.5), a yellow
    // one about (0.5, 0.5).
    void* RedAndYellowQuads()
    {
        std::vector<Welkara::Vertex> quads = PlainQuad(-0.5f, -0.5f, 0.25f, kRed);
        const std::vector<Welkara::Vertex> second = PlainQuad(0.5f, 0.5f, 0.25f, kYellow);
        quads.insert(quads.end(), second.begin(), second.end());
        return MakeVertexBuffer(quads);
    }
};

TEST_P(BackendDrawing, ShadedBillboardCoversItsQuadOnly)
{
    void* shader = LoadBillboardShader();
    void* texture = MakeWhiteTexture();
    ASSERT_TRUE(shader && texture);
    void* vertices = MakeVertexBuffer(PlainQuad(0, 0, 0.5f, kRed));
    ClearTo(kBlue);
    fn_->EnableTexture(texture, 0, ctx_);
    ASSERT_TRUE(fn_->BindShader(shader, ctx_));
    ASSERT_TRUE(DrawQuadsLikeBillboards(vertices, 1, true));
    fn_->UnbindShader(ctx_);
    fn_->DisableTexture(0, ctx_);

    EXPECT_EQ(Pixel(kSize / 2, kSize / 2), kRedPixel);
    EXPECT_EQ(Pixel(ToPixel(-0.4f), ToPixel(0.4f)), kRedPixel);
    EXPECT_EQ(Pixel(1, 1), kBluePixel);
    EXPECT_EQ(Pixel(kSize - 2, kSize - 2), kBluePixel);
}

TEST_P(BackendDrawing, SpinLayoutIsDecodedAroundTheBillboardCentre)
{
    void* shader = LoadBillboardShader();
    void* texture = MakeWhiteTexture();
    ASSERT_TRUE(shader && texture);
    // Centre (0.5, 0.5), half size 0.2, start angle and spin rate tiny (as the
    // library writes them instead of exact zeros), corners in the signs.
    const float halfSize = 0.2f, rate = 1e-6f, angle = 1e-6f;
    const float v[4] = {-rate, -rate, rate, rate};
    const float a[4] = {angle, -angle, -angle, angle};
    std::vector<Welkara::Vertex> quad(4);
    for (int i = 0; i < 4; ++i) {
        quad[i].x = 0.5f;
        quad[i].y = 0.5f;
        quad[i].SetColor(Welkara::Color(kGreen[0], kGreen[1], kGreen[2], kGreen[3]));
        quad[i].u = halfSize;
        quad[i].v = v[i];
        quad[i].angle = a[i];
    }
    void* vertices = MakeVertexBuffer(quad);
    ClearTo(kBlue);
    fn_->EnableTexture(texture, 0, ctx_);
    ASSERT_TRUE(fn_->BindShader(shader, ctx_));
    ASSERT_TRUE(DrawQuadsLikeBillboards(vertices, 1, true));
    fn_->UnbindShader(ctx_);

    EXPECT_EQ(Pixel(ToPixel(0.5f), ToPixel(0.5f)), kGreenPixel);
    EXPECT_EQ(Pixel(ToPixel(0.65f), ToPixel(0.35f)), kGreenPixel);
    EXPECT_EQ(Pixel(ToPixel(0.0f), ToPixel(0.0f)), kBluePixel);
    EXPECT_EQ(Pixel(ToPixel(0.8f), ToPixel(0.5f)), kBluePixel);
}

TEST_P(BackendDrawing, QuadBatchDrawsEachQuadInItsVertexColour)
{
    void* shader = LoadBillboardShader();
    void* texture = MakeWhiteTexture();
    ASSERT_TRUE(shader && texture);
    void* vertices = RedAndYellowQuads();
    void* indices = MakeQuadIndexBuffer(2);
    ClearTo(kBlue);
    fn_->EnableTexture(texture, 0, ctx_);
    ASSERT_TRUE(fn_->BindShader(shader, ctx_));
    // A batch is one strip over its quads (degenerate joins come from the index order).
    ASSERT_TRUE(fn_->SetVertexBuffer(vertices, true, ctx_));
    ASSERT_TRUE(fn_->SetIndexBuffer(indices, ctx_));
    EXPECT_TRUE(fn_->DrawStrip(indices, 0, 4, 8, true, ctx_));
    EXPECT_TRUE(fn_->DrawStrip(indices, 4, 4, 8, true, ctx_));
    EXPECT_FALSE(fn_->DrawStrip(indices, 6, 4, 8, true, ctx_)) << "past the end of the index buffer";
    fn_->UnsetIndexBuffer(ctx_);
    fn_->UnsetVertexBuffer(ctx_);
    fn_->UnbindShader(ctx_);

    EXPECT_EQ(Pixel(ToPixel(-0.5f), ToPixel(-0.5f)), kRedPixel);
    EXPECT_EQ(Pixel(ToPixel(0.5f), ToPixel(0.5f)), kYellowPixel);
    EXPECT_EQ(Pixel(ToPixel(-0.5f), ToPixel(0.5f)), kBluePixel);
    EXPECT_EQ(Pixel(ToPixel(0.0f), ToPixel(0.0f)), kBluePixel);
}

// A quad batch's indices, two triangles a quad, drawn with the strip's draw
// flag clear: both quads and nothing between them, where the same indices
// drawn as one strip would join the quads.
TEST_P(BackendDrawing, AClearedDrawFlagDrawsSeparateTriangles)
{
    void* shader = LoadBillboardShader();
    void* texture = MakeWhiteTexture();
    ASSERT_TRUE(shader && texture);
    void* vertices = RedAndYellowQuads();
    const std::vector<unsigned> list = {2, 3, 0, 2, 0, 1, 6, 7, 4, 6, 4, 5};
    void* indices = MakeIndexBuffer(list);
    ASSERT_NE(indices, nullptr);

    for (const bool strip : {false, true}) {
        SCOPED_TRACE(strip ? "one strip" : "separate triangles");
        ClearTo(kBlue);
        fn_->EnableTexture(texture, 0, ctx_);
        ASSERT_TRUE(fn_->BindShader(shader, ctx_));
        ASSERT_TRUE(fn_->SetVertexBuffer(vertices, true, ctx_));
        ASSERT_TRUE(fn_->SetIndexBuffer(indices, ctx_));
        EXPECT_TRUE(fn_->DrawStrip(indices, 0, static_cast<int>(list.size()), 8, strip, ctx_));
        fn_->UnsetIndexBuffer(ctx_);
        fn_->UnsetVertexBuffer(ctx_);
        fn_->UnbindShader(ctx_);

        if (strip) {
            EXPECT_NE(Pixel(ToPixel(0.0f), ToPixel(0.0f)), kBluePixel) << "a strip joins the quads";
            continue;
        }
        EXPECT_EQ(Pixel(ToPixel(-0.5f), ToPixel(-0.5f)), kRedPixel);
        EXPECT_EQ(Pixel(ToPixel(-0.7f), ToPixel(-0.3f)), kRedPixel);
        EXPECT_EQ(Pixel(ToPixel(0.5f), ToPixel(0.5f)), kYellowPixel);
        EXPECT_EQ(Pixel(ToPixel(0.3f), ToPixel(0.7f)), kYellowPixel);
        EXPECT_EQ(Pixel(ToPixel(0.0f), ToPixel(0.0f)), kBluePixel);
    }
}

TEST_P(BackendDrawing, WithoutAShaderTheCurrentColourAndModelviewApply)
{
    // The library's unshaded billboards: colour from SetCurrentColor, position
    // through the modelview (row-major, translation in the last column).
    void* vertices = MakeVertexBuffer(PlainQuad(0, 0, 0.25f, kRed));
    ClearTo(kBlue);
    fn_->SetProjectionMatrix(kIdentity, ctx_);
    const double translate[16] = {1, 0, 0, 0.5, 0, 1, 0, -0.5, 0, 0, 1, 0, 0, 0, 0, 1};
    ASSERT_TRUE(fn_->SetModelviewMatrix(translate, ctx_));
    fn_->SetCurrentColor(kGreen, ctx_);
    ASSERT_TRUE(DrawQuadsLikeBillboards(vertices, 1, false));
    fn_->SetModelviewMatrix(kIdentity, ctx_);

    EXPECT_EQ(Pixel(ToPixel(0.5f), ToPixel(-0.5f)), kGreenPixel);
    EXPECT_EQ(Pixel(ToPixel(0.0f), ToPixel(0.0f)), kBluePixel);
}

TEST_P(BackendDrawing, ClearDepthClearsToTheFarValueWhateverItIsHanded)
{
    // The sky pass hands its fog density (about 1 / visibility) to ClearDepth.
    // Geometry at the middle of the depth range must still pass afterwards.
    void* vertices = MakeVertexBuffer(PlainQuad(0, 0, 0.5f, kRed));
    ClearTo(kBlue);
    glClearDepth(0.0);
    glClear(GL_DEPTH_BUFFER_BIT);  // the nearest depth everywhere, as after other drawing
    glClearDepth(0.25);            // the host's own clear value stays its own
    fn_->ClearDepth(ctx_, 3.3e-5);
    ASSERT_TRUE(fn_->EnableDepthReads(true, ctx_));
    ASSERT_TRUE(fn_->EnableDepthWrites(true, ctx_));
    fn_->SetProjectionMatrix(kIdentity, ctx_);
    fn_->SetModelviewMatrix(kIdentity, ctx_);
    fn_->SetCurrentColor(kRed, ctx_);
    ASSERT_TRUE(DrawQuadsLikeBillboards(vertices, 1, false));

    EXPECT_EQ(Pixel(kSize / 2, kSize / 2), kRedPixel);
    GLfloat depth = 0;
    glReadPixels(1, 1, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    EXPECT_FLOAT_EQ(depth, 1.0f) << "cleared to the far value";
    GLfloat clearValue = 0;
    glGetFloatv(GL_DEPTH_CLEAR_VALUE, &clearValue);
    EXPECT_FLOAT_EQ(clearValue, 0.25f);
}

TEST_P(BackendDrawing, ClearDepthUnderReversedDepthClearsToZero)
{
    fn_->SetReverseZ(true, ctx_);
    fn_->ClearDepth(ctx_, 0.75);
    GLfloat depth = -1;
    glReadPixels(3, 3, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    EXPECT_FLOAT_EQ(depth, 0.0f);
    fn_->SetReverseZ(false, ctx_);
}

TEST_P(BackendDrawing, LinesDrawAndWideStripsFallBackWhereLinesCannotWiden)
{
    ClearTo(kBlue);
    fn_->SetProjectionMatrix(kIdentity, ctx_);
    fn_->SetModelviewMatrix(kIdentity, ctx_);
    const double row = (40 + 0.5) / kSize * 2 - 1;  // through the centre of pixel row 40
    const double from[3] = {-1, row, 0}, to[3] = {1, row, 0};
    ASSERT_TRUE(fn_->DrawAALine(kGreen, 1.0, from, to, ctx_));
    EXPECT_EQ(Pixel(kSize / 2, 40), kGreenPixel);
    EXPECT_EQ(Pixel(kSize / 2, 30), kBluePixel);

    // Lightning draws its glow as a wide line strip and falls back to
    // DrawAALines when the back-end answers false.
    void* vertices = MakeVertexBuffer(PlainQuad(0, 0, 0.5f, kRed));
    EXPECT_EQ(fn_->DrawLineStrip(vertices, kRed, 4, 3.0f, ctx_), GetParam().rendererType == 0);
    EXPECT_TRUE(fn_->DrawLineStrip(vertices, kRed, 4, 1.0f, ctx_));
    EXPECT_FALSE(fn_->DrawLineStrip(vertices, kRed, 5, 1.0f, ctx_)) << "more vertices than the buffer holds";
}

TEST_P(BackendDrawing, ShaderNamesMapToGlslSourcesWithTheirDefines)
{
    EXPECT_NE(LoadBillboardShader(), nullptr);
    const Welkara::ShaderDefineList instanced = {"BILLBOARD_SHADER_INSTANCED"};
    void* bindless = fn_->LoadShaderFromFile("Shaders/Billboard.cg", nullptr, nullptr, false, &instanced, ctx_);
    EXPECT_EQ(bindless, nullptr) << "the define reaches the source, whose instanced variant needs bindless buffers";
    fn_->DeleteShader(bindless, ctx_);
    EXPECT_EQ(fn_->LoadShaderFromFile("Shaders/NoSuchProgram.cg", nullptr, nullptr, false, nullptr, ctx_), nullptr);
    EXPECT_EQ(fn_->GetConstantLocation(shaders_.front(), "wk_noSuchConstant"), -1);
    EXPECT_GE(fn_->GetConstantLocation(shaders_.front(), "wk_billboardColor"), 0);
}

// Program files of the test's own, read through the back-end's loader.
class ShaderIncludes : public BackendFixture {
protected:
    void SetUp() override
    {
        BackendFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        const std::filesystem::path root(TestSupport::ScratchFolder("resources").Path());
        std::filesystem::create_directories(root / "Shaders/Parts");
        const std::pair<const char*, const char*> files[] = {
            {"Shaders/Tinted.glsl", "// A flat colour from a shared part.\n"
                                    "#include \"Parts/Tint.glsl\"\n"
                                    "#ifdef WK_VERTEX\n"
                                    "WK_ATTRIBUTE vec4 wk_position;\n"
                                    "void main() { gl_Position = vec4(wk_position.xyz, 1.0); }\n"
                                    "#endif\n"
                                    "#ifdef WK_FRAGMENT\n"
                                    "void main() { WK_FRAG_COLOR = Tint(); }\n"
                                    "#endif\n"},
            // Nested, and relative to its own folder.
            {"Shaders/Parts/Tint.glsl", "  #  include \"Strength.glsl\"  \r\n"
                                        "uniform vec4 wk_tint;\n"
                                        "vec4 Tint() { return wk_tint * kStrength; }"},
            {"Shaders/Parts/Strength.glsl", "const float kStrength = 1.0;\n"},
            {"Shaders/Missing.glsl", "#include \"Parts/Absent.glsl\"\n"},
            {"Shaders/Cycle.glsl", "#include \"Cycle.glsl\"\n"},
            {"Shaders/Malformed.glsl", "#include <Parts/Strength.glsl>\n"},
            // Errors are reported at the line of the file that holds them.
            {"Shaders/BrokenPart.glsl", "#include \"Parts/Broken.glsl\"\nvoid main() {}\n"},
            {"Shaders/Parts/Broken.glsl", "// fine\nfloat broken = noSuchName;\n"},
            {"Shaders/BrokenAfter.glsl", "#include \"Parts/Strength.glsl\"\n\nfloat broken = noSuchName;\n"},
        };
        for (const auto& file : files) std::ofstream(root / file.first, std::ios::binary) << file.second;
        loader_.SetResourceDirPath(root.string().c_str());
    }

    // The program (kept for clean-up) and what the back-end wrote to stderr.
    void* Load(const char* name, std::string* errors)
    {
        ::testing::internal::CaptureStderr();
        void* program = fn_->LoadShaderFromFile(name, nullptr, nullptr, false, nullptr, ctx_);
        *errors = ::testing::internal::GetCapturedStderr();
        if (program) shaders_.push_back(program);
        return program;
    }
};

TEST_P(ShaderIncludes, IncludedFilesAreReadFromTheIncludersFolder)
{
    std::string errors;
    void* program = Load("Shaders/Tinted.cg", &errors);
    ASSERT_NE(program, nullptr) << errors;
    EXPECT_GE(fn_->GetConstantLocation(program, "wk_tint"), 0) << "declared two includes deep";
}

TEST_P(ShaderIncludes, BadIncludesFailTheProgramWithTheReason)
{
    const struct {
        const char* program;
        const char* reason;
    } cases[] = {
        {"Shaders/Missing.cg", "Shaders/Missing.glsl line 1: included file \"Shaders/Parts/Absent.glsl\" cannot be read"},
        {"Shaders/Cycle.cg", "Shaders/Cycle.glsl line 1: includes nested deeper than"},
        {"Shaders/Malformed.cg", "Shaders/Malformed.glsl line 1: expected #include \"Name.glsl\""},
        // Lines are numbered in the file that holds them, the includer's
        // resuming after the include.
        {"Shaders/BrokenPart.cg", ":2("},
        {"Shaders/BrokenAfter.cg", ":3("},
    };
    for (const auto& c : cases) {
        std::string errors;
        EXPECT_EQ(Load(c.program, &errors), nullptr) << c.program;
        EXPECT_NE(errors.find(c.reason), std::string::npos) << c.program << " wrote:\n" << errors;
    }
}

INSTANTIATE_TEST_SUITE_P(Modules, ShaderIncludes, ::testing::Values(kCompatibilityModule, kCoreModule), ModuleName);

INSTANTIATE_TEST_SUITE_P(Modules, BackendDrawing, ::testing::Values(kCompatibilityModule, kCoreModule), ModuleName);

} // namespace
} // namespace BackendTest
