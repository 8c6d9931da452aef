// Shared billboard buffers and billboard vertex layouts over the recording
// back-end.
#include "support/RecordingBackend.h"

#include <Welkara/Extension/Billboard.h>
#include <Welkara/Extension/Configuration.h>
#include <Welkara/Extension/IndexBuffer.h>
#include <Welkara/Extension/MathFunctions.h>
#include <Welkara/Extension/Renderer.h>
#include <Welkara/Extension/VertexBuffer.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using Welkara::Billboard;
using Welkara::BillboardBufferSlot;
using Welkara::SharedVertexBuffer;
using Welkara::Vertex;

// Sets up a renderer over the recording back-end for each test and keeps the control through which
// tests script results and read call counts.
class BillboardTest : public ::testing::Test {
protected:
    // Needs a running test: current_test_info() is null outside one, so this fixture can't be
    // built at namespace scope.
    BillboardTest() : folder_(::testing::UnitTest::GetInstance()->current_test_info()->name())
    {
        // Configuration is global to the process, so whatever an earlier test set is dropped
        // before the renderer starts up.
        Welkara::Configuration::Clear();
        folder_.Install(WELKARA_RECORDING_MODULE, WelkaraTest::kOpenGLModule);
        void* context = nullptr;
        // Fatal ASSERT_* macros can't be used in a constructor. A failed Initialize is therefore
        // recorded, but the test body still runs.
        EXPECT_EQ(renderer_.Initialize(0, true, nullptr, &context, false, false), Welkara::Renderer::kOk);
        control_ = folder_.Control(WelkaraTest::kOpenGLModule);
    }

    // start counts vertices, not quads, so the second quad begins at 4. A failed read leaves only
    // this helper; the caller carries on with whatever out held.
    void ReadCorners(SharedVertexBuffer* shared, int start, Vertex out[4])
    {
        ASSERT_TRUE(shared->GetVertexBuffer()->Read(start, out, 4));
    }

    // Declared before renderer_, so it is destroyed after it.
    WelkaraTest::RecordingBackendFolder folder_;
    Welkara::Renderer renderer_{nullptr};
    WelkaraRecording::Control* control_ = nullptr;
};

// Works through the arithmetic of a full buffer: (65536 - 1) / 4 gives 16383 quads, the last
// starting at 65528. That uses 65532 vertices, three more fit, and vertex 65535 is never handed
// out.
TEST_F(BillboardTest, WithoutQuadsTheSharedBufferBuildsQuadIndicesAndHoldsOneVertexLessThanItsCapacity)
{
    // 65536 vertices: 16383 quads and three vertices to spare.
    constexpr unsigned kCapacity = SharedVertexBuffer::kCapacity;
    // Scripts what the back-end answers to the call of this name; set before the shared buffer
    // exists so that it is built for hardware without quads.
    control_->results["HasQuads"] = 0;
    auto* shared = new SharedVertexBuffer(&renderer_);
    shared->Retain();
    BillboardBufferSlot slot;
    for (unsigned i = 0; i < (kCapacity - 1) / 4; ++i) ASSERT_TRUE(shared->Allocate(4, &slot)) << i;
    EXPECT_EQ(slot.start, (kCapacity - 1) / 4 * 4 - 4);
    EXPECT_FALSE(shared->Allocate(4, &slot));
    // A refused request overwrites the slot too, with the all-ones start as its mark.
    EXPECT_EQ(slot.start, static_cast<unsigned>(-1));
    EXPECT_TRUE(shared->Allocate(3, &slot)) << "the last three vertices";
    EXPECT_FALSE(shared->Allocate(1, &slot)) << "but never the last";

    Welkara::IndexBuffer* indices = shared->GetIndexBuffer();
    ASSERT_NE(indices, nullptr);
    ASSERT_TRUE(indices->Lock());
    const unsigned* i = indices->GetIndices();
    // Four indices per quad, in the order 3, 0, 2, 1 from the quad's first vertex; the second quad
    // adds 4 to each.
    EXPECT_EQ((std::vector<unsigned>(i, i + 8)), (std::vector<unsigned>{3, 0, 2, 1, 7, 4, 6, 5}));
    // The indices cover the whole capacity, even the last quad that can't be allocated: entry
    // 65535 is the fourth index of the quad at 65532, so 65532 + 1 = 65533.
    EXPECT_EQ(i[kCapacity - 1], kCapacity - 3);
    indices->Unlock();

    shared->Release();
    // One Release balances the one Retain and takes both the vertex and the index buffer with it.
    EXPECT_EQ(control_->liveVertexBuffers, 0);
    EXPECT_EQ(control_->liveIndexBuffers, 0);
}

TEST_F(BillboardTest, WithQuadsNoIndexBufferIsMadeAndFailingStorageRefusesSlots)
{
    control_->results["HasQuads"] = 1;
    auto* shared = new SharedVertexBuffer(&renderer_);
    shared->Retain();
    BillboardBufferSlot slot;
    EXPECT_TRUE(shared->Allocate(4, &slot));
    EXPECT_EQ(shared->GetIndexBuffer(), nullptr);
    shared->Release();

    // Without quads an index buffer is needed, but it can't be locked to fill it. Allocate must
    // then refuse the slot rather than hand out vertices that can't be drawn.
    control_->results["HasQuads"] = 0;
    control_->results["LockIndexBuffer"] = 0;
    auto* unlockable = new SharedVertexBuffer(&renderer_);
    unlockable->Retain();
    EXPECT_FALSE(unlockable->Allocate(4, &slot));
    EXPECT_EQ(unlockable->GetIndexBuffer(), nullptr);
    unlockable->Release();
    // The index buffer that couldn't be filled must not be left behind.
    EXPECT_EQ(control_->liveIndexBuffers, 0);

    // No vertex storage: no slot, and a later request tries again.
    control_->results["HasQuads"] = 1;
    // HasQuads is back to 1 because the index lock is still scripted to fail; this keeps index
    // buffers out of the case, leaving vertex storage as the only cause of failure.
    control_->results["AllocateVertexBuffer"] = 0;
    auto* storageless = new SharedVertexBuffer(&renderer_);
    storageless->Retain();
    EXPECT_FALSE(storageless->Allocate(4, &slot));
    EXPECT_EQ(storageless->GetVertexBuffer(), nullptr);
    control_->results.erase("AllocateVertexBuffer");
    EXPECT_TRUE(storageless->Allocate(4, &slot));
    // The failed attempt used up no vertices, so the retry starts at 0.
    EXPECT_EQ(slot.start, 0u);
    storageless->Release();
}

TEST_F(BillboardTest, PlainLayoutIsTheTurnedQuad)
{
    control_->results["HasQuads"] = 1;
    auto* shared = new SharedVertexBuffer(&renderer_);
    BillboardBufferSlot slot;
    ASSERT_TRUE(shared->Allocate(4, &slot));
    // Reuses slot on purpose: the second quad starts at vertex 4, which shows that a billboard
    // writes at its slot's start and not at the front of the buffer.
    ASSERT_TRUE(shared->Allocate(4, &slot));
    {
        Billboard unit;
        unit.Initialize(0.0f, 0.0f, 0.0f, false, slot);
        Vertex v[4];
        ReadCorners(shared, 4, v);
        // Columns are x, y, u, v. Corners run from top left down and round, and u and v are x +
        // 0.5 and y + 0.5: (-0.5, 0.5) gives (0, 1).
        const float expected[4][4] = {{-0.5f, 0.5f, 0, 1}, {-0.5f, -0.5f, 0, 0}, {0.5f, -0.5f, 1, 0}, {0.5f, 0.5f, 1, 1}};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(v[i].x, expected[i][0]);
            EXPECT_EQ(v[i].y, expected[i][1]);
            EXPECT_EQ(v[i].u, expected[i][2]);
            EXPECT_EQ(v[i].v, expected[i][3]);
            EXPECT_EQ(v[i].z, 0.0f);
            EXPECT_EQ(v[i].a, 1.0f);
        }

        Billboard turned;
        // Takes over the slot of unit, so its corners replace the ones just checked. Size 4 gives
        // a half size of 2.
        turned.Initialize(static_cast<float>(Welkara::Pi() / 2), 0.0f, 4.0f, false, slot);
        ReadCorners(shared, 4, v);
        EXPECT_NEAR(v[0].x, -2.0f, 1e-5); // (-2, 2) turned a quarter
        EXPECT_NEAR(v[0].y, -2.0f, 1e-5);
        const float position[3] = {0.0f, 0.0f, -100.0f};
        turned.SetPosition(position);
        // The position has to come first, since the size follows from the distance: half of 2
        // degrees at distance 100 is 100 * tan(1 degree), about 1.746.
        turned.SetAngularSize(2.0);
        ReadCorners(shared, 4, v);
        EXPECT_NEAR(v[2].x, 100.0 * std::tan(Welkara::DegreesToRadians(1.0)), 1e-4); // unturned on resize
    }
}

TEST_F(BillboardTest, SpinLayoutEncodesCornersAndFadeRewritesOnlyOnChange)
{
    control_->results["HasQuads"] = 1;
    auto* shared = new SharedVertexBuffer(&renderer_);
    BillboardBufferSlot slot;
    ASSERT_TRUE(shared->Allocate(4, &slot));
    Billboard spinning;
    spinning.SetWFlag(true);
    spinning.Initialize(0.25f, -3.0f, 2.0f, true, slot);
    Vertex v[4];
    ReadCorners(shared, 0, v);
    // The signs tell the corners apart: v is negative on the left pair, angle is negative on the
    // bottom pair. Corner 0 gets v = -3 and angle = 0.25. Only the rate's magnitude goes into v;
    // its sign is carried by u.
    const float vSign[4] = {-1, -1, 1, 1};
    const float aSign[4] = {1, -1, -1, 1};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(v[i].v, vSign[i] * 3.0f);
        EXPECT_EQ(v[i].angle, aSign[i] * 0.25f);
        EXPECT_EQ(v[i].u, -1.0f); // half size 1 x rate -3 is not above 1
        EXPECT_EQ(v[i].w, 1.0f);
    }

    // Counts from here, so that the writes made by Initialize don't matter. SetPosition and the
    // first SetFadeRate upload once each; repeating the same rate uploads nothing.
    const int updates = control_->Count("UpdateVertexBuffer");
    const float position[3] = {1.0f, 2.0f, 3.0f};
    spinning.SetPosition(position);
    spinning.SetFadeRate(0.5f);
    EXPECT_EQ(control_->Count("UpdateVertexBuffer"), updates + 2);
    spinning.SetFadeRate(0.5f);
    EXPECT_EQ(control_->Count("UpdateVertexBuffer"), updates + 2);
    ReadCorners(shared, 0, v);
    // Looks at the last corner, which a rewrite of only part of the quad would miss.
    EXPECT_EQ(v[3].z, 3.0f);
    EXPECT_EQ(v[3].fadeRate, 0.5f);
    EXPECT_EQ(v[3].u, -1.0f); // -half size for a negative rate
}

// On a default-made vertex the angle and fade rate setters leave no trace: both values read 0 at
// the end. Colour bytes are scaled by 1/255.
TEST(VertexRecord, SettersFollowTheLayout)
{
    Vertex v;
    v.SetAngle(2.0f);
    v.SetFadeRate(3.0f);
    v.SetUV(0.25f, 0.75f);
    EXPECT_EQ(v.GetAngle(), 0.0f);
    EXPECT_EQ(v.fadeRate, 0.0f);
    v.SetColor(255, 128, 0, 255);
    EXPECT_EQ(v.r, 1.0f);
    EXPECT_EQ(v.g, 128.0f / 255.0f);
    EXPECT_EQ(v.b, 0.0f);
}

} // namespace
