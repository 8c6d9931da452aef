// Scenes, clears and draws: what a draw is checked for, and what the draw log
// keeps of it (the state and the effect values of the last BeginPass or
// CommitChanges).
#include "support/HeadlessDevice9.h"
#include "support/TestEffect.h"

using D3D9DrawTest = HeadlessDevice9;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// A quad of four float4 positions, drawn as a strip through 16-bit indices.
struct Quad {
    IDirect3DVertexBuffer9* vertices = nullptr;
    IDirect3DIndexBuffer9* indices = nullptr;
    IDirect3DVertexDeclaration9* declaration = nullptr;

    // The stride of 16 is one float4 position. SetStreamSource, SetIndices and
    // SetVertexDeclaration make the device hold the objects internally, apart from the references
    // kept here.
    void Bind(IDirect3DDevice9* device) const
    {
        device->SetStreamSource(0, vertices, 0, 16);
        device->SetIndices(indices);
        device->SetVertexDeclaration(declaration);
    }
    // Gives back the creation references only; anything still bound stays alive until it is
    // unbound.
    void Release()
    {
        vertices->Release();
        indices->Release();
        declaration->Release();
    }
};

} // namespace

// Gives each test a bound quad, ready to draw. The base SetUp has to run first because it provides
// the device the quad is made from, and TearDown goes in reverse: unbind, release, then the base,
// so that the quad is gone before the device is.
class D3D9QuadTest : public HeadlessDevice9 {
protected:
    void SetUp() override
    {
        HeadlessDevice9::SetUp();
        quad.vertices = MakeVertexBuffer(4 * 16);
        quad.indices = MakeIndexBuffer({0, 1, 2, 3});
        quad.declaration = MakeDeclaration({{0, 0, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_POSITION, 0}});
        quad.Bind(device);
    }
    void TearDown() override
    {
        device->SetStreamSource(0, nullptr, 0, 0);
        device->SetIndices(nullptr);
        device->SetVertexDeclaration(nullptr);
        quad.Release();
        HeadlessDevice9::TearDown();
    }
    Quad quad;
};

// Breaks one rule at a time and expects one matching error for each. TakeErrors empties the list
// as it reads it, so an error left from an earlier step would fail the next check.
TEST_F(D3D9QuadTest, DrawsAreCheckedAndFailedOnesAreNotRecorded)
{
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLESTRIP, 0, 0, 4, 0, 2), D3DERR_INVALIDCALL);
    EXPECT_THAT(TakeErrors(), ElementsAre(HasSubstr("outside BeginScene")));
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    EXPECT_EQ(device->BeginScene(), D3DERR_INVALIDCALL);
    EXPECT_THAT(TakeErrors(), ElementsAre(HasSubstr("scenes do not nest")));

    struct Case {
        const char* name;
        INT baseVertex;
        UINT minIndex;
        UINT numVertices;
        UINT startIndex;
        UINT primitives;
        const char* error;
    };
    // A strip of 2 triangles reads 4 indices. Starting at index 1 would need 5 of the buffer's 4;
    // a count of 3 vertices allows indices 0 to 2, but the buffer holds a 3; base vertex 1 turns
    // index 3 into vertex 4, which ends at byte 5 * 16 = 80 of 64.
    const Case cases[] = {
        {"indices past the buffer", 0, 0, 4, 1, 2, "exceed the index buffer's 4"},
        {"an index outside MinVertexIndex and NumVertices", 0, 0, 3, 0, 2, "lies outside MinVertexIndex"},
        {"vertices past the stream", 1, 0, 4, 0, 2, "reads to byte 80 of a buffer of 64"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLESTRIP, c.baseVertex, c.minIndex, c.numVertices, c.startIndex,
                                               c.primitives),
                  D3DERR_INVALIDCALL);
        EXPECT_THAT(TakeErrors(), ElementsAre(HasSubstr(c.error)));
    }
    device->SetStreamSource(0, nullptr, 0, 0);
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLESTRIP, 0, 0, 4, 0, 2), D3DERR_INVALIDCALL);
    EXPECT_THAT(TakeErrors(), ElementsAre(HasSubstr("stream 0 has no vertex buffer")));
    // Puts stream 0 back, so that the lock is the only thing wrong with the next draw.
    quad.Bind(device);
    void* data = nullptr;
    quad.vertices->Lock(0, 0, &data, 0);
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3DERR_INVALIDCALL);
    EXPECT_THAT(TakeErrors(), ElementsAre(HasSubstr("is locked while drawn")));
    // The lock has to end before the valid draw that follows.
    quad.vertices->Unlock();

    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLESTRIP, 0, 0, 4, 0, 2), D3D_OK);
    ASSERT_EQ(device->EndScene(), D3D_OK);
    const std::vector<D3D9Test::DrawCall> draws = D3D9Test::DrawCalls(device);
    // Six draws failed above and one succeeded; only the successful one is in the log.
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].kind, D3D9Test::CallKind::DrawIndexedPrimitive);
    EXPECT_EQ(draws[0].primitiveCount, 2u);
    EXPECT_EQ(draws[0].state.streams[0].buffer, quad.vertices);
    EXPECT_EQ(draws[0].effect, nullptr);
}

// The quad's declaration holds only a position. The shader never uses uv, yet declaring it as an
// input is enough for the draw to be refused.
TEST_F(D3D9QuadTest, TheVertexShadersInputsMustBeInTheDeclaration)
{
    ID3DXEffect* effect = MakeEffect("float4 VS(float4 p : POSITION, float2 uv : TEXCOORD0) : POSITION { return p; }\n"
                                     "technique T { pass P { VertexShader = compile vs_3_0 VS(); } }");
    ASSERT_NE(effect, nullptr);
    device->BeginScene();
    UINT passes = 0;
    effect->Begin(&passes, 0);
    effect->BeginPass(0);
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLESTRIP, 0, 0, 4, 0, 2), D3DERR_INVALIDCALL);
    EXPECT_THAT(TakeErrors(), ElementsAre(HasSubstr("input TEXCOORD0 is not in the vertex declaration")));
    effect->EndPass();
    effect->End();
    device->EndScene();
    effect->Release();
}

// Three draws see three situations: the value at BeginPass, the value after CommitChanges, and no
// effect in force. The log is read after the effect has ended, and each record still holds its own
// value although fogDensity was last set to 3.
TEST_F(D3D9QuadTest, DrawsRecordTheValuesOfTheLastBeginPassOrCommitChanges)
{
    ID3DXEffect* effect = MakeEffect(TestEffectSource());
    ASSERT_NE(effect, nullptr);
    device->BeginScene();
    UINT passes = 0;
    effect->Begin(&passes, 0);
    effect->SetFloat("fogDensity", 1.0f);
    effect->BeginPass(0);
    effect->SetFloat("fogDensity", 2.0f);  // not committed: the draw still sees 1
    device->DrawIndexedPrimitive(D3DPT_TRIANGLESTRIP, 0, 0, 4, 0, 2);
    // Brings the pending 2 into force for the draws that follow.
    effect->CommitChanges();
    device->DrawIndexedPrimitive(D3DPT_TRIANGLESTRIP, 0, 0, 4, 0, 2);
    effect->SetFloat("fogDensity", 3.0f);
    device->SetPixelShader(nullptr);  // the pass's shaders are gone: no effect in force
    device->DrawIndexedPrimitive(D3DPT_TRIANGLESTRIP, 0, 0, 4, 0, 2);
    effect->EndPass();
    effect->End();
    device->EndScene();

    const std::vector<D3D9Test::DrawCall> draws = D3D9Test::DrawCalls(device);
    ASSERT_EQ(draws.size(), 3u);
    ASSERT_NE(draws[0].effect, nullptr);
    EXPECT_EQ(draws[0].effect->Float("fogDensity"), 1.0f);
    EXPECT_EQ(draws[0].effect->Effect(), effect);
    EXPECT_EQ(draws[0].effect->Technique(), "ColorTech");
    EXPECT_EQ(draws[1].effect->Float("fogDensity"), 2.0f);
    EXPECT_EQ(draws[2].effect, nullptr);
    // The first Lock and Unlock come from the fixture's setup, before the test body. SetFloat and
    // SetPixelShader leave no command, so only the calls listed in DrawLog.h appear.
    EXPECT_THAT(D3D9Test::CommandNames(device),
                ElementsAre("Lock", "Unlock", "BeginScene", "Effect::Begin", "Effect::BeginPass", "DrawIndexedPrimitive",
                            "Effect::CommitChanges", "DrawIndexedPrimitive", "DrawIndexedPrimitive", "Effect::EndPass",
                            "Effect::End", "EndScene"));
    effect->Release();
}

// Clears through a viewport that covers the left two columns of a 4 by 4 target, then looks at
// texels on both sides of its edge.
TEST_F(D3D9DrawTest, ClearFillsTheViewportOfTheRenderTarget)
{
    IDirect3DTexture9* target = MakeTexture(4, 4, D3DFMT_R32F, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT);
    IDirect3DSurface9* surface = nullptr;
    target->GetSurfaceLevel(0, &surface);
    IDirect3DSurface9* backBuffer = nullptr;
    device->GetRenderTarget(0, &backBuffer);
    device->SetRenderTarget(0, surface);
    const D3DVIEWPORT9 half = {0, 0, 2, 4, 0.0f, 1.0f};
    device->SetViewport(&half);
    // No rectangles are given, so the viewport alone bounds the clear. The colour's red byte,
    // 0xFF, is stored as 1.0 in the R32F target.
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0), D3D_OK);
    const std::vector<float> texels = D3D9Test::ReadLevelAs<float>(target);
    EXPECT_EQ(texels[0], 1.0f);
    // Rows are tightly packed with four texels each: index 4 + 1 is row 1, column 1, inside the
    // viewport, while index 2 is row 0, column 2, just outside.
    EXPECT_EQ(texels[4 + 1], 1.0f);
    EXPECT_NE(texels[2], 1.0f) << "outside the viewport nothing changes";
    // Unbinds the texture's surface before the releases, so that no binding keeps the texture
    // alive.
    device->SetRenderTarget(0, backBuffer);
    backBuffer->Release();
    surface->Release();
    target->Release();
}
