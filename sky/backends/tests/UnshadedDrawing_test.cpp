// Drawing without a program of the library's: the fixed-function values in
// the stream record (current colour, texture on unit 0, fog) decide the
// colour, whichever texture unit the host left active, and DrawQuads draws
// exactly the quads of each call.
#include "support/BackendFixture.h"

#include <cstdlib>

namespace BackendTest {
namespace {

class UnshadedDrawing : public BackendFixture {
protected:
    // A 2 x 2 texture of luminance-alpha bytes, all (128, 255).
    void* MakeGreyTexture()
    {
        const unsigned char grey[2 * 2 * 2] = {128, 255, 128, 255, 128, 255, 128, 255};
        void* texture = nullptr;
        EXPECT_TRUE(fn_->LoadTexture(grey, 2, 2, &texture, false, false, "grey"));
        if (texture) textures_.push_back(texture);
        return texture;
    }

    static int ToPixel(float clip) { return static_cast<int>((clip * 0.5f + 0.5f) * kSize); }
};

// Channels equal within one step of rounding.
::testing::AssertionResult Near(std::uint32_t actual, std::uint32_t expected)
{
    for (int shift = 0; shift < 32; shift += 8) {
        const int a = static_cast<int>((actual >> shift) & 0xFF), e = static_cast<int>((expected >> shift) & 0xFF);
        if (std::abs(a - e) > 1)
            return ::testing::AssertionFailure() << std::hex << "0x" << actual << " is not 0x" << expected;
    }
    return ::testing::AssertionSuccess();
}

TEST_P(UnshadedDrawing, ColourTextureAndFogComeFromTheRecord)
{
    struct Case {
        const char* name;
        bool textured;
        bool hostUnit1Active;  // the host's active texture unit at the draw
        bool fogged;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {"current colour", false, false, false, kGreenPixel},
        {"modulated by the texture on unit 0", true, false, false, 0x008000FF},
        {"texture read from unit 0 while the host has unit 1 active", true, true, false, 0x008000FF},
        {"linear fog closer than the quad", false, false, true, kYellowPixel},
    };
    void* grey = MakeGreyTexture();
    ASSERT_NE(grey, nullptr);
    void* vertices = MakeVertexBuffer(PlainQuad(0, 0, 0.5f, kRed));
    // Half a unit in front of the eye: inside the identity projection's depth
    // range, and beyond the end of the fog.
    const double pushBack[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, -0.5, 0, 0, 0, 1};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fn_->ClearScreen(kBlue, ctx_);
        fn_->SetProjectionMatrix(kIdentity, ctx_);
        ASSERT_TRUE(fn_->SetModelviewMatrix(pushBack, ctx_));
        fn_->SetCurrentColor(kGreen, ctx_);
        if (c.textured) fn_->EnableTexture(grey, 0, ctx_);
        ASSERT_TRUE(fn_->ConfigureFog(0.0, 0.0, 0.25, kYellow, ctx_));
        ASSERT_TRUE(fn_->EnableFog(c.fogged, ctx_));
        if (c.hostUnit1Active) glActiveTexture(GL_TEXTURE1);
        ASSERT_TRUE(DrawQuadsLikeBillboards(vertices, 1, false));

        GLint active = 0;
        glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
        EXPECT_EQ(active, c.hostUnit1Active ? GL_TEXTURE1 : GL_TEXTURE0);
        glActiveTexture(GL_TEXTURE0);
        fn_->EnableFog(false, ctx_);
        fn_->DisableTexture(0, ctx_);
        EXPECT_TRUE(Near(Pixel(kSize / 2, kSize / 2), c.expected));
        EXPECT_EQ(Pixel(1, 1), kBluePixel);
    }
}

TEST_P(UnshadedDrawing, EachDrawQuadsCallDrawsItsOwnQuadsOnly)
{
    // Three quads on a diagonal, in vertex colours.
    std::vector<Welkara::Vertex> quads = PlainQuad(-0.5f, -0.5f, 0.2f, kRed);
    for (const auto& next : {PlainQuad(0, 0, 0.2f, kGreen), PlainQuad(0.5f, 0.5f, 0.2f, kYellow)})
        quads.insert(quads.end(), next.begin(), next.end());
    void* vertices = MakeVertexBuffer(quads);
    fn_->SetProjectionMatrix(kIdentity, ctx_);
    fn_->SetModelviewMatrix(kIdentity, ctx_);
    const int red = ToPixel(-0.5f), green = ToPixel(0.0f), yellow = ToPixel(0.5f);

    struct Call {
        int vertexCount, startVertex;
        std::uint32_t red, green, yellow;
    };
    // A smaller call after a larger one, and a count that is not a whole
    // number of quads (the remainder is left out).
    const Call calls[] = {
        {12, 0, kRedPixel, kGreenPixel, kYellowPixel},
        {4, 4, kBluePixel, kGreenPixel, kBluePixel},
        {7, 8, kBluePixel, kBluePixel, kYellowPixel},
    };
    for (const Call& c : calls) {
        SCOPED_TRACE(::testing::Message() << c.vertexCount << " vertices from " << c.startVertex);
        fn_->ClearScreen(kBlue, ctx_);
        ASSERT_TRUE(fn_->SetVertexBuffer(vertices, true, ctx_));
        EXPECT_TRUE(fn_->DrawQuads(c.vertexCount, c.startVertex, ctx_));
        fn_->UnsetVertexBuffer(ctx_);
        EXPECT_EQ(Pixel(red, red), c.red);
        EXPECT_EQ(Pixel(green, green), c.green);
        EXPECT_EQ(Pixel(yellow, yellow), c.yellow);
    }
}

INSTANTIATE_TEST_SUITE_P(Modules, UnshadedDrawing, ::testing::Values(kCompatibilityModule, kCoreModule),
                         ModuleName);

} // namespace
} // namespace BackendTest
