// Quad batches, their staging-array pool and the shared vertex buffer's
// listener over the recording back-end.
#include "support/RecordingBackend.h"

#include "core/VertexArrayPool.h"

#include <Welkara/Extension/Configuration.h>
#include <Welkara/Extension/IndexBuffer.h>
#include <Welkara/Extension/IndexBufferPool.h>
#include <Welkara/Extension/QuadBatch.h>
#include <Welkara/Extension/Renderer.h>
#include <Welkara/Extension/SharedVertexBuffer.h>
#include <Welkara/Extension/VertexBuffer.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Welkara::Color;
using Welkara::QuadBatch;
using Welkara::Vertex;

// Hands out fresh index buffers and counts what comes back.
class CountingIndexBufferPool : public Welkara::IndexBufferPool {
public:
    explicit CountingIndexBufferPool(Welkara::Renderer* renderer) : renderer_(renderer) {}

    Welkara::IndexBuffer* AcquireIndexBuffer(int count, const char* debugName) override
    {
        // A std::string cannot be built from a null pointer, so an unnamed request is logged as
        // the word "null".
        names.push_back(debugName ? debugName : "null");
        // The buffer belongs to whoever acquired it until it comes back through
        // ReleaseIndexBuffer, which deletes it.
        return new Welkara::IndexBuffer(count, debugName, renderer_, true);
    }
    void ReleaseIndexBuffer(Welkara::IndexBuffer* buffer) override
    {
        ++released;
        delete buffer;
    }

    std::vector<std::string> names;
    int released = 0;

private:
    Welkara::Renderer* renderer_;
};

// Gives each test an initialised renderer over the recording back-end, a filled shared vertex
// buffer and both pools. Tests then read the control's call log to see what a batch asked of the
// back-end, and set its results to make a call fail.
class QuadBatchTest : public ::testing::Test {
protected:
    QuadBatchTest() : folder_(::testing::UnitTest::GetInstance()->current_test_info()->name())
    {
        // Settings are shared by the whole process, so one left by an earlier test, such as the
        // object names switch, must go before the renderer starts.
        Welkara::Configuration::Clear();
        // The module has to be in place before Initialize looks for it.
        folder_.Install(WELKARA_RECORDING_MODULE, WelkaraTest::kOpenGLModule);
        void* context = nullptr;
        EXPECT_EQ(renderer_.Initialize(0, true, nullptr, &context, false, false), Welkara::Renderer::kOk);
        control_ = folder_.Control(WelkaraTest::kOpenGLModule);

        // Sixteen vertices, each marked by its x and a grey colour.
        shared_ = new Welkara::VertexBuffer(16, nullptr, &renderer_, true);
        std::vector<Vertex> vertices(16);
        for (int i = 0; i < 16; ++i) {
            vertices[i].x = static_cast<float>(i);
            vertices[i].SetColor(Color(0.5f, 0.5f, 0.5f, 0.5f));
        }
        shared_->Update(0, vertices.data(), 16, false);
        // Drops the calls made by the set-up, so a test counts only its own.
        control_->calls.clear();
    }
    // The destructor body runs before the members are destroyed, so the buffer goes while
    // renderer_ still exists.
    ~QuadBatchTest() override { delete shared_; }

    std::vector<Vertex> SharedVertices()
    {
        std::vector<Vertex> out(16);
        shared_->Read(0, out.data(), 16);
        return out;
    }

    std::vector<unsigned> Indices(QuadBatch& batch)
    {
        Welkara::IndexBuffer* indices = batch.GetIndexBuffer();
        // The indices are copied out under the lock, so the result stays usable after Unlock.
        indices->Lock();
        std::vector<unsigned> out(indices->GetIndices(), indices->GetIndices() + indices->GetCount());
        indices->Unlock();
        return out;
    }

    // Members are destroyed in reverse order: the pools go first, then the renderer they work
    // with, and the module folder last.
    WelkaraTest::RecordingBackendFolder folder_;
    Welkara::Renderer renderer_{nullptr};
    WelkaraRecording::Control* control_ = nullptr;
    Welkara::VertexBuffer* shared_ = nullptr;
    Welkara::VertexArrayPool arrays_;
    CountingIndexBufferPool indexBuffers_{&renderer_};
};

const Color kRed(1, 0, 0, 1), kGreen(0, 1, 0, 1), kBlue(0, 0, 1, 1), kWhite(1, 1, 1, 1);

TEST_F(QuadBatchTest, WritesItsIndicesAndRecoloursExactlyTheVerticesItUses)
{
    {
        // Colours pair with indices by position: 11 is red, 8 green, 10 blue, 9 white and then 8
        // again blue. The inner scope ends the batch so that the release of its index buffer can
        // be checked below.
        QuadBatch batch({11, 8, 10, 9, 8}, shared_, {kRed, kGreen, kBlue, kWhite, kBlue}, &arrays_, &indexBuffers_,
                        &renderer_);
        ASSERT_NE(batch.GetIndexBuffer(), nullptr);
        EXPECT_EQ(Indices(batch), (std::vector<unsigned>{11, 8, 10, 9, 8}));
        EXPECT_EQ(batch.GetIndexCount(), 5);
        EXPECT_EQ(indexBuffers_.names, std::vector<std::string>{"null"});

        // Only the range 8..11 goes through the staging array.
        EXPECT_EQ(control_->Count("GetVertexBuffer"), 1);
        bool readRange = false, wroteRange = false;
        for (const std::string& call : control_->calls) {
            // rfind with position 0 tests for a prefix, leaving the trailing arguments open. First
            // vertex 8 and count 4 come from the lowest and highest index: 11 - 8 + 1 = 4.
            readRange |= call.rfind("GetVertexBuffer(ptr,8,ptr,4,", 0) == 0;
            wroteRange |= call.rfind("UpdateVertexBuffer(ptr,8,ptr,4,true,", 0) == 0;
        }
        EXPECT_TRUE(readRange);
        EXPECT_TRUE(wroteRange);

        const std::vector<Vertex> v = SharedVertices();
        EXPECT_EQ(v[11].r, 1.0f); // red
        EXPECT_EQ(v[10].b, 1.0f); // blue
        EXPECT_EQ(v[9].a, 1.0f);  // white
        EXPECT_EQ(v[9].g, 1.0f);
        EXPECT_EQ(v[8].b, 1.0f); // referred to twice: the later colour wins
        EXPECT_EQ(v[8].g, 0.0f);
        for (int i = 8; i <= 11; ++i) EXPECT_EQ(v[i].x, static_cast<float>(i)); // only colours change
        // The neighbours on either side of the range keep the fixture's grey.
        EXPECT_EQ(v[7].r, 0.5f);
        EXPECT_EQ(v[12].r, 0.5f);

        control_->calls.clear();
        EXPECT_TRUE(batch.Draw());
        // The draw flag clear: separate triangles.
        const std::vector<std::string> drawn = {"SetVertexBuffer(ptr,true,ptr)", "SetIndexBuffer(ptr,ptr)",
                                                "DrawStrip(ptr,0,5,16,false,ptr)", "UnsetIndexBuffer(ptr)",
                                                "UnsetVertexBuffer(ptr)"};
        EXPECT_EQ(control_->calls, drawn); // all five indices over the whole shared buffer
        // The staging array is back in the pool while the batch still lives, so it is needed only
        // to recolour the vertices.
        EXPECT_EQ(arrays_.GetPooled().size(), 1u);
    }
    EXPECT_EQ(indexBuffers_.released, 1);
    EXPECT_EQ(control_->liveIndexBuffers, 0);
}

TEST_F(QuadBatchTest, AnEmptyOrUnfillableBatchHoldsNoIndexBufferAndDrawsNothing)
{
    // Without indices or without a shared buffer the batch does not even ask the pool for an index
    // buffer.
    QuadBatch noIndices({}, shared_, {}, &arrays_, &indexBuffers_, &renderer_);
    QuadBatch noShared({0, 1, 2, 3}, nullptr, {kRed, kRed, kRed, kRed}, &arrays_, &indexBuffers_, &renderer_);
    EXPECT_TRUE(indexBuffers_.names.empty());

    // Makes the lock fail after the index buffer has been acquired. The batch must then return
    // that buffer and leave the vertex colours as they were.
    control_->results["LockIndexBuffer"] = 0;
    QuadBatch unlockable({0, 1, 2, 3}, shared_, {kRed, kRed, kRed, kRed}, &arrays_, &indexBuffers_, &renderer_);
    EXPECT_EQ(indexBuffers_.names.size(), 1u);
    EXPECT_EQ(indexBuffers_.released, 1); // given back at once
    EXPECT_EQ(SharedVertices()[0].r, 0.5f);

    // Cleared after the set-up and the read above, so the final check covers just the three Draw
    // calls, which must return false without reaching the back-end.
    control_->calls.clear();
    for (QuadBatch* batch : {&noIndices, &noShared, &unlockable}) {
        EXPECT_EQ(batch->GetIndexBuffer(), nullptr);
        EXPECT_FALSE(batch->Draw());
    }
    EXPECT_TRUE(control_->calls.empty());
}

TEST_F(QuadBatchTest, NamesItsIndexBufferWhenObjectNamesAreOn)
{
    // Must be set before the batch is built, because the name is handed over when the index buffer
    // is acquired.
    Welkara::Configuration::Set("enable-renderer-object-names", "yes");
    QuadBatch batch({0, 1, 2, 3}, shared_, {kRed, kRed, kRed, kRed}, &arrays_, &indexBuffers_, &renderer_);
    EXPECT_EQ(indexBuffers_.names, std::vector<std::string>{"Billboard::QuadBatch::IndexBuffer"});
}

TEST(VertexArrayPool, HandsOutTheFirstPooledArrayThatFitsElseAnExactNewOne)
{
    Welkara::VertexArrayPool pool;
    const Welkara::VertexArray small = pool.Acquire(4);
    const Welkara::VertexArray large = pool.Acquire(12);
    EXPECT_EQ(small.capacity, 4u);
    EXPECT_EQ(large.capacity, 12u);
    // Released smallest first, so the search for 6 has to pass over the array of 4 before it takes
    // the one of 12. An acquired array can thus be larger than asked for.
    pool.Release(small);
    pool.Release(large);

    const Welkara::VertexArray fits = pool.Acquire(6);
    EXPECT_EQ(fits.vertices, large.vertices);
    ASSERT_EQ(pool.GetPooled().size(), 1u);
    EXPECT_EQ(pool.GetPooled()[0].vertices, small.vertices);

    // Only the array of 4 is pooled now, so 20 needs a new one. After both releases the pool holds
    // the capacities 4, 12 and 20.
    const Welkara::VertexArray fresh = pool.Acquire(20);
    EXPECT_EQ(fresh.capacity, 20u);
    EXPECT_NE(fresh.vertices, small.vertices);
    pool.Release(fits);
    pool.Release(fresh);
    EXPECT_EQ(pool.GetPooled().size(), 3u); // all freed with the pool
}

// The provider that keeps shared buffers in its list hears of each one's end.
class RecordingProvider : public Welkara::ObjectListener<Welkara::SharedVertexBuffer> {
public:
    // Keeps the address for comparison only; the buffer is on its way out and must not be used
    // through this list later.
    void ObjectBeingDeleted(Welkara::SharedVertexBuffer* buffer) override { deleted.push_back(buffer); }
    std::vector<Welkara::SharedVertexBuffer*> deleted;
};

TEST_F(QuadBatchTest, SharedVertexBufferTellsItsListenerWhenTheLastReferenceGoes)
{
    control_->results["HasQuads"] = 1;
    RecordingProvider provider;
    // A new buffer holds no reference of its own: two Retains are matched by two Releases, and the
    // second one ends it.
    auto* shared = new Welkara::SharedVertexBuffer(&renderer_);
    shared->SetListener(&provider);
    Welkara::BillboardBufferSlot slot;
    ASSERT_TRUE(shared->Allocate(4, &slot));
    shared->Retain();
    shared->Retain();
    shared->Release();
    EXPECT_TRUE(provider.deleted.empty());
    shared->Release();
    // shared is dangling by now, so it is compared as an address and not dereferenced.
    EXPECT_EQ(provider.deleted, std::vector<Welkara::SharedVertexBuffer*>{shared});
    EXPECT_EQ(control_->liveVertexBuffers, 1); // only the fixture's own buffer is left
}

} // namespace
