/*
 * Drives one back-end module through its function table. SetUp opens the headless frame, binds the
 * module and creates the environment handle ctx_ that most calls below pass on; TearDown gives
 * everything back through the same table. The Make and Load helpers append each handle they obtain
 * to a list for its kind, so a test need not release it. DrawQuadsLikeBillboards binds a buffer
 * made earlier, picks the draw path by what the back-end supports and unbinds the buffer again.
 */
#include "BackendFixture.h"

#include <algorithm>

namespace BackendTest {

void BackendFixture::SetUp()
{
    const std::string unavailable = StartHeadlessFrame(gl_, GetParam(), kSize);
    // GTEST_SKIP returns from SetUp here, leaving fn_ and ctx_ null, which is what TearDown tests
    // for.
    if (!unavailable.empty()) GTEST_SKIP() << unavailable;
    std::string error;
    fn_ = LoadBackend(GetParam(), &error);
    ASSERT_NE(fn_, nullptr) << error;
    loader_.SetResourceDirPath(HALVANE_RESOURCE_DIR "/sky");
    ctx_ = fn_->SetEnvironment(true, nullptr, &loader_, Welkara::GetDefaultAllocator(), nullptr, nullptr, false,
                               nullptr, nullptr, false, false);
    ASSERT_NE(ctx_, nullptr);
    fn_->SetContext(ctx_, nullptr);
}

void BackendFixture::TearDown()
{
    // GoogleTest calls TearDown even after a skipped or failed SetUp, when there is no table or
    // environment to release through.
    if (!fn_ || !ctx_) return;
    for (void* b : vertexBuffers_) fn_->ReleaseVertexBuffer(b, ctx_);
    for (void* b : indexBuffers_) fn_->ReleaseIndexBuffer(b, ctx_);
    for (void* t : textures_) fn_->ReleaseTexture(t);
    // Shaders are deleted before the shader system that made them shuts down. The GL context is a
    // member of the fixture, so it still exists at this point.
    for (void* s : shaders_) fn_->DeleteShader(s, ctx_);
    fn_->ShutdownShaderSystem(ctx_);
}

std::vector<Welkara::Vertex> PlainQuad(float cx, float cy, float half, const float* rgba)
{
    // Each row is x, y, u, v, in the order top left, bottom left, bottom right, top right. With cx
    // 0.5 and half 0.2, x runs from 0.3 to 0.7.
    const float corners[4][4] = {{-1, 1, 0, 1}, {-1, -1, 0, 0}, {1, -1, 1, 0}, {1, 1, 1, 1}};
    std::vector<Welkara::Vertex> quad(4);
    for (int i = 0; i < 4; ++i) {
        quad[i].x = cx + corners[i][0] * half;
        quad[i].y = cy + corners[i][1] * half;
        quad[i].z = 0;
        quad[i].w = 0;
        quad[i].SetColor(Welkara::Color(rgba[0], rgba[1], rgba[2], rgba[3]));
        quad[i].SetUV(corners[i][2], corners[i][3]);
    }
    return quad;
}

void* BackendFixture::MakeVertexBuffer(const std::vector<Welkara::Vertex>& vertices)
{
    void* buffer = fn_->AllocateVertexBuffer(static_cast<int>(vertices.size()), "test vertices", true, ctx_);
    EXPECT_NE(buffer, nullptr);
    if (!buffer) return nullptr;
    // Recorded before the upload, so the buffer is released even when the update fails.
    vertexBuffers_.push_back(buffer);
    EXPECT_TRUE(fn_->UpdateVertexBuffer(buffer, 0, vertices.data(), static_cast<int>(vertices.size()), false, ctx_));
    return buffer;
}

void* BackendFixture::MakeIndexBuffer(const std::vector<unsigned>& indices)
{
    void* buffer = fn_->AllocateIndexBuffer(static_cast<int>(indices.size()), "test indices", false, ctx_);
    EXPECT_NE(buffer, nullptr);
    if (!buffer) return nullptr;
    indexBuffers_.push_back(buffer);
    EXPECT_TRUE(fn_->LockIndexBuffer(buffer));
    unsigned* out = fn_->GetIndices(buffer);
    EXPECT_NE(out, nullptr);
    // The buffer was allocated for exactly indices.size() entries, so the copy fills it without
    // running over.
    if (out) std::copy(indices.begin(), indices.end(), out);
    fn_->UnlockIndexBuffer(buffer, ctx_);
    return buffer;
}

void* BackendFixture::MakeQuadIndexBuffer(int quads)
{
    std::vector<unsigned> indices;
    // The strip 3, 0, 2, 1 gives the triangles 3-0-2 and 0-2-1, which share the diagonal 0-2 and
    // fill the quad. The second quad gets 7, 4, 6, 5.
    for (unsigned k = 0; k < static_cast<unsigned>(quads); ++k)
        for (unsigned corner : {3u, 0u, 2u, 1u}) indices.push_back(4 * k + corner);
    return MakeIndexBuffer(indices);
}

void* BackendFixture::MakeWhiteTexture()
{
    const unsigned char white[2 * 2 * 2] = {255, 255, 255, 255, 255, 255, 255, 255};
    void* texture = nullptr;
    EXPECT_TRUE(fn_->LoadTexture(white, 2, 2, &texture, false, false, "white"));
    if (texture) textures_.push_back(texture);
    return texture;
}

bool BackendFixture::DrawQuadsLikeBillboards(void* vertexBuffer, int quads, bool shaderLayout)
{
    if (!fn_->SetVertexBuffer(vertexBuffer, shaderLayout, ctx_)) return false;
    bool drawn = true;
    if (fn_->HasQuads()) {
        drawn = fn_->DrawQuads(quads * 4, 0, ctx_);
    } else {
        // Each call on this path makes another index buffer, which lives until TearDown.
        void* indices = MakeQuadIndexBuffer(quads);
        drawn = fn_->SetIndexBuffer(indices, ctx_);
        // One strip per quad, starting at index 4k, keeps neighbouring quads from being joined by
        // stray triangles. The first failure ends the loop, but both buffers are still unbound
        // below.
        for (int k = 0; drawn && k < quads; ++k) drawn = fn_->DrawStrip(indices, 4 * k, 4, quads * 4, true, ctx_);
        fn_->UnsetIndexBuffer(ctx_);
    }
    fn_->UnsetVertexBuffer(ctx_);
    return drawn;
}

void* BackendFixture::LoadBillboardShader()
{
    const Welkara::ShaderDefineList noDefines;
    void* shader = fn_->LoadShaderFromFile("Shaders/Billboard.cg", nullptr, nullptr, false, &noDefines, ctx_);
    EXPECT_NE(shader, nullptr);
    if (!shader) return nullptr;
    shaders_.push_back(shader);
    float identity[16];
    // kIdentity holds doubles and the shader constants take floats. The identity also reads the
    // same by rows or by columns, so matrix order cannot affect these tests.
    for (int i = 0; i < 16; ++i) identity[i] = static_cast<float>(kIdentity[i]);
    const float flip[4] = {1, 0, 1, 0}, fogColor[4] = {0, 0, 0, 1}, white[4] = {1, 1, 1, 1};
    const float fade[4] = {1, 1, 0, 0}, outputScale[4] = {1, 0, 0, 1}, noSpin[4] = {1, 0, 0, 1};
    EXPECT_TRUE(fn_->PreConstantsSet(shader));
    for (const char* name : {"wk_modelView", "wk_modelViewProj", "wk_billboard", "wk_basis"})
        EXPECT_TRUE(fn_->SetConstantMatrix4(shader, name, identity)) << name;
    EXPECT_TRUE(fn_->SetConstantVector4(shader, "wk_flipTCoordsAndFogDensity", flip));
    EXPECT_TRUE(fn_->SetConstantVector4(shader, "wk_fogColor", fogColor));
    EXPECT_TRUE(fn_->SetConstantVector4(shader, "wk_billboardColor", white));
    EXPECT_TRUE(fn_->SetConstantVector4(shader, "wk_fade", fade));
    EXPECT_TRUE(fn_->SetConstantVector4(shader, "wk_outputScale", outputScale));
    EXPECT_TRUE(fn_->SetConstantVector4(shader, "wk_noSpin", noSpin));
    return shader;
}

std::string ModuleName(const ::testing::TestParamInfo<ModuleKind>& info)
{
    // GoogleTest accepts only letters, digits and underscores in a parameter name, so the
    // hyphenated file name cannot serve here.
    return info.param.rendererType == 0 ? "OpenGL" : "OpenGL32";
}

} // namespace BackendTest
