// The renderer bridge over the recording back-end: loading by type, binding,
// neutral results of missing exports, unloading, and the renderable queue.
#include "support/RecordingBackend.h"

#include <WelkaraBackend/BackendInterface.h>

#include <Welkara/Camera.h>
#include <Welkara/Extension/Configuration.h>
#include <Welkara/Extension/Renderable.h>
#include <Welkara/Extension/Renderer.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using Welkara::Renderer;
using WelkaraTest::kOpenGL32Module;
using WelkaraTest::kOpenGLModule;

// Each test works in a folder of its own, named after the test, and installs recording modules
// there under the file names that belong to the renderer types. What the Renderer then asks of the
// back-end is read from the module's call log.
class RendererTest : public ::testing::Test {
protected:
    // GoogleTest builds the fixture while its test is current, so the name is already available
    // here. Configuration is shared by the whole process; without the Clear, a setting such as
    // use-ubos made by one test would reach the next.
    RendererTest() : folder_(::testing::UnitTest::GetInstance()->current_test_info()->name())
    {
        Welkara::Configuration::Clear();
    }

    // The record lives with the loaded module, so a test asks for it again after a reload instead
    // of keeping the pointer. Its results map changes what an export answers, and its calls list
    // holds the calls in order.
    WelkaraRecording::Control* Control(const char* module = kOpenGLModule) { return folder_.Control(module); }

    WelkaraTest::RecordingBackendFolder folder_;
};

TEST_F(RendererTest, BindsEveryExportAndSyncsWithTheNewContext)
{
    folder_.Install(WELKARA_RECORDING_MODULE, kOpenGLModule);
    Renderer renderer(nullptr);
    void* context = nullptr;
    ASSERT_EQ(renderer.Initialize(0, true, nullptr, &context, false, false), Renderer::kOk);
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(renderer.GetContext(), context);
    for (const char* name : WelkaraBackend::kFunctionNames) EXPECT_TRUE(Renderer::IsBackEndFunctionBound(name)) << name;

    // Pointers are logged only as ptr or null, which keeps the comparison free of addresses. The
    // four getters after SetContext are the sync: the Renderer reads the state of the new context
    // before anyone asks for it.
    const std::vector<std::string> expected = {
        "SetEnvironment(true,null,ptr,ptr,null,null,false,null,null,false,false)",
        "SetContext(ptr,ptr)", "GetViewport(ptr,ptr,ptr,ptr)", "GetDepthRange(ptr,ptr)", "GetFOV(ptr,ptr)",
        "GetModelviewMatrix(ptr,ptr)"};
    EXPECT_EQ(Control()->calls, expected);
    // 640 x 480 and 0.75 are the recording back-end's answers, so finding them here shows that the
    // values read during Initialize were stored.
    int x, y, width, height;
    renderer.GetViewport(&x, &y, &width, &height);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
    double fov = 0.0;
    renderer.GetCachedFOV(&fov);
    EXPECT_EQ(fov, 0.75);
}

TEST_F(RendererTest, UserShaderFilesAndStallAvoidanceReachTheBackEnd)
{
    folder_.Install(WELKARA_RECORDING_MODULE, kOpenGL32Module);
    // The key ends in the name of the renderer type, opengl32 for type 5. No fragment file is set,
    // which is why the argument after mine.vert stays null in the expected call.
    Welkara::Configuration::Set("user-vert-shader-file-opengl32", "mine.vert");
    Welkara::Configuration::Set("use-ubos", "yes");
    Renderer renderer(nullptr);
    void* context = nullptr;
    ASSERT_EQ(renderer.Initialize(5, false, nullptr, &context, true, true), Renderer::kOk);
    const auto& calls = Control(kOpenGL32Module)->calls;
    // Against the call in the test above, three more flags are true: they come from the use-ubos
    // setting and from the last two arguments of Initialize.
    EXPECT_EQ(calls.front(), "SetEnvironment(false,null,ptr,ptr,null,null,true,mine.vert,null,true,true)");
    // With stalls avoided the field of view is not read back.
    EXPECT_EQ(Control(kOpenGL32Module)->Count("GetFOV"), 0);
}

TEST_F(RendererTest, TypesWithoutAModuleLoadNothing)
{
    folder_.Install(WELKARA_RECORDING_MODULE, kOpenGLModule);
    // Type 4 lies between types that do have a module, so a plain range check would not be enough
    // to refuse it. The OpenGL module is installed to show that it is not taken as a substitute.
    for (int type : {4, 7, -1}) {
        Renderer renderer(nullptr);
        void* context = nullptr;
        EXPECT_EQ(renderer.Initialize(type, true, nullptr, &context, false, false), Renderer::kNoBackEnd);
        EXPECT_FALSE(folder_.IsLoaded(kOpenGLModule));
    }
    // The three refusals must leave nothing behind that blocks a later Renderer of a type that has
    // a module.
    Renderer renderer(nullptr);
    void* context = nullptr;
    EXPECT_EQ(renderer.Initialize(0, true, nullptr, &context, false, false), Renderer::kOk);
}

TEST_F(RendererTest, ModuleOfOneTypeIsNotHandedToAnother)
{
    folder_.Install(WELKARA_RECORDING_MODULE, kOpenGLModule);
    folder_.Install(WELKARA_RECORDING_MODULE, kOpenGL32Module);
    Renderer first(nullptr);
    void* context = nullptr;
    ASSERT_EQ(first.Initialize(0, true, nullptr, &context, false, false), Renderer::kOk);
    // The count is taken after the first Renderer is up, so that a single call made on behalf of
    // the refused one would show.
    const std::size_t callsBefore = Control()->calls.size();

    Renderer second(nullptr);
    void* secondContext = nullptr;
    // Both modules are installed, so the refusal does not come from a missing file. The bound
    // functions are shared by all Renderers, and while type 0 holds them a type 5 Renderer would
    // otherwise draw through the wrong module.
    EXPECT_EQ(second.Initialize(5, true, nullptr, &secondContext, false, false), Renderer::kNoBackEnd);
    EXPECT_EQ(secondContext, nullptr);
    // The refused Renderer reaches no module at all.
    EXPECT_FALSE(second.EnableBlending(1, 5, true));
    EXPECT_FALSE(second.HasQuads());
    // The function pointers are bound at this moment, for the first Renderer. The second must
    // therefore go by its own failed state, not by whether a function is bound.
    EXPECT_EQ(Control()->calls.size(), callsBefore);
    EXPECT_FALSE(folder_.IsLoaded(kOpenGL32Module));
}

TEST_F(RendererTest, NullContextFromTheBackEndGivesFourAndANeutralRenderer)
{
    folder_.Install(WELKARA_RECORDING_MODULE, kOpenGLModule);
    // This Renderer loads the module and keeps it loaded, so that the answer of SetEnvironment can
    // be changed before the second one asks.
    Renderer first(nullptr);
    void* context = nullptr;
    ASSERT_EQ(first.Initialize(0, true, nullptr, &context, false, false), Renderer::kOk);
    Control()->results["SetEnvironment"] = 0;
    Control()->calls.clear();

    Renderer second(nullptr);
    // Starts as a non-null pointer, so the null found afterwards proves that the failing
    // Initialize wrote the output.
    void* secondContext = &context;
    EXPECT_EQ(second.Initialize(0, true, nullptr, &secondContext, false, false), Renderer::kNoContext);
    EXPECT_EQ(secondContext, nullptr);
    // The sequence stops after SetEnvironment: with no context there is no SetContext and no
    // reading back of viewport, depth range, field of view or matrix.
    EXPECT_EQ(Control()->calls, std::vector<std::string>{"SetEnvironment(true,null,ptr,ptr,null,null,false,null,null,false,false)"});
    EXPECT_FALSE(second.BindShader(&context));
}

TEST_F(RendererTest, ModuleIsReleasedWithTheLastRendererAndLoadedAgainAfter)
{
    folder_.Install(WELKARA_RECORDING_MODULE, kOpenGLModule);
    // Held by pointer so that the test decides when each Renderer is destroyed.
    auto first = std::make_unique<Renderer>(nullptr);
    auto second = std::make_unique<Renderer>(nullptr);
    void* a = nullptr;
    void* b = nullptr;
    ASSERT_EQ(first->Initialize(0, true, nullptr, &a, false, false), Renderer::kOk);
    ASSERT_EQ(second->Initialize(0, true, nullptr, &b, false, false), Renderer::kOk);
    // Both Renderers show up in one record, so the module was loaded once and is shared.
    EXPECT_EQ(Control()->Count("SetEnvironment"), 2);

    // The module stays as long as one Renderer uses it, whichever of them loaded it first.
    first.reset();
    EXPECT_TRUE(folder_.IsLoaded(kOpenGLModule));
    second.reset();
    EXPECT_FALSE(folder_.IsLoaded(kOpenGLModule));
    // The bindings have to go together with the module; a pointer left over would lead into
    // unloaded code.
    EXPECT_FALSE(Renderer::IsBackEndFunctionBound("SetEnvironment"));

    Renderer third(nullptr);
    void* c = nullptr;
    ASSERT_EQ(third.Initialize(0, true, nullptr, &c, false, false), Renderer::kOk);
    // The count is 1 and not 3 because the record started afresh, which shows that the module was
    // really unloaded and loaded again.
    EXPECT_EQ(Control()->Count("SetEnvironment"), 1);
}

TEST_F(RendererTest, MissingExportsGiveNeutralResultsWithoutCalls)
{
    // The partial module has the exports needed to set up a context but lacks others, such as
    // DrawStrip. Initialize still succeeds, and each missing function is handled where it is
    // called.
    folder_.Install(WELKARA_RECORDING_PARTIAL_MODULE, kOpenGLModule);
    Renderer renderer(nullptr);
    void* context = nullptr;
    ASSERT_EQ(renderer.Initialize(0, true, nullptr, &context, false, false), Renderer::kOk);
    EXPECT_TRUE(Renderer::IsBackEndFunctionBound("SetContext"));
    EXPECT_FALSE(Renderer::IsBackEndFunctionBound("DrawStrip"));
    Control()->calls.clear();

    // A non-null pointer, so that the neutral results below cannot be put down to a null argument.
    // It stands for shader, buffer and query alike.
    void* shader = &context;
    EXPECT_EQ(renderer.GetConstantLocation(shader, "wk_fog"), -1);
    EXPECT_FALSE(renderer.BindShader(shader));
    EXPECT_EQ(renderer.GetCurrentShader(), nullptr);
    EXPECT_EQ(renderer.LoadShaderFromFile("Shaders/Sky.cg", nullptr), nullptr);
    EXPECT_FALSE(renderer.DrawStrip(shader, shader, 0, 4, 4, true, true));
    // The refused matrix has 2 on its diagonal. Reading 1 back in the next line shows that the
    // Renderer did not keep a matrix the back-end never received.
    EXPECT_FALSE(renderer.SetModelviewMatrix(Welkara::Matrix4(2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1)));
    EXPECT_EQ(renderer.GetModelviewMatrix().elem[0][0], 1.0);
    EXPECT_EQ(renderer.CreateBuffer("billboard_param_buffer", 0, 384, false, false), nullptr);
    EXPECT_EQ(renderer.GetOcclusionQueryResult(shader), 0);
    EXPECT_FALSE(renderer.CanDrawBindlessInstanced());
    // The viewport differs from the matrix: the Renderer stores it itself and reports success
    // without the export. The four values read back add up to 1 + 2 + 30 + 40 = 73.
    EXPECT_TRUE(renderer.SetViewport(1, 2, 30, 40));
    int x, y, width, height;
    renderer.GetViewport(&x, &y, &width, &height);
    EXPECT_EQ(x + y + width + height, 73);
    // Covers everything since the clear: not one of the neutral results came from a call into the
    // module.
    EXPECT_TRUE(Control()->calls.empty());

    // Present exports still answer.
    Control()->results["HasQuads"] = 1;
    EXPECT_TRUE(renderer.HasQuads());

    // Without GetVertexBuffer and UpdateVertexBuffer the vertices go through Lock.
    void* buffer = renderer.AllocateVertexBuffer(8, nullptr, true);
    Welkara::Vertex in[2];
    in[1].x = 7.0f;
    // Two vertices go in from position 3 of an eight-vertex buffer, and the same range is read
    // back. Only the second is marked, with x = 7, so a copy that moved just one vertex would
    // fail.
    ASSERT_TRUE(renderer.UpdateVertexBuffer(buffer, 3, in, 2, false));
    Welkara::Vertex out[2];
    ASSERT_TRUE(renderer.GetVertexBuffer(buffer, 3, out, 2));
    EXPECT_EQ(out[1].x, 7.0f);
    // One lock belongs to the update and one to the read. Each needs its unlock, or the buffer
    // would stay mapped.
    EXPECT_EQ(Control()->Count("LockVertexBuffer"), 2);
    EXPECT_EQ(Control()->Count("UnlockVertexBuffer"), 2);
    renderer.ReleaseVertexBuffer(buffer);
}

// A renderable at a fixed world position that logs its draws.
class Marker : public Welkara::Renderable {
public:
    // The vector is borrowed and has to outlive the marker's last draw.
    Marker(double z, std::vector<Marker*>* drawn) : Renderable(false), z_(z), drawn_(drawn) {}
    // Markers lie on the z axis, so z alone decides the order: with the fixture's camera, a more
    // negative z is farther away.
    Welkara::Vector3* GetWorldPosition(Welkara::Vector3* out, Welkara::ThreadCameraStreamData*) override
    {
        *out = Welkara::Vector3(0.0, 0.0, z_);
        return out;
    }
    void Draw(const Welkara::FrameContext*, Welkara::Camera*, Welkara::Camera*, Welkara::BillboardMatrixSource*,
              Welkara::ViewPositionSource*, bool, Welkara::ThreadCameraStreamData*) override
    {
        drawn_->push_back(this);
        // With a renderer set, the draw tries to change the pass's depth state, which is what the
        // locking test watches for.
        if (renderer) renderer->EnableDepthWrites(true);
    }

    // Not owned. Left null, a draw does nothing but log itself.
    Renderer* renderer = nullptr;

private:
    double z_;
    std::vector<Marker*>* drawn_;
};

// Adds an initialised type 0 Renderer, a camera and a draw log. The Renderer belongs to the
// derived class and so is destroyed before the base's folder, which releases the module while its
// folder still exists.
class RenderableQueueTest : public RendererTest {
protected:
    RenderableQueueTest()
    {
        folder_.Install(WELKARA_RECORDING_MODULE, kOpenGLModule);
        void* context = nullptr;
        // GoogleTest's ASSERT macros cannot be used in a constructor, so the result is kept for
        // the tests to assert.
        initialised_ = renderer_.Initialize(0, true, nullptr, &context, false, false);
    }

    // One camera serves for both camera arguments. The queue outlives the call, so a second
    // SortAndDraw draws the same renderables again.
    void SortAndDraw(bool depthRead, bool depthWrite)
    {
        renderer_.SortAndDrawRenderables(depthRead, depthWrite, nullptr, &camera_, &camera_, nullptr, nullptr, false,
                                         nullptr);
    }

    Renderer renderer_{nullptr};
    Welkara::Camera camera_{true};
    std::vector<Marker*> drawn_;
    int initialised_ = -1;
};

TEST_F(RenderableQueueTest, DrawsFarthestFirstWithDepthBias)
{
    ASSERT_EQ(initialised_, Renderer::kOk);
    // The order has to be the same under both ways of measuring distance. The markers are queued
    // as near, far, middle, so neither the queued order nor its reverse passes by accident.
    for (bool byScreenDepth : {true, false}) {
        renderer_.SetSortByScreenDepth(byScreenDepth);
        Marker near(-5.0, &drawn_), far(-20.0, &drawn_), middle(-10.0, &drawn_);
        for (Marker* m : {&near, &far, &middle}) renderer_.AddRenderable(m);
        SortAndDraw(true, false);
        EXPECT_EQ(drawn_, (std::vector<Marker*>{&far, &middle, &near}));

        drawn_.clear();
        // The bias adds to the distance: near counts as 5 + 30 = 35, beyond far at 20, and so
        // moves from last to first.
        near.SetDepthBias(30.0);
        // Drawing does not empty the queue and adding does not drop duplicates, so without this
        // each marker would be drawn twice.
        renderer_.ClearRenderables();
        for (Marker* m : {&near, &far, &middle}) renderer_.AddRenderable(m);
        SortAndDraw(true, false);
        EXPECT_EQ(drawn_, (std::vector<Marker*>{&near, &far, &middle}));
        drawn_.clear();
        renderer_.ClearRenderables();
    }
}

// A marker that counts how often the sort asks for its position.
class CountingMarker : public Marker {
public:
    using Marker::Marker;
    // Passes on to the base so that the order is unaffected. The count tells a key taken once up
    // front from one asked for again in each comparison.
    Welkara::Vector3* GetSortPosition(Welkara::Vector3* out, Welkara::Camera* camera,
                                      Welkara::ThreadCameraStreamData* stream) override
    {
        ++sortQueries;
        return Marker::GetSortPosition(out, camera, stream);
    }

    int sortQueries = 0;
};

TEST_F(RenderableQueueTest, EqualDistancesKeepTheirQueuedOrderAndEachKeyIsTakenOncePerSort)
{
    ASSERT_EQ(initialised_, Renderer::kOk);
    // Three distances with ties: a, c and f at 10, b and e at 5, d alone at 20. Farthest first
    // with ties in queued order gives d, then a c f, then b e.
    CountingMarker a(-10.0, &drawn_), b(-5.0, &drawn_), c(-10.0, &drawn_), d(-20.0, &drawn_), e(-5.0, &drawn_),
        f(-10.0, &drawn_);
    for (Marker* m : {&a, &b, &c, &d, &e, &f}) renderer_.AddRenderable(m);
    SortAndDraw(true, false);
    EXPECT_EQ(drawn_, (std::vector<Marker*>{&d, &a, &c, &f, &b, &e}));
    for (CountingMarker* m : {&a, &b, &c, &d, &e, &f}) EXPECT_EQ(m->sortQueries, 1);
}

TEST_F(RenderableQueueTest, PassStateIsLockedWhileRenderablesDraw)
{
    ASSERT_EQ(initialised_, Renderer::kOk);
    Marker m(-1.0, &drawn_);
    // Gives the marker the Renderer, so its Draw calls EnableDepthWrites(true) in the middle of
    // the pass.
    m.renderer = &renderer_;
    renderer_.AddRenderable(&m);
    // A null is dropped on entry, so the drawing loop does not meet one.
    renderer_.AddRenderable(nullptr);
    EXPECT_EQ(renderer_.GetRenderables().size(), 1u);
    Control()->calls.clear();
    SortAndDraw(true, true);
    const std::vector<std::string> expected = {"EnableBlending(1,5,ptr)", "EnableDepthReads(true,ptr)",
                                               "EnableDepthWrites(true,ptr)", "EnableTexture2D(true,ptr)",
                                               "EnableLighting(false,ptr)"};
    // With depth writes on for the pass, every later EnableDepthWrites (the
    // renderable's own included) is held back by the lock.
    EXPECT_EQ(Control()->calls, expected);

    Control()->calls.clear();
    SortAndDraw(true, false);
    // With depth writes off for the pass there is no lock. The last two calls are the marker's
    // own, made from its Draw, and the one that turns writes back on after the pass.
    const std::vector<std::string> unlocked = {"EnableDepthReads(true,ptr)", "EnableDepthWrites(false,ptr)",
                                               "EnableTexture2D(true,ptr)", "EnableLighting(false,ptr)",
                                               "EnableDepthWrites(true,ptr)", "EnableDepthWrites(true,ptr)"};
    // Blending is already (1, 5): the repeated call is not forwarded.
    EXPECT_EQ(Control()->calls, unlocked);
    EXPECT_EQ(renderer_.GetDrawIndex(), 0);
}

// A marker of a kind of fill; its draw shows among the back-end's calls.
class FillMarker : public Marker {
public:
    FillMarker(double z, Fill fill, std::vector<Marker*>* drawn) : Marker(z, drawn) { SetFill(fill); }
    void Draw(const Welkara::FrameContext* a, Welkara::Camera* c, Welkara::Camera* c2,
              Welkara::BillboardMatrixSource* m, Welkara::ViewPositionSource* v, bool f,
              Welkara::ThreadCameraStreamData* s) override
    {
        Marker::Draw(a, c, c2, m, v, f, s);
        // HeartBeat serves as a mark in the back-end's log, so the place of each draw among the
        // render target calls can be read off.
        if (renderer) renderer->HeartBeat();
    }
};

TEST_F(RenderableQueueTest, RunsOfSoftFillsDrawIntoRenderTargetsAtTheirFillsDivisors)
{
    ASSERT_EQ(initialised_, Renderer::kOk);
    using Fill = Welkara::Renderable::Fill;
    // From far to near the fills form four runs: far and puffs together, then volume, then host,
    // then near. Host lies between the billboards, so near cannot join the first run without
    // breaking the depth order.
    FillMarker far(-50.0, Fill::kBillboards, &drawn_), puffs(-40.0, Fill::kBillboards, &drawn_),
        volume(-30.0, Fill::kRayMarch, &drawn_), host(-20.0, Fill::kDirect, &drawn_),
        near(-10.0, Fill::kBillboards, &drawn_);
    for (FillMarker* m : {&far, &puffs, &volume, &host, &near}) {
        m->renderer = &renderer_;
        renderer_.AddRenderable(m);
    }
    // Keeps only the target calls and the draw marks, and empties the log, so each use reports
    // just what happened since the last.
    auto targetCalls = [this] {
        std::vector<std::string> kept;
        for (const std::string& call : Control()->calls)
            if (call.find("RenderTarget") != std::string::npos || call == "HeartBeat()") kept.push_back(call);
        Control()->calls.clear();
        return kept;
    };

    // Everything drawn directly until asked.
    Control()->calls.clear();
    SortAndDraw(true, false);
    EXPECT_EQ(targetCalls(), std::vector<std::string>(5, "HeartBeat()"));

    // The recording back-end's viewport is 640 x 480: halves and thirds,
    // rounded up.
    renderer_.SetReducedResolution(2, 3);
    SortAndDraw(true, false);
    // Billboards take divisor 2: 320 x 240. Ray marching takes 3: 640 / 3 = 213.3 becomes 214, and
    // 480 / 3 = 160. Host draws straight to the viewport. The last run reuses the half-size
    // target, so it has no InitRenderTarget of its own.
    const std::vector<std::string> first = {
        "InitRenderTarget(320,240,ptr)", "MakeRenderTargetCurrent(ptr)", "HeartBeat()", "HeartBeat()",
        "RestoreRenderTarget(ptr)",      "InitRenderTarget(214,160,ptr)", "MakeRenderTargetCurrent(ptr)",
        "HeartBeat()",                   "RestoreRenderTarget(ptr)",      "HeartBeat()",
        "MakeRenderTargetCurrent(ptr)",  "HeartBeat()",                   "RestoreRenderTarget(ptr)"};
    EXPECT_EQ(targetCalls(), first);

    // The targets stay for the next frames, until the viewport changes.
    SortAndDraw(true, false);
    // The three runs that use a target still make it current, but none is created again. The rfind
    // at position 0 tests for a prefix.
    const std::vector<std::string> again = targetCalls();
    EXPECT_EQ(std::count(again.begin(), again.end(), "MakeRenderTargetCurrent(ptr)"), 3);
    EXPECT_EQ(std::count_if(again.begin(), again.end(),
                            [](const std::string& call) { return call.rfind("InitRenderTarget", 0) == 0; }),
              0);
    // A divisor of 1 sends ray marching back to direct drawing, so volume and host now share a run
    // without a target.
    renderer_.SetReducedResolution(2, 1);
    renderer_.SetViewport(0, 0, 101, 50);
    Control()->calls.clear();
    SortAndDraw(true, false);
    // The new viewport makes the old half-size target useless: it is released and made again at
    // 101 / 2 = 50.5, rounded up to 51, by 25.
    const std::vector<std::string> resized = {
        "ReleaseRenderTarget(ptr)", "InitRenderTarget(51,25,ptr)", "MakeRenderTargetCurrent(ptr)", "HeartBeat()",
        "HeartBeat()",              "RestoreRenderTarget(ptr)",    "HeartBeat()",                  "HeartBeat()",
        "MakeRenderTargetCurrent(ptr)", "HeartBeat()",             "RestoreRenderTarget(ptr)"};
    EXPECT_EQ(targetCalls(), resized);
    // Four passes over five markers; reduced resolution neither drops nor repeats a draw.
    EXPECT_EQ(drawn_.size(), 20u);
}

// A marker that logs, by name, when it is prepared (with the divisor of the
// target being drawn into) and when it draws.
class PreparingMarker : public Marker {
public:
    // The base gets the address of drawn_ before that member is constructed. This works because
    // Marker only stores the pointer, and Draw is overridden here without calling Marker's.
    PreparingMarker(double z, Fill fill, const char* name, std::vector<std::string>* log)
        : Marker(z, &drawn_), name_(name), log_(log)
    {
        SetFill(fill);
    }
    void PrepareToDraw(const Welkara::FrameContext*, Welkara::Camera*, Welkara::Camera*,
                       Welkara::BillboardMatrixSource*, Welkara::ViewPositionSource*, bool,
                       Welkara::ThreadCameraStreamData*) override
    {
        // The renderer is used unchecked, so it must be set before the marker is drawn. The
        // divisor is 1 when drawing goes straight to the viewport.
        log_->push_back("prepare " + name_ + " /" + std::to_string(renderer->GetDrawingDivisor()));
    }
    void Draw(const Welkara::FrameContext*, Welkara::Camera*, Welkara::Camera*, Welkara::BillboardMatrixSource*,
              Welkara::ViewPositionSource*, bool, Welkara::ThreadCameraStreamData*) override
    {
        log_->push_back("draw " + name_);
    }

private:
    std::vector<Marker*> drawn_;
    std::string name_;
    std::vector<std::string>* log_;
};

TEST_F(RenderableQueueTest, EachRunIsPreparedIntoItsTargetBeforeItsFirstDraw)
{
    ASSERT_EQ(initialised_, Renderer::kOk);
    using Fill = Welkara::Renderable::Fill;
    std::vector<std::string> log;
    PreparingMarker far(-50.0, Fill::kBillboards, "far", &log), puffs(-40.0, Fill::kBillboards, "puffs", &log),
        volume(-30.0, Fill::kRayMarch, "volume", &log), host(-20.0, Fill::kDirect, "host", &log),
        near(-10.0, Fill::kBillboards, "near", &log);
    for (PreparingMarker* m : {&far, &puffs, &volume, &host, &near}) {
        m->renderer = &renderer_;
        renderer_.AddRenderable(m);
    }
    renderer_.SetReducedResolution(2, 3);
    SortAndDraw(true, false);
    // Within a run, all preparations come before the first draw: far and puffs are both prepared,
    // then both drawn. The divisor shows that the run's target is already current at that time.
    const std::vector<std::string> expected = {
        "prepare far /2", "prepare puffs /2", "draw far",  "draw puffs",     "prepare volume /3", "draw volume",
        "prepare host /1", "draw host",       "prepare near /2", "draw near"};
    EXPECT_EQ(log, expected);

    // Drawn directly, the whole queue is one run.
    log.clear();
    renderer_.SetReducedResolution(1, 1);
    SortAndDraw(true, false);
    // With both divisors at 1 the kinds of fill no longer split the queue. The first five entries
    // are all preparations, and the ten in total leave five for the draws.
    EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + 5),
              (std::vector<std::string>{"prepare far /1", "prepare puffs /1", "prepare volume /1", "prepare host /1",
                                        "prepare near /1"}));
    EXPECT_EQ(log.size(), 10u);
}

TEST_F(RenderableQueueTest, RunsCopiedIntoATextureAreLeftOutOfTheUncopiedDraw)
{
    ASSERT_EQ(initialised_, Renderer::kOk);
    using Fill = Welkara::Renderable::Fill;
    std::vector<std::string> log;
    PreparingMarker far(-50.0, Fill::kBillboards, "far", &log), volume(-30.0, Fill::kRayMarch, "volume", &log),
        host(-20.0, Fill::kDirect, "host", &log), near(-10.0, Fill::kBillboards, "near", &log);
    for (PreparingMarker* m : {&far, &volume, &host, &near}) {
        m->renderer = &renderer_;
        renderer_.AddRenderable(m);
    }
    renderer_.SetReducedResolution(2, 1);
    // Only the address matters; the back-end logs it as ptr.
    int texture = 0;
    // The request for copies holds until it is withdrawn, so it is set for this one draw and
    // cleared again.
    auto copiedDraw = [&] {
        renderer_.CopyReducedRunsInto(&texture);
        SortAndDraw(true, false);
        renderer_.CopyReducedRunsInto(nullptr);
    };
    // Empties the log first, so the result holds only what the second draw prepared and drew.
    auto uncopied = [&] {
        log.clear();
        renderer_.DrawUncopiedRenderables(false, false, nullptr, &camera_, &camera_, nullptr, nullptr, false, nullptr);
        return log;
    };

    // Each run is copied once composited; only the renderables drawn
    // directly are drawn again.
    Control()->calls.clear();
    copiedDraw();
    std::vector<std::string> targetCalls;
    for (const std::string& call : Control()->calls)
        if (call.find("RenderTarget") != std::string::npos) targetCalls.push_back(call);
    // far and near are separate runs in the one half-size target, hence one creation and two
    // copies. Each copy follows its RestoreRenderTarget, when the run has been composited.
    const std::vector<std::string> copies = {"InitRenderTarget(320,240,ptr)", "MakeRenderTargetCurrent(ptr)",
                                             "RestoreRenderTarget(ptr)",      "CopyRenderTargetInto(ptr,ptr)",
                                             "MakeRenderTargetCurrent(ptr)",  "RestoreRenderTarget(ptr)",
                                             "CopyRenderTargetInto(ptr,ptr)"};
    EXPECT_EQ(targetCalls, copies);
    EXPECT_EQ(uncopied(), (std::vector<std::string>{"prepare volume /1", "prepare host /1", "draw volume", "draw host"}));

    // A back-end that cannot copy, or a draw that did not ask for copies,
    // leaves the whole queue to be drawn again.
    Control()->results["CopyRenderTargetInto"] = 0;
    copiedDraw();
    EXPECT_EQ(uncopied().size(), 8u);
    Control()->results.erase("CopyRenderTargetInto");
    // The copies of this draw are forgotten by the plain SortAndDraw after it: what counts is the
    // latest draw, not an earlier one.
    copiedDraw();
    SortAndDraw(true, false);
    EXPECT_EQ(uncopied().size(), 8u);
}

TEST_F(RenderableQueueTest, ADrawOfItsOwnGoesIntoTheTargetOfItsDivisor)
{
    ASSERT_EQ(initialised_, Renderer::kOk);
    Control()->calls.clear();
    // A divisor of 1 needs no target, and one above the maximum is refused. Neither reaches the
    // back-end, as the call list at the end shows.
    EXPECT_FALSE(renderer_.BeginReducedResolution(1));
    EXPECT_FALSE(renderer_.BeginReducedResolution(Renderer::kMaxReducedResolution + 1));
    ASSERT_TRUE(renderer_.BeginReducedResolution(2));
    EXPECT_EQ(renderer_.GetDrawingDivisor(), 2);
    EXPECT_FALSE(renderer_.BeginReducedResolution(3)) << "one at a time";
    renderer_.EndReducedResolution();
    EXPECT_EQ(renderer_.GetDrawingDivisor(), 1);
    // Only the accepted begin and its end left calls; the refused attempt at divisor 3 did not
    // disturb the open target.
    EXPECT_EQ(Control()->calls, (std::vector<std::string>{"InitRenderTarget(320,240,ptr)",
                                                          "MakeRenderTargetCurrent(ptr)", "RestoreRenderTarget(ptr)"}));
}

TEST_F(RenderableQueueTest, ARenderableQueuedTwiceLeavesNoEntryWhenDeleted)
{
    ASSERT_EQ(initialised_, Renderer::kOk);
    // Never initialised: the queue works without a back-end.
    Renderer other(nullptr);
    Marker keep(-3.0, &drawn_);
    auto doomed = std::make_unique<Marker>(-2.0, &drawn_);
    renderer_.AddRenderable(doomed.get());
    renderer_.AddRenderable(&keep);
    renderer_.AddRenderable(doomed.get());
    other.AddRenderable(doomed.get());

    // Leaves the two entries of doomed, which shows that adding a renderable twice really queues
    // it twice.
    renderer_.RemoveRenderable(&keep);
    EXPECT_EQ(renderer_.GetRenderables().size(), 2u);
    renderer_.AddRenderable(&keep);

    doomed.reset();
    // One destruction removes both entries here and the one in the other Renderer. An entry left
    // behind would be a dangling pointer in the next sort.
    EXPECT_EQ(renderer_.GetRenderables(), (Welkara::WkVector<Welkara::Renderable*>{&keep}));
    EXPECT_TRUE(other.GetRenderables().empty());
    SortAndDraw(true, true);
    EXPECT_EQ(drawn_, std::vector<Marker*>{&keep});
}

TEST_F(RenderableQueueTest, ARenderableOutlivingItsRendererNoLongerCallsIt)
{
    Marker survivor(-1.0, &drawn_);
    auto shortLived = std::make_unique<Renderer>(nullptr);
    shortLived->AddRenderable(&survivor);
    // Has to be fetched while the Renderer exists; after the reset it serves only as a key to look
    // for. If it stayed registered, the survivor would later notify a destroyed object.
    Welkara::RenderableListener* listener = shortLived->GetRenderableListener();
    ASSERT_TRUE(survivor.HasListener(listener));
    shortLived.reset();
    EXPECT_FALSE(survivor.HasListener(listener));
}

} // namespace
