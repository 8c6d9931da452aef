// The star and glare programs compile on both OpenGL back-ends and expose the
// constants the star field and the glare billboards set.
#include "support/BackendFixture.h"

namespace BackendTest {
namespace {

class StarAndGlarePrograms : public BackendFixture {
protected:
    void* Load(const char* file)
    {
        const Welkara::ShaderDefineList noDefines;
        void* shader = fn_->LoadShaderFromFile(file, nullptr, nullptr, false, &noDefines, ctx_);
        if (shader) shaders_.push_back(shader);
        return shader;
    }
};

TEST_P(StarAndGlarePrograms, CompileWithTheirConstants)
{
    void* stars = Load("Shaders/Stars.cg");
    ASSERT_NE(stars, nullptr);
    for (const char* name : {"wk_modelViewProj", "wk_equatorialToHorizon", "wk_up", "wk_fog", "wk_fogDistance",
                             "wk_outputScale"})
        EXPECT_GE(fn_->GetConstantLocation(stars, name), 0) << name;

    void* glare = Load("Shaders/Glare.cg");
    ASSERT_NE(glare, nullptr);
    for (const char* name : {"wk_modelViewProj", "wk_billboard", "wk_intensity"})
        EXPECT_GE(fn_->GetConstantLocation(glare, name), 0) << name;
}

INSTANTIATE_TEST_SUITE_P(Modules, StarAndGlarePrograms, ::testing::Values(kCompatibilityModule, kCoreModule),
                         ModuleName);

} // namespace
} // namespace BackendTest
