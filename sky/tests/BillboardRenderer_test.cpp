// Billboard shading constants, quad batching, buffer pools, the multi-draw
// storage with its flush and the billboard slot provider over the recording
// back-end. The constant setters, GPU buffer and texture address exports, the
// program binding and the multi-draw call are intercepted in the bound
// function table so that the values themselves can be checked.
#include "support/RecordingBackend.h"

#include "core/BillboardShaderConstantLocations.h"
#include "core/RendererBackEnd.h"

#include <Welkara/DefaultRandomNumberGenerator.h>
#include <Welkara/Extension/BillboardBufferProvider.h>
#include <Welkara/Extension/BillboardMatrixSource.h>
#include <Welkara/Extension/BillboardRenderer.h>
#include <Welkara/Extension/BillboardRenderingParameters.h>
#include <Welkara/Extension/BillboardShader.h>
#include <Welkara/Extension/BillboardShadingUtilities.h>
#include <Welkara/Extension/Configuration.h>
#include <Welkara/Extension/GPUBuffer.h>
#include <Welkara/Extension/IndexBuffer.h>
#include <Welkara/Extension/MetaballTextureManager.h>
#include <Welkara/Extension/QuadBatch.h>
#include <Welkara/Extension/QuadBatches.h>
#include <Welkara/Extension/Renderable.h>
#include <Welkara/Extension/Renderer.h>
#include <Welkara/Extension/VertexBuffer.h>
#include <Welkara/ThreadCameraStreamData.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using Welkara::BillboardShaderConstantLocations;
using Welkara::Color;
using Vec4 = std::array<float, 4>;

// Copies four consecutive floats into an array, so that a whole constant can be compared with one
// EXPECT_EQ. The pointer must have four readable floats behind it.
Vec4 Of(const float* v)
{
    return {v[0], v[1], v[2], v[3]};
}

// One DrawMultiStrips: the index count of each command and the program bound then.
struct MultiDraw {
    std::vector<unsigned> indexCounts;
    void* shader;
};

// What the intercepted exports saw.
struct Seen {
    // Each map keeps the last value written, so a constant set twice shows its second value. The
    // order list keeps repeated writes, matrices included, and is what shows an extra or missing
    // one.
    std::map<std::string, Vec4> byName;
    std::map<int, Vec4> byLocation;
    std::vector<std::string> order; // constant names or "@location"
    std::vector<std::string> bufferCalls;
    std::vector<std::vector<unsigned char>> uploads; // bytes of each GPU buffer Upload
    std::vector<std::uint64_t> residentTextures;
    // Changed by BindShader alone. Unbinding is not intercepted, so after an unbind this still
    // holds the program that was bound last.
    void* boundShader = nullptr;
    std::vector<MultiDraw> multiDraws;
};
// The function table holds plain function pointers, which can carry no state of their own, so what
// they see goes into this global. The fixture's constructor empties it before each test.
Seen g_seen;
// The whole table as it stood before the interception. The wrappers forward to it, and the
// fixture's destructor puts it back.
WelkaraBackend::FunctionTable g_original;

bool SetVectorByName(void* shader, const char* name, const float* v)
{
    g_seen.byName[name] = {v[0], v[1], v[2], v[3]};
    g_seen.order.push_back(name);
    // Forwarding keeps the recording back-end's own call log complete. Tests count calls such as
    // BindShader there even though the entry is intercepted here.
    return g_original.SetConstantVector4(shader, name, v);
}
void SetVectorAtLocation(void* shader, int location, const float* v)
{
    g_seen.byLocation[location] = {v[0], v[1], v[2], v[3]};
    g_seen.order.push_back("@" + std::to_string(location));
    g_original.SetConstantVector4AtLocation(shader, location, v);
}
// Logs the name of a matrix but not its sixteen values, so Constant() has nothing to return for a
// matrix constant.
bool SetMatrixByName(void* shader, const char* name, const float* m)
{
    g_seen.order.push_back(name);
    return g_original.SetConstantMatrix4(shader, name, m);
}
void SetMatrixAtLocation(void* shader, int location, const float* m)
{
    g_seen.order.push_back("@" + std::to_string(location));
    g_original.SetConstantMatrix4AtLocation(shader, location, m);
}

// A GPU buffer with real storage that logs the calls it receives.
class FakeGpuBuffer : public Welkara::GPUBuffer {
public:
    // The storage starts as 0xCD instead of zero, so that a slot the code forgot to write cannot
    // pass for a zero address.
    explicit FakeGpuBuffer(unsigned bytes) : bytes_(bytes, 0xCD) {}
    // Hands out a pointer straight into the vector, with no range check. A later Resize may move
    // the storage, so the pointer is good only until then.
    void* Map(unsigned offset, unsigned bytes, void*) override
    {
        Log("Map", offset, bytes);
        return bytes_.data() + offset;
    }
    void Unmap(unsigned offset, unsigned bytes, void*) override { Log("Unmap", offset, bytes); }
    void Bind(int index, void*) override { Log("Bind", index, 0); }
    void Unbind(int index, void*) override { Log("Unbind", index, 0); }
    void PrepareResize(void*) override { Log("PrepareResize", 0, 0); }
    // Growing changes what GetSize() returns, which the growth test relies on. The bytes added are
    // zero, unlike the 0xCD of a new buffer.
    void Resize(unsigned bytes, void*) override
    {
        Log("Resize", bytes, 0);
        bytes_.resize(bytes);
    }
    // Keeps a copy of the uploaded bytes in g_seen and leaves bytes_ as it was. The copy is needed
    // because the flush empties its record list afterwards, and the test looks at the bytes only
    // after that.
    void Upload(unsigned offset, unsigned bytes, const void* data, void*) override
    {
        Log("Upload", offset, bytes);
        const auto* first = static_cast<const unsigned char*>(data);
        g_seen.uploads.emplace_back(first, first + bytes);
    }
    unsigned GetSize() override { return static_cast<unsigned>(bytes_.size()); }

    std::vector<unsigned char> bytes_;

private:
    // Writes an entry as "Name(a,b)". Calls with a single argument pass 0 for the second, so a
    // resize to 4224 bytes reads "Resize(4224,0)".
    static void Log(const char* what, long a, long b)
    {
        g_seen.bufferCalls.push_back(std::string(what) + "(" + std::to_string(a) + "," + std::to_string(b) + ")");
    }
};

// The caller owns the result and gives it back through DestroyFakeBuffer, so the two entries must
// be replaced together. Five arguments are logged, as in
// "Create(textures_buffer,1,32,false,true)", which lets a test check the size and both flags in
// one string.
Welkara::GPUBuffer* CreateFakeBuffer(const char* name, int kind, unsigned bytes, bool a, bool b)
{
    g_seen.bufferCalls.push_back(std::string("Create(") + name + "," + std::to_string(kind) + "," +
                                 std::to_string(bytes) + "," + (a ? "true" : "false") + "," + (b ? "true" : "false") +
                                 ")");
    return new FakeGpuBuffer(bytes);
}
void DestroyFakeBuffer(Welkara::GPUBuffer* buffer)
{
    g_seen.bufferCalls.push_back("Destroy");
    delete buffer;
}

// The recording module has no bindless addresses: each texture's own pointer
// stands in for its address, distinct and never 0.
std::uint64_t FakeTextureAddress(void* texture)
{
    return reinterpret_cast<std::uintptr_t>(texture);
}
void RecordResidentTexture(std::uint64_t address)
{
    g_seen.residentTextures.push_back(address);
}
// Remembers the program before forwarding, so that a multi-draw that follows can be paired with
// the program it ran under.
bool RecordBoundShader(void* shader, void* context)
{
    g_seen.boundShader = shader;
    return g_original.BindShader(shader, context);
}
// Copies the index counts while the list is still filled, since the renderer's command list is
// empty once the flush is over. The program is the one remembered by RecordBoundShader.
void RecordMultiDraw(const Welkara::MultiDrawCommandList* commands, void* context)
{
    MultiDraw draw{{}, g_seen.boundShader};
    for (const Welkara::MultiDrawCommand& command : *commands) draw.indexCounts.push_back(command.indexCount);
    g_seen.multiDraws.push_back(draw);
    g_original.DrawMultiStrips(commands, context);
}

// An uncompressed 8-bit greyscale TGA of size x size pixels.
std::string GreyTga(int size)
{
    // A TGA header is 18 bytes: byte 2 is the image type, 3 for uncompressed greyscale, bytes 12
    // and 14 are the low bytes of width and height, and byte 16 is the bits per pixel. The high
    // bytes stay 0, so size must be below 256. A size of 2 gives 18 + 4 = 22 bytes.
    std::string bytes(18, '\0');
    bytes[2] = 3;
    bytes[12] = static_cast<char>(size);
    bytes[14] = static_cast<char>(size);
    bytes[16] = 8;
    return bytes + std::string(static_cast<std::size_t>(size) * size, '\x80');
}

// Maps a renderer type to the module file that is installed for it. Start() uses it for both the
// installation and the control lookup, so the two agree. A type other than 0 and 5 gets the
// DirectX 11 module.
const char* ModuleOfType(int type)
{
    switch (type) {
    case 0: return WelkaraTest::kOpenGLModule;
    case 5: return WelkaraTest::kOpenGL32Module;
    default: return WelkaraTest::kDirectX11Module;
    }
}

// Base of the tests here. The constructor only clears shared state; stream_ and control_ are null
// until the test calls Start(), which also swaps the table entries. A test that needs another
// renderer type passes it to Start().
class BillboardRendererTest : public ::testing::Test {
protected:
    BillboardRendererTest() : folder_(::testing::UnitTest::GetInstance()->current_test_info()->name())
    {
        // The configuration is static, so a key set by one test, such as the fog colour boost,
        // would otherwise still be there in the next one.
        Welkara::Configuration::Clear();
        g_seen = Seen();
    }
    ~BillboardRendererTest() override
    {
        // The stream goes first, while the intercepted entries are still in place: GPU buffers it
        // holds came from CreateFakeBuffer and have to end in DestroyFakeBuffer. Putting the
        // original table back earlier would hand them to the wrong function.
        stream_.reset();
        // If Start() gave up before it copied the table, g_original belongs to an earlier test or
        // is empty, so it must not be written back.
        if (intercepted_) Welkara::GetRendererBackEnd().table = g_original;
    }

    // Brings up a renderer of the given type and then replaces ten table entries. It returns void
    // because the ASSERT macros need that. Calls made during InitRenderer come before the swap and
    // do not reach g_seen.
    void Start(int type = 0)
    {
        folder_.Install(WELKARA_RECORDING_MODULE, ModuleOfType(type));
        stream_ = std::make_unique<Welkara::ThreadCameraStreamData>(true, 1.0, false);
        ASSERT_EQ(stream_->InitRenderer(type, true, nullptr, false), Welkara::Renderer::kOk);
        control_ = folder_.Control(ModuleOfType(type));
        ASSERT_NE(control_, nullptr);
        // Holds for every test that calls Start(): the index counts asserted further down are six
        // a quad, for two triangles, and not four.
        control_->results["HasQuads"] = 0;
        WelkaraBackend::FunctionTable& table = Welkara::GetRendererBackEnd().table;
        // The copy must be taken before the first entry is replaced. Taken later it would contain
        // the wrappers themselves, and each would forward to itself without end.
        g_original = table;
        intercepted_ = true;
        table.SetConstantVector4 = SetVectorByName;
        table.SetConstantVector4AtLocation = SetVectorAtLocation;
        table.SetConstantMatrix4 = SetMatrixByName;
        table.SetConstantMatrix4AtLocation = SetMatrixAtLocation;
        table.CreateBuffer = CreateFakeBuffer;
        table.DestroyBuffer = DestroyFakeBuffer;
        table.GetTextureAddress = FakeTextureAddress;
        table.MakeTextureAddressResident = RecordResidentTexture;
        table.BindShader = RecordBoundShader;
        table.DrawMultiStrips = RecordMultiDraw;
    }

    // The stream's cloud textures loaded from small files: the atlas, the
    // wisp puff and, in this order, the named atlases (a missing file's entry
    // is null).
    Welkara::MetaballTextureManager* LoadCloudTextures(const std::vector<std::string>& namedAtlases)
    {
        // Writes the four files whatever the caller asks for. Only the names passed in are
        // requested from the manager, so only those take a slot in the address table.
        for (const char* file : {"CloudAtlas.tga", "wispy-metaball.tga", "a.tga", "b.tga"})
            folder_.Write(file, GreyTga(2));
        Welkara::MetaballTextureManager* textures = stream_->GetMetaballTextureManager();
        textures->LoadTextures(stream_->GetRandomNumberGenerator());
        EXPECT_NE(textures->GetCloudAtlasTexture(), nullptr);
        EXPECT_NE(textures->GetWispTexture(), nullptr);
        // The order of these requests decides the slots: the atlas has 0 and the wisp 1, so
        // {"a.tga", "b.tga"} gives a.tga slot 2 and b.tga slot 3.
        for (const std::string& name : namedAtlases) textures->GetAtlasTexture(name);
        return textures;
    }

    // The value last written to the constant, by name or by its location.
    Vec4 Constant(int constant)
    {
        // Serves both ways of writing. A constant written by name is found at once; otherwise the
        // plain program's location for it is looked up, which requires that the program has a
        // location table.
        const char* name = BillboardShaderConstantLocations::kNames[constant];
        if (g_seen.byName.count(name)) return g_seen.byName[name];
        Welkara::BillboardShader* shader = stream_->GetBillboardShader(false);
        EXPECT_NE(shader->GetLocations(), nullptr) << name;
        const int location = shader->GetLocations()->Get(constant);
        EXPECT_EQ(g_seen.byLocation.count(location), 1u) << name;
        return g_seen.byLocation[location];
    }

    // Built anew at each call from the plain program, not the instanced one. It is given raw
    // pointers that belong to the stream, so it must not be used after the stream or its shaders
    // are gone.
    Welkara::BillboardShadingUtilities Shading()
    {
        Welkara::BillboardShader* shader = stream_->GetBillboardShader(false);
        return Welkara::BillboardShadingUtilities(shader->GetShader(), shader->GetLocations(), stream_.get());
    }

    Welkara::BillboardRenderingParameters& Parameters() { return *stream_->GetBillboardRenderingParameters(); }

    WelkaraTest::RecordingBackendFolder folder_;
    std::unique_ptr<Welkara::ThreadCameraStreamData> stream_;
    WelkaraRecording::Control* control_ = nullptr;
    bool intercepted_ = false;
};

// ---- Shading constants ----------------------------------------------------

class BillboardConstantsByType : public BillboardRendererTest, public ::testing::WithParamInterface<int> {};

TEST_P(BillboardConstantsByType, WritesTheNineConstantsFromTheStreamParametersAndTurnsFogOff)
{
    const int type = GetParam();
    Start(type);
    // The values below differ from one another, so that a parameter landing in the wrong constant
    // or component shows up in the comparison.
    Welkara::BillboardRenderingParameters& p = Parameters();
    p.SetFogDensity(0.25);
    p.SetFogColor(Color(0.1f, 0.2f, 0.3f, 0.5f));
    p.SetFadeStartTime(1500);
    p.SetSpinEnabled(false);
    p.SetNoSpinTerm(0.75);
    p.SetSpinParameter(3.0f);
    p.SetFlattening(0.5f);
    p.SetFogEnabled(false);
    // Fixed-function fog is on although the billboard parameters have fog off. That separates the
    // two: fogWasOn must come from the renderer's state and not from the parameters.
    stream_->GetRenderer()->EnableFog(true);

    Welkara::BillboardMatrixSource source(stream_->GetCamera());
    bool fogWasOn = false;
    g_seen.order.clear();
    control_->calls.clear();
    Shading().SetBillboardConstants(0.5, 2.0f, false, 2500, stream_->GetCamera(), &source, &fogWasOn);

    using L = BillboardShaderConstantLocations;
    const bool openGL = type == 0 || type == 5;
    // The texture coordinate factor is 1 on both OpenGL types and -1 on DirectX. It is expected in
    // the first and third component, with the fog density between them.
    const float flip = openGL ? 1.0f : -1.0f;
    EXPECT_EQ(Constant(L::kFlipTCoordsAndFogDensity), (Vec4{flip, 0.25f, flip, 0.0f}));
    // The alpha of 0.5 given to SetFogColor does not get through: the fourth component is 1. The
    // colour itself is unscaled because the boost is still 1.
    EXPECT_EQ(Constant(L::kFogColor), (Vec4{0.1f, 0.2f, 0.3f, 1.0f}));
    // Both times are products in single precision.
    EXPECT_EQ(Constant(L::kFade), (Vec4{0.5f, 1.0f, 1500.0f * 0.001f, 2500.0f * 0.001f}));
    EXPECT_EQ(Constant(L::kOutputScale), (Vec4{2.0f, 0.0f, 0.0f, 1.0f}));
    // The first component is 1 because spin was disabled. The no-spin term 0.75, the spin
    // parameter 3 and the flattening 0.5 follow in that order.
    EXPECT_EQ(Constant(L::kNoSpin), (Vec4{1.0f, 0.75f, 3.0f, 0.5f}));
    EXPECT_EQ(Constant(L::kBillboardColor), (Vec4{1.0f, 1.0f, 1.0f, 1.0f}));

    // Colour first, then the nine in table order; by location only on OpenGL.
    std::vector<std::string> expected;
    for (int c : {L::kBillboardColor, L::kModelView, L::kModelViewProj, L::kBillboard, L::kBasis,
                  L::kFlipTCoordsAndFogDensity, L::kFogColor, L::kFade, L::kOutputScale, L::kNoSpin}) {
        expected.push_back(openGL ? "@" + std::to_string(stream_->GetBillboardShader(false)->GetLocations()->Get(c))
                                     : BillboardShaderConstantLocations::kNames[c]);
    }
    // Comparing the complete list fixes the number of writes as well as their order: ten, with
    // nothing written twice.
    EXPECT_EQ(g_seen.order, expected);
    EXPECT_EQ(control_->Count("BindShader"), 1);
    EXPECT_TRUE(fogWasOn);
    EXPECT_FALSE(stream_->GetRenderer()->IsFogEnabled());
    EXPECT_EQ(openGL, stream_->GetBillboardShader(false)->GetLocations() != nullptr);

    // A second utilities object does the restoring. What has to survive between the two calls is
    // therefore carried by fogWasOn and not by the object.
    Shading().UnbindAndEnableFog(fogWasOn);
    EXPECT_TRUE(stream_->GetRenderer()->IsFogEnabled());
}

INSTANTIATE_TEST_SUITE_P(RendererTypes, BillboardConstantsByType, ::testing::Values(0, 5, 2));

class BillboardConstantsWithFog : public BillboardRendererTest, public ::testing::WithParamInterface<bool> {};

TEST_P(BillboardConstantsWithFog, LeaveFixedFunctionFogOffAndReportWhatItWas)
{
    Start();
    const bool fogBefore = GetParam();
    stream_->GetRenderer()->EnableFog(fogBefore);
    Welkara::BillboardMatrixSource source(stream_->GetCamera());
    // Starts as the opposite of the expected answer, so the comparison below fails if the call
    // does not write it.
    bool fogWasOn = !fogBefore;
    control_->calls.clear();
    Shading().SetBillboardConstants(1.0, 1.0f, true, 0, stream_->GetCamera(), &source, &fogWasOn);
    EXPECT_EQ(fogWasOn, fogBefore);
    EXPECT_FALSE(stream_->GetRenderer()->IsFogEnabled());
    // Together with the next check this says that there was one EnableFog call and that it turned
    // fog off, whichever state it was in before.
    EXPECT_EQ(control_->Count("EnableFog"), 1);
    EXPECT_EQ(std::count(control_->calls.begin(), control_->calls.end(), "EnableFog(false,ptr)"), 1)
        << "the back-end is told even when fog was already off";

    Shading().UnbindAndEnableFog(fogWasOn);
    EXPECT_EQ(stream_->GetRenderer()->IsFogEnabled(), fogBefore);
}

INSTANTIATE_TEST_SUITE_P(FogBefore, BillboardConstantsWithFog, ::testing::Bool());

TEST_F(BillboardRendererTest, DefaultColourIsTheOverrideWhileOnAndWhiteAfterItGoesOff)
{
    Start();
    using L = BillboardShaderConstantLocations;
    Welkara::BillboardShadingUtilities shading = Shading();
    Parameters().SetColorOverride(true, Color(0.2f, 0.4f, 0.6f, 0.8f));
    shading.SetDefaultBillboardColor();
    EXPECT_EQ(Constant(L::kBillboardColor), (Vec4{0.2f, 0.4f, 0.6f, 0.8f}));

    // A colour set explicitly reaches the program unchanged even while the override is on; the
    // override matters to the default colour alone.
    shading.SetBillboardColor(Color(1.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(Constant(L::kBillboardColor), (Vec4{1.0f, 0.0f, 0.0f, 1.0f}));
    // The same colour is passed again with the flag off, and the default still goes back to white,
    // so the flag decides and not the colour.
    Parameters().SetColorOverride(false, Color(0.2f, 0.4f, 0.6f, 0.8f));
    shading.SetDefaultBillboardColor();
    EXPECT_EQ(Constant(L::kBillboardColor), (Vec4{1.0f, 1.0f, 1.0f, 1.0f}));
}

TEST_F(BillboardRendererTest, FogColourBoostComesFromTheConfigurationWhenTheShaderIsMade)
{
    Start();
    EXPECT_FLOAT_EQ(Parameters().GetFogColorBoost(), 1.0f);
    stream_->GetBillboardShader(false);
    EXPECT_FLOAT_EQ(Parameters().GetFogColorBoost(), 1.0f) << "an absent key keeps the boost";
    // The key is set after the plain program was made and before the instanced one. Making the
    // second program reads the configuration again, which takes the boost from 1 to 1.75.
    Welkara::Configuration::Set("billboard-fog-color-boost", "1.75");
    stream_->GetBillboardShader(true);
    EXPECT_FLOAT_EQ(Parameters().GetFogColorBoost(), 1.75f);
    // The newest entry belongs to the instanced program, which gets one define. The oldest belongs
    // to the plain program, which is built without any.
    EXPECT_EQ(control_->shaderDefines.back(), (std::vector<std::string>{"BILLBOARD_SHADER_INSTANCED"}));
    EXPECT_TRUE(control_->shaderDefines.front().empty());
}

TEST_F(BillboardRendererTest, WithoutAProgramNothingIsWrittenAndFogIsLeftAlone)
{
    Start();
    // Has to come before the first request for the shader, because the stream makes it then and
    // hands out the same object from there on. The object still exists after the failure; just its
    // program is null.
    control_->failingShaders.push_back("Shaders/Billboard.cg");
    ASSERT_EQ(stream_->GetBillboardShader(false)->GetShader(), nullptr);
    stream_->GetRenderer()->EnableFog(true);
    control_->calls.clear();
    bool fogWasOn = false;
    Welkara::BillboardMatrixSource source(stream_->GetCamera());
    Shading().SetBillboardConstants(1.0, 1.0f, false, 0, stream_->GetCamera(), &source, &fogWasOn);
    // Passing false would switch fog off if the call did anything, so fog still being on below
    // shows that it returned without acting.
    Shading().UnbindAndEnableFog(false);
    EXPECT_TRUE(control_->calls.empty());
    EXPECT_TRUE(stream_->GetRenderer()->IsFogEnabled());
    // With no program the result is null. With a program and no quads it is an object holding one
    // empty batch, so callers have two different cases to handle.
    EXPECT_EQ(stream_->GetBillboardRenderer()->EndQuads(true, false), nullptr);
}

// ---- Batching ---------------------------------------------------------------

struct TwoSharedBuffers {
    // Two buffers of 10000 vertices. Batches point at them, so a test declares this before its
    // batches: locals are destroyed in reverse order, and the batches then go first.
    explicit TwoSharedBuffers(Welkara::Renderer* renderer)
        : a(10000, nullptr, renderer, true), b(10000, nullptr, renderer, true)
    {
    }
    Welkara::VertexBuffer a, b;
};

// Copies the indices out before Unlock, so that nothing reads through the locked pointer
// afterwards. The batch must have an index buffer, which the empty batch of an EndQuads without
// quads does not.
std::vector<unsigned> IndicesOf(Welkara::QuadBatch* batch)
{
    Welkara::IndexBuffer* indices = batch->GetIndexBuffer();
    EXPECT_TRUE(indices->Lock());
    const unsigned* i = indices->GetIndices();
    std::vector<unsigned> out(i, i + batch->GetIndexCount());
    indices->Unlock();
    return out;
}

TEST_F(BillboardRendererTest, QuadsBecomeOneBatchOfTrianglesPerRunOfASharedBuffer)
{
    Start();
    TwoSharedBuffers shared(stream_->GetRenderer());
    Welkara::BillboardRenderer* renderer = stream_->GetBillboardRenderer();
    const Color red(1, 0, 0, 1), blue(0, 0, 1, 1);
    // The first value is the index of the quad's first vertex in the shared buffer, so
    // neighbouring quads are 4 apart.
    renderer->AddQuad({0, red, &shared.a});
    renderer->AddQuad({4, blue, &shared.a});
    renderer->AddQuad({8, red, &shared.b});
    // Goes back to the first buffer and gets a third batch instead of joining the first one.
    // Merging them would draw this quad before the one in the other buffer and so change the order
    // of drawing.
    renderer->AddQuad({12, red, &shared.a});

    std::unique_ptr<Welkara::QuadBatches> batches(renderer->BuildQuadBatches(false));
    ASSERT_EQ(batches->GetBatches().size(), 3u);
    EXPECT_EQ(batches->GetBatches()[0]->GetVertexBuffer(), &shared.a);
    EXPECT_EQ(batches->GetBatches()[1]->GetVertexBuffer(), &shared.b);
    EXPECT_EQ(batches->GetBatches()[2]->GetVertexBuffer(), &shared.a);
    // Two triangles a quad, as a strip over s + 3, s + 2, s, s + 1 draws them.
    EXPECT_EQ(IndicesOf(batches->GetBatches()[0]), (std::vector<unsigned>{2, 3, 0, 2, 0, 1, 6, 7, 4, 6, 4, 5}));
    // The pattern 2, 3, 0, 2, 0, 1 is offset by the quad's first vertex: with 12 it becomes 14,
    // 15, 12, 14, 12, 13.
    EXPECT_EQ(IndicesOf(batches->GetBatches()[2]), (std::vector<unsigned>{14, 15, 12, 14, 12, 13}));

    // Each quad's colour went into its four vertices.
    Welkara::Vertex v[8];
    ASSERT_TRUE(shared.a.Read(0, v, 8));
    // Vertices 3 and 4 lie on either side of the border between the first two quads, so a colour
    // written one vertex too far would show here.
    EXPECT_EQ(Color(v[3].r, v[3].g, v[3].b, v[3].a), red);
    EXPECT_EQ(Color(v[4].r, v[4].g, v[4].b, v[4].a), blue);
    EXPECT_EQ(Color(v[7].r, v[7].g, v[7].b, v[7].a), blue);
    // Building with false makes the batches without drawing them. The build with true further down
    // accounts for the single DrawStrip.
    EXPECT_EQ(control_->Count("DrawStrip"), 0);

    // Destroyed batches give their index buffers to the pool, which the next
    // batches reuse instead of allocating.
    batches.reset();
    EXPECT_EQ(renderer->GetPooledIndexBufferCount(), 3u);
    const int allocations = control_->Count("AllocateIndexBuffer");
    // Empties the queue, so the quad added next is the whole content of the new batch. Nothing
    // else of a begin is needed here, hence the null arguments.
    renderer->BeginQuads(nullptr, 1.0, 1.0f, false, 0, nullptr, nullptr, nullptr);
    renderer->AddQuad({0, red, &shared.a});
    batches.reset(renderer->BuildQuadBatches(true));
    // One of the three pooled index buffers is now held by the new batch.
    EXPECT_EQ(renderer->GetPooledIndexBufferCount(), 2u);
    EXPECT_EQ(control_->Count("AllocateIndexBuffer"), allocations + 1) << "the pooled object allocates again";
    EXPECT_EQ(control_->Count("DrawStrip"), 1);
}

TEST_F(BillboardRendererTest, BeginAndEndWithNoQuadsGiveOneEmptyBatchAndRestoreFog)
{
    Start();
    TwoSharedBuffers shared(stream_->GetRenderer());
    Welkara::BillboardRenderer* renderer = stream_->GetBillboardRenderer();
    // Queued before the begin on purpose: it must be gone afterwards and must not turn up in the
    // result of EndQuads.
    renderer->AddQuad({0, Color(1, 1, 1, 1), &shared.a});
    stream_->GetRenderer()->EnableFog(true);
    Welkara::BillboardMatrixSource source(stream_->GetCamera());
    bool fogWasOn = false;
    int dummyTexture = 0;
    renderer->BeginQuads(&dummyTexture, 1.0, 1.0f, false, 0, stream_->GetCamera(), &source, &fogWasOn);
    EXPECT_EQ(renderer->GetQueuedQuadCount(), 0u) << "begin empties the queue";
    EXPECT_TRUE(fogWasOn);
    EXPECT_FALSE(stream_->GetRenderer()->IsFogEnabled());

    // Receives the fog state that BeginQuads reported and switches fog back to it. Begin and end
    // are thus tied together by this flag, which the caller has to carry across.
    std::unique_ptr<Welkara::QuadBatches> batches(renderer->EndQuads(fogWasOn, true));
    ASSERT_NE(batches, nullptr);
    ASSERT_EQ(batches->GetBatches().size(), 1u);
    // The empty batch has no index buffer at all, and its Draw() answers false instead of failing.
    EXPECT_EQ(batches->GetBatches()[0]->GetIndexBuffer(), nullptr);
    EXPECT_FALSE(batches->GetBatches()[0]->Draw());
    EXPECT_TRUE(stream_->GetRenderer()->IsFogEnabled());
    EXPECT_EQ(control_->Count("DisableTexture"), 1);
    EXPECT_EQ(control_->Count("UnbindShader"), 1);
}

// ---- Multi-draw storage -------------------------------------------------------

TEST_F(BillboardRendererTest, ParameterBufferIsCreatedOnceAndOnlyGrows)
{
    Start();
    Welkara::BillboardRenderer* renderer = stream_->GetBillboardRenderer();
    // The argument is a number of further records, not a total. A record takes 384 bytes, so the
    // first call creates 384 bytes and each call with 10 adds 3840: 384, 4224, 8064. No upload
    // happens in these calls.
    renderer->UploadParamBuffer(1);
    const unsigned start = renderer->GetParamBuffer()->GetSize();
    renderer->UploadParamBuffer(10);
    renderer->UploadParamBuffer(10);
    EXPECT_EQ(renderer->GetParamBuffer()->GetSize() - start, 7680u);
    // A PrepareResize comes before each Resize, and the buffer is not created again.
    EXPECT_EQ(g_seen.bufferCalls,
              (std::vector<std::string>{"Create(billboard_param_buffer,0,384,false,false)", "PrepareResize(0,0)",
                                        "Resize(4224,0)", "PrepareResize(0,0)", "Resize(8064,0)"}));
    // The record and command lists on the CPU side get room along with the GPU buffer.
    EXPECT_GE(renderer->GetParameterRecords().capacity(), 10u);
    EXPECT_GE(renderer->GetIndirectCommands().capacity(), 10u);
}

TEST_F(BillboardRendererTest, IndirectCommandsDescribeEachBatchAndReserveItsRecords)
{
    Start();
    TwoSharedBuffers shared(stream_->GetRenderer());
    Welkara::BillboardRenderer* renderer = stream_->GetBillboardRenderer();
    renderer->AddQuad({0, Color(1, 1, 1, 1), &shared.a});
    renderer->AddQuad({4, Color(1, 1, 1, 1), &shared.b});
    std::unique_ptr<Welkara::QuadBatches> batches(renderer->BuildQuadBatches(false));
    EXPECT_FALSE(batches->HasIndirectCommands());
    // Takes the batches as they are, so it follows BuildQuadBatches. It makes one command for each
    // batch and at the same time reserves that many records in the parameter buffer.
    batches->BuildIndirectCommands(stream_.get());
    EXPECT_TRUE(batches->HasIndirectCommands());
    ASSERT_EQ(batches->GetCommands().size(), 2u);
    const Welkara::MultiDrawCommand& c = batches->GetCommands()[0];
    EXPECT_EQ(c.indexCount, 6u);
    EXPECT_EQ(c.instanceCount, 1u);
    // Lengths are in bytes: six indices of 4 bytes give 24. The vertex length spans the whole
    // shared buffer, 10000 vertices of 48 bytes, and not just the quad's four.
    EXPECT_EQ(c.indexBufferLength, 24u);
    EXPECT_EQ(c.vertexBuffers[0].length, 10000u * 48u);
    // An index buffer and a vertex buffer for each of the two batches.
    EXPECT_EQ(control_->Count("MakeBufferResident"), 4);
    EXPECT_EQ(renderer->GetParamBuffer()->GetSize(), 2u * 384u);
}

TEST_F(BillboardRendererTest, TexturesBufferHoldsTheAtlasTheWispAndTheNamedAtlasesInSlotOrder)
{
    Start();
    Welkara::MetaballTextureManager* textures = LoadCloudTextures({"a.tga", "b.tga"});
    void* const atlas = textures->GetCloudAtlasTexture();
    void* const wisp = textures->GetWispTexture();
    void* const a = textures->GetAtlasTexture("a.tga");
    void* const b = textures->GetAtlasTexture("b.tga");
    Welkara::BillboardRenderer* renderer = stream_->GetBillboardRenderer();

    ::testing::internal::CaptureStdout();
    renderer->BuildTexturesBuffer(textures);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(g_seen.bufferCalls, (std::vector<std::string>{"Create(textures_buffer,1,32,false,true)", "Map(0,32)",
                                                            "Unmap(0,32)"}));
    // The cast holds because CreateBuffer is intercepted, so the renderer's buffer is a
    // FakeGpuBuffer. The bytes are then read without another Map, which would add to the log.
    auto* buffer = static_cast<FakeGpuBuffer*>(renderer->GetTexturesBuffer());
    ASSERT_NE(buffer, nullptr);
    const std::vector<void*> slots = {atlas, wisp, a, b};
    std::vector<std::uint64_t> addresses(4);
    std::memcpy(addresses.data(), buffer->bytes_.data(), 32);
    for (std::size_t i = 0; i < slots.size(); ++i) {
        EXPECT_EQ(addresses[i], FakeTextureAddress(slots[i])) << "slot " << i;
        EXPECT_EQ(renderer->GetTextureIndex(slots[i]), static_cast<int>(i));
    }
    // Each address is made resident once, in slot order. The calls for the table as it stands come
    // to four.
    EXPECT_EQ(g_seen.residentTextures, addresses);

    // A texture that is not in the table reads slot 0, and says so.
    int unknown = 0;
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(renderer->GetTextureIndex(&unknown), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "it == mapTexturesToIndex.end()\n");

    // The same number of named atlases: the table stands.
    renderer->BuildTexturesBuffer(textures);
    EXPECT_EQ(g_seen.bufferCalls.size(), 3u);

    // One more, whose file is missing: the table is made anew, and the empty
    // slot holds a zero address rather than what the mapping held.
    EXPECT_EQ(textures->GetAtlasTexture("missing.tga"), nullptr);
    g_seen.bufferCalls.clear();
    ::testing::internal::CaptureStdout();
    renderer->BuildTexturesBuffer(textures);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "textureHandle == 0!\n");
    EXPECT_EQ(g_seen.bufferCalls, (std::vector<std::string>{"Destroy", "Create(textures_buffer,1,40,false,true)",
                                                            "Map(0,40)", "Unmap(0,40)"}));
    // Fetched again because the rebuild deleted the previous buffer; the old pointer must not be
    // used.
    buffer = static_cast<FakeGpuBuffer*>(renderer->GetTexturesBuffer());
    // Starts as 1, so that a zero afterwards can have come only from the buffer.
    std::uint64_t last = 1;
    std::memcpy(&last, buffer->bytes_.data() + 32, 8);
    EXPECT_EQ(last, 0u);
    // The slots before the new one keep their numbers across a rebuild.
    EXPECT_EQ(renderer->GetTextureIndex(b), 3);
}

// A cloud in the renderable queue that draws its batches, by multi-draw when
// it is marked for it.
class QueuedCloud : public Welkara::Renderable {
public:
    // Keeps plain pointers and owns neither the batches nor the texture. The caller has to keep
    // both alive until the queue has been drawn and cleared.
    QueuedCloud(Welkara::QuadBatches* batches, void* texture, bool multiDraw)
        : Renderable(false), batches_(batches), texture_(texture)
    {
        // The flag has two readers: the renderer, which groups neighbouring clouds by it, and
        // Draw() below, which passes it on to the batches.
        SetUseMultiDraw(multiDraw);
    }
    Welkara::Vector3* GetWorldPosition(Welkara::Vector3* out, Welkara::ThreadCameraStreamData*) override
    {
        *out = Welkara::Vector3();
        return out;
    }
    void Draw(const Welkara::FrameContext* context, Welkara::Camera* camera, Welkara::Camera*,
              Welkara::BillboardMatrixSource* matrixSource, Welkara::ViewPositionSource*, bool,
              Welkara::ThreadCameraStreamData* stream) override
    {
        // The values 0.5 and 2500 come back in the uploaded records as the fade: 0.5 first and 2.5
        // last.
        EXPECT_TRUE(batches_->Draw(texture_, 0.5, context, 2500, camera, matrixSource, GetUseMultiDraw(), stream));
    }

private:
    Welkara::QuadBatches* batches_;
    void* texture_;
};

TEST_F(BillboardRendererTest, ARunOfMultiDrawCloudsIsOneDrawAfterItsLastCloud)
{
    Start();
    Welkara::MetaballTextureManager* textures = LoadCloudTextures({"a.tga", "b.tga"});
    void* const cloudTexture = textures->GetAtlasTexture("b.tga");
    TwoSharedBuffers shared(stream_->GetRenderer());
    Welkara::BillboardRenderer* renderer = stream_->GetBillboardRenderer();
    // Each cloud's quads as (buffer, start index); a change of buffer starts a batch.
    const std::vector<std::vector<std::pair<Welkara::VertexBuffer*, int>>> clouds = {
        {{&shared.a, 0}},
        {{&shared.a, 4}, {&shared.a, 8}, {&shared.b, 0}},
        {{&shared.b, 4}, {&shared.b, 8}, {&shared.b, 12}},
        {{&shared.a, 12}},
        {{&shared.b, 16}, {&shared.b, 20}},
    };
    // The unmarked fourth cloud splits the queue into a run of three and a run of one. The first
    // run has to be flushed before that cloud draws, or the clouds would appear out of order.
    const bool multiDraw[] = {true, true, true, false, true};
    std::vector<std::unique_ptr<Welkara::QuadBatches>> batches;
    std::vector<std::unique_ptr<QueuedCloud>> queued;
    for (std::size_t i = 0; i < clouds.size(); ++i) {
        renderer->BeginQuads(nullptr, 1.0, 1.0f, false, 0, nullptr, nullptr, nullptr);
        for (const auto& quad : clouds[i]) renderer->AddQuad({quad.second, Color(1, 1, 1, 1), quad.first});
        batches.emplace_back(renderer->BuildQuadBatches(false));
        // Commands are made just for the marked clouds. This also creates and grows the parameter
        // buffer ahead of the drawing, which is why the expected log below holds no creation or
        // resize of it.
        if (multiDraw[i]) batches.back()->BuildIndirectCommands(stream_.get());
        queued.emplace_back(new QueuedCloud(batches.back().get(), cloudTexture, multiDraw[i]));
        // The queue takes a raw pointer while the vector keeps ownership, so the queue has to be
        // cleared before the vector is destroyed.
        stream_->GetRenderer()->AddRenderable(queued.back().get());
    }

    Welkara::Camera* camera = stream_->GetCamera();
    // A slanted view, so that the model-view matrix differs from its transpose. With an identity
    // matrix the check of the storage order would pass either way.
    camera->LookAt(Welkara::Vector3(1, 2, 3), Welkara::Vector3(-4, 0, -6), Welkara::Vector3(0, 1, 0));
    Welkara::BillboardMatrixSource source(camera);
    stream_->GetRenderer()->EnableFog(true);
    stream_->GetBillboardRenderingParameters()->SetPuffsBlendedByAlpha(true);
    // Clears what the preparation logged, so that the lists below cover the drawing alone.
    g_seen.bufferCalls.clear();
    control_->calls.clear();
    stream_->GetRenderer()->DrawRenderables(false, false, nullptr, camera, camera, &source, nullptr, false,
                                            stream_.get());
    stream_->GetBillboardRenderingParameters()->SetPuffsBlendedByAlpha(false);

    // The first three clouds' four commands in one call, the fifth cloud's in
    // another; the fourth drew its one batch by itself between them.
    void* instanced = stream_->GetBillboardShader(true)->GetShader();
    ASSERT_EQ(g_seen.multiDraws.size(), 2u);
    // One quad is six indices. The first cloud gives 6, the second 12 for its pair in the first
    // buffer and 6 for the other, the third 18. The second cloud's last batch and the third
    // cloud's share a buffer but stay separate commands.
    EXPECT_EQ(g_seen.multiDraws[0].indexCounts, (std::vector<unsigned>{6, 12, 6, 18}));
    EXPECT_EQ(g_seen.multiDraws[1].indexCounts, (std::vector<unsigned>{12}));
    EXPECT_EQ(g_seen.multiDraws[0].shader, instanced);
    EXPECT_EQ(g_seen.multiDraws[1].shader, instanced);
    EXPECT_EQ(control_->Count("DrawStrip"), 1);
    EXPECT_TRUE(stream_->GetRenderer()->IsFogEnabled()) << "each cloud puts fog back";

    // The address table is built once; each flush uploads its run's records
    // and binds both buffers around the draw.
    const std::vector<std::string> flush4 = {"Upload(0,1536)", "Bind(0,0)", "Bind(1,0)", "Unbind(1,0)", "Unbind(0,0)"};
    const std::vector<std::string> flush1 = {"Upload(0,384)", "Bind(0,0)", "Bind(1,0)", "Unbind(1,0)", "Unbind(0,0)"};
    std::vector<std::string> expected = {"Create(textures_buffer,1,32,false,true)", "Map(0,32)", "Unmap(0,32)"};
    expected.insert(expected.end(), flush4.begin(), flush4.end());
    expected.insert(expected.end(), flush1.begin(), flush1.end());
    EXPECT_EQ(g_seen.bufferCalls, expected);
    // Both lists are emptied by the flush; records left behind would be uploaded again with the
    // next run.
    EXPECT_TRUE(renderer->GetParameterRecords().empty());
    EXPECT_TRUE(renderer->GetIndirectCommands().empty());

    // One record per command, each with the draw's values.
    ASSERT_EQ(g_seen.uploads.size(), 2u);
    ASSERT_EQ(g_seen.uploads[0].size(), 4 * sizeof(Welkara::BillboardParameterRecord));
    const float* modelView = camera->GetModelviewFloats();
    for (int r = 0; r < 4; ++r) {
        Welkara::BillboardParameterRecord record;
        // Copied into a real record because the byte vector is just raw bytes, with no record
        // object living in it.
        std::memcpy(&record, g_seen.uploads[0].data() + r * sizeof record, sizeof record);
        SCOPED_TRACE("record " + std::to_string(r));
        // Row 0, column 1 is element 1 in the camera's matrix and element 4 in the record.
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                EXPECT_EQ(record.modelView[column * 4 + row], modelView[row * 4 + column]) << "stored transposed";
        EXPECT_EQ(Of(record.billboardColor), (Vec4{1, 1, 1, 1}));
        EXPECT_EQ(Of(record.fade), (Vec4{0.5f, 1.0f, 0.0f, 2500.0f * 0.001f}));
        EXPECT_EQ(Of(record.outputScale), (Vec4{1, 0, 1, 0})) << "the puffs blended by their alpha";
        EXPECT_EQ(Of(record.textureIndex), (Vec4{3, 0, 0, 0})) << "the slot of b.tga";
        EXPECT_EQ(Of(record.zero), (Vec4{0, 0, 0, 0}));
    }
    // Must come before the clouds go out of scope, since the queue still points at them.
    stream_->GetRenderer()->ClearRenderables();
}

// ---- Slot provider --------------------------------------------------------------

TEST_F(BillboardRendererTest, ProviderOpensANewSharedBufferWhenTheNewestIsFull)
{
    // One vertex of the capacity stays unused, so a buffer holds (kCapacity - 1) / 4 whole quads.
    constexpr unsigned kQuads = (Welkara::SharedVertexBuffer::kCapacity - 1) / 4;
    Start();
    Welkara::BillboardBufferProvider provider(stream_.get());
    Welkara::BillboardBufferSlot slot;
    for (unsigned i = 0; i < kQuads; ++i) ASSERT_TRUE(provider.AllocateQuad(&slot));
    EXPECT_EQ(slot.start, 4 * kQuads - 4);
    Welkara::SharedVertexBuffer* first = slot.buffer;
    // Allocating a slot does not count as a reference; the user of the slot takes one. A single
    // Retain stands here for the users of all the buffer's slots, and the matching Release lets
    // the buffer go.
    first->Retain();
    ASSERT_EQ(provider.GetBuffers().size(), 1u);

    ASSERT_TRUE(provider.AllocateQuad(&slot)) << "a full buffer moves to a new one";
    EXPECT_EQ(slot.start, 0u);
    EXPECT_NE(slot.buffer, first);
    ASSERT_EQ(provider.GetBuffers().size(), 2u);
    EXPECT_EQ(provider.GetBuffers().back(), slot.buffer);

    // A buffer released by its last billboard leaves the list.
    first->Release();
    EXPECT_EQ(provider.GetBuffers().size(), 1u);
    // Nobody has retained the second buffer yet. A Retain and a Release bring its count back to
    // zero, which removes it from the provider's list; the pointer is dead after that.
    slot.buffer->Retain();
    slot.buffer->Release();
    EXPECT_TRUE(provider.GetBuffers().empty());
}

TEST_F(BillboardRendererTest, AReservationThatTheNewestBufferCannotHoldStartsANewOne)
{
    constexpr int kRoom = Welkara::SharedVertexBuffer::kCapacity - 1;
    Start();
    Welkara::BillboardBufferProvider provider(stream_.get());
    Welkara::BillboardBufferSlot slot;
    // Takes all but 48 vertices of the first buffer in one request, which leaves room for twelve
    // quads.
    ASSERT_TRUE(provider.Allocate(kRoom - 48, &slot, &slot.buffer));
    Welkara::SharedVertexBuffer* first = slot.buffer;

    // Ten quads fit the 48 vertices left: they stay in the first buffer.
    provider.Reserve(40);
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(provider.AllocateQuad(&slot));
        EXPECT_EQ(slot.buffer, first);
    }
    // Eleven would not fit the 8 left: all eleven go to a new one, together.
    provider.Reserve(44);
    Welkara::SharedVertexBuffer* second = nullptr;
    for (int i = 0; i < 11; ++i) {
        ASSERT_TRUE(provider.AllocateQuad(&slot));
        if (i == 0) second = slot.buffer;
        EXPECT_NE(slot.buffer, first);
        EXPECT_EQ(slot.buffer, second);
        // The new buffer is filled from its beginning without gaps: 0, 4 and so on up to 40.
        EXPECT_EQ(slot.start, 4u * i);
    }
    // With the reservation used up quads fill the newest buffer, and one
    // larger than a buffer changes nothing.
    ASSERT_TRUE(provider.AllocateQuad(&slot));
    EXPECT_EQ(slot.buffer, second);
    // No buffer could hold this many, so the request is ignored. Opening a new buffer for it would
    // not help, and the next quad simply follows at 48, after the twelve already there.
    provider.Reserve(kRoom + 1);
    ASSERT_TRUE(provider.AllocateQuad(&slot));
    EXPECT_EQ(slot.buffer, second);
    EXPECT_EQ(slot.start, 48u);
    for (Welkara::SharedVertexBuffer* buffer : {first, second}) {
        buffer->Retain();
        buffer->Release();
    }
    EXPECT_TRUE(provider.GetBuffers().empty());
}

// A back-end whose quad index storage cannot be had (made or filled): no
// shared buffer can hand out a slot.
class ProviderWithFailingStorage : public BillboardRendererTest,
                                   public ::testing::WithParamInterface<const char*> {};

TEST_P(ProviderWithFailingStorage, KeepsNoBufferThatCannotHandOutSlotsAndRecoversWithTheBackEnd)
{
    Start();
    // Starting the stream may already have made buffers, so the counts are compared with these
    // values and not with zero.
    const int liveVertices = control_->liveVertexBuffers;
    const int liveIndices = control_->liveIndexBuffers;
    // Makes the back-end call named by the parameter answer 0 until the entry is erased again.
    control_->results[GetParam()] = 0;
    {
        Welkara::BillboardBufferProvider provider(stream_.get());
        Welkara::BillboardBufferSlot slot;
        // Repeated so that a buffer kept or leaked by one failed request would add up and show in
        // the list or the live counts.
        for (int i = 0; i < 5; ++i) {
            SCOPED_TRACE("request " + std::to_string(i));
            EXPECT_FALSE(provider.AllocateQuad(&slot));
            // A failed request overwrites the slot: the start becomes the largest unsigned value
            // and the buffer null. Callers can therefore recognise it from the slot as well as
            // from the return value.
            EXPECT_EQ(slot.start, static_cast<unsigned>(-1));
            EXPECT_EQ(slot.buffer, nullptr);
            EXPECT_TRUE(provider.GetBuffers().empty()) << "a refusing buffer is not kept";
            EXPECT_EQ(control_->liveVertexBuffers, liveVertices) << "nor its storage";
            EXPECT_EQ(control_->liveIndexBuffers, liveIndices);
        }

        // Removing the entry brings back the normal answer. The same provider then succeeds at
        // once, so earlier failures leave no mark on it.
        control_->results.erase(GetParam());
        ASSERT_TRUE(provider.AllocateQuad(&slot));
        EXPECT_EQ(slot.start, 0u);
        ASSERT_EQ(provider.GetBuffers().size(), 1u);
        EXPECT_EQ(provider.GetBuffers().back(), slot.buffer);
        slot.buffer->Retain();
        slot.buffer->Release();
        EXPECT_TRUE(provider.GetBuffers().empty());
    }
    // Checked after the inner scope, when the provider itself has been destroyed too.
    EXPECT_EQ(control_->liveVertexBuffers, liveVertices);
    EXPECT_EQ(control_->liveIndexBuffers, liveIndices);
}

INSTANTIATE_TEST_SUITE_P(FailingCall, ProviderWithFailingStorage,
                         ::testing::Values("AllocateIndexBuffer", "LockIndexBuffer"));

TEST_F(BillboardRendererTest, StreamOwnsTheBillboardObjects)
{
    Start();
    EXPECT_NE(stream_->GetBillboardRenderingParameters(), nullptr);
    EXPECT_NE(stream_->GetBillboardRenderer(), nullptr);
    EXPECT_EQ(stream_->GetBillboardBufferProvider(), nullptr) << "made with the sky objects";
    Welkara::BillboardShader* plain = stream_->GetBillboardShader(false);
    // The stream keeps one shader of each kind and returns the same object each time. That is why
    // the five requests here leave two live programs and not five.
    EXPECT_EQ(stream_->GetBillboardShader(false), plain);
    EXPECT_NE(stream_->GetBillboardShader(true), plain);
    EXPECT_TRUE(stream_->GetBillboardShader(true)->IsInstanced());
    EXPECT_EQ(control_->liveShaders, 2);
    stream_->DeleteShaders();
    EXPECT_EQ(control_->liveShaders, 0);
}

} // namespace
