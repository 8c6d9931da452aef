// The per-container uniform records the lighting and water models share: both
// tables come from their own program, a record is made once per container,
// and a reload remakes exactly the grid's containers.
#include "opengl/grid/ContainerUniformRecordsOpenGL.h"
#include "opengl/grid/EffectContainerOpenGL.h"
#include "opengl/base/GLCapabilities.h"
#include "opengl/base/OpenGLUtils.h"
#include "opengl/grid/ProjectedGridOpenGL.h"
#include "support/OceanScene.h"

#include "opengl/base/EnvironmentOpenGL.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>

using namespace Marova;
using MarovaTest::OceanScene;

namespace {

// Checks ContainerUniformRecordsGL with a small record of two three-slot tables. The fixture
// brings up an OpenGL context, an environment and an ocean in that order, because the effect
// containers come from the ocean's grid. A test passes a container to records_.Find and compares
// the record with lookups made directly in that container's programs. Other tests watch the record
// count to see when records are made, reused, refused and dropped.
struct ProbeTable {
    enum Slot { TIME, DISPLACEMENT_MAP, ABSENT, SLOT_COUNT };
    std::int32_t slots[SLOT_COUNT];
};

// Has no content because the tests need its address alone: a new record must point back to the
// owner given to records_.
struct ProbeOwner {};

struct ProbeRecord {
    EffectContainerGL* container = nullptr;
    ProbeTable grid;
    ProbeTable patch;
    ProbeOwner* model = nullptr;
};

// Indexed by Slot, so the order must follow the enum. The last name is there to miss, and its slot
// must read -1 in both tables.
const char* const kProbeNames[ProbeTable::SLOT_COUNT] = {"marv_time", "marv_displacementMap", "marv_noSuchUniform"};

// The kind selects the lookup: the test expects samplers through ChooseUniformLookup and the other
// uniforms through ChooseValueLookup, so a wrong kind here gives wrong slot values.
UniformKind ProbeKind(int slot)
{
    return slot == ProbeTable::DISPLACEMENT_MAP ? UniformKind::kSampler : UniformKind::kValue;
}

class ContainerUniformRecordsGLTest : public testing::Test {
protected:
    // Omitted() is called from here and not from a constructor, so an override in a derived
    // fixture takes effect. A skip in SetUp also keeps the test body from running without a
    // context.
    void SetUp() override
    {
        if (!scene_.CreateContext()) GTEST_SKIP() << scene_.Error();
        ASSERT_TRUE(scene_.InitializeEnvironment(OPENGL_LEGACY, Omitted()));
        ASSERT_TRUE(scene_.CreateOcean());
    }
    virtual std::set<std::string> Omitted() const { return {}; }
    ProjectedGridOpenGL* Grid() { return dynamic_cast<ProjectedGridOpenGL*>(scene_.GetOcean()->GetProjectedGrid()); }
    EffectContainerGL* Container(Camera* camera) { return Grid()->GetEffectContainer(nullptr, camera); }
    const Environment* Env() { return scene_.GetEnvironment(); }

    OceanScene scene_;
    ProbeOwner owner_;
    ContainerUniformRecordsGL<ProbeRecord> records_{&owner_, kProbeNames, ProbeKind};
};

// Without its shader file the patch program is 0 and only the grid program
// has the uniforms, which tells the two tables apart.
class TableSourceTest : public ContainerUniformRecordsGLTest, public testing::WithParamInterface<bool> {
protected:
    std::set<std::string> Omitted() const override
    {
        return GetParam() ? std::set<std::string>{"projgrid-flat-fft-patch.glsl"} : std::set<std::string>{};
    }
};

TEST_P(TableSourceTest, EachTableComesFromItsOwnProgram)
{
    EffectContainerGL* container = Container(scene_.GetEnvironment()->GetDefaultCamera());
    ASSERT_NE(container, nullptr);
    ASSERT_NE(container->GetProgram(), 0u);
    // Confirms that leaving out the file really removed the patch program; otherwise the "Missing"
    // case would test the same thing as "Built".
    ASSERT_EQ(container->GetPatchProgram() == 0, GetParam());
    ProbeRecord* record = records_.Find(container, Env());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->container, container);
    EXPECT_EQ(record->model, &owner_);

    const GLCapabilities& capabilities = *EnvironmentGL::Get(Env())->GetCapabilities();
    const OpenGLUtils::UniformLookup value = OpenGLUtils::ChooseValueLookup(capabilities);
    const OpenGLUtils::UniformLookup sampler = OpenGLUtils::ChooseUniformLookup(capabilities);
    struct Expected {
        const ProbeTable& table;
        GLuint program;
    };
    // Program 0 has no uniforms to ask for, so the whole patch table is expected to be -1 in the
    // "Missing" case.
    for (const Expected& expected : {Expected{record->grid, container->GetProgram()},
                                     Expected{record->patch, container->GetPatchProgram()}}) {
        SCOPED_TRACE(expected.program);
        const int time = expected.program ? OpenGLUtils::LookupUniform(value, expected.program, "marv_time") : -1;
        const int map =
            expected.program ? OpenGLUtils::LookupUniform(sampler, expected.program, "marv_displacementMap") : -1;
        EXPECT_EQ(expected.table.slots[ProbeTable::TIME], time);
        EXPECT_EQ(expected.table.slots[ProbeTable::DISPLACEMENT_MAP], map);
        EXPECT_EQ(expected.table.slots[ProbeTable::ABSENT], -1);
    }
    // The loop would also pass if the lookups and the table were all -1, so the grid program must
    // really have found both uniforms.
    EXPECT_NE(record->grid.slots[ProbeTable::TIME], -1);
    EXPECT_NE(record->grid.slots[ProbeTable::DISPLACEMENT_MAP], -1);

    EXPECT_EQ(records_.Find(container, Env()), record) << "made once per container";
    EXPECT_EQ(records_.GetSize(), 1u);
}

INSTANTIATE_TEST_SUITE_P(PatchProgram, TableSourceTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Missing" : "Built"; });

TEST_F(ContainerUniformRecordsGLTest, NoRecordWithoutAContainerOrAnOpenGLEnvironment)
{
    EffectContainerGL* container = Container(scene_.GetEnvironment()->GetDefaultCamera());
    EXPECT_EQ(records_.Find(nullptr, Env()), nullptr);
    EXPECT_EQ(records_.Find(container, nullptr), nullptr);
    EXPECT_EQ(records_.GetSize(), 0u);
    EXPECT_NE(records_.Find(container, Env()), nullptr) << "a refused container may still get one later";
}

TEST_F(ContainerUniformRecordsGLTest, ReloadRemakesOneRecordPerContainerOfTheGrid)
{
    EffectContainerGL* first = Container(scene_.GetEnvironment()->GetDefaultCamera());
    EffectContainerGL* second = Container(scene_.GetEnvironment()->CreateCamera());
    // One record exists before the reload and the second container has never been asked for, so a
    // count of 2 afterwards shows that Reload walks the grid's containers instead of refreshing
    // known records.
    records_.Find(first, Env());
    ASSERT_EQ(records_.GetSize(), 1u);

    records_.Reload(Grid(), Env());
    EXPECT_EQ(records_.GetSize(), 2u);
    for (EffectContainerGL* container : {first, second}) {
        const ProbeRecord* record = records_.Find(container, Env());
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->container, container);
    }
    EXPECT_EQ(records_.GetSize(), 2u) << "the reload made them all";

    records_.Reload(nullptr, Env());
    EXPECT_EQ(records_.GetSize(), 0u) << "a reload without an OpenGL grid only drops";
}

} // namespace
