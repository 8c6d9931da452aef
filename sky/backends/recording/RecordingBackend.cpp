// A renderer back-end module that draws nothing: it records every call it
// receives, answers as its Control says, and keeps real vertex and index
// storage so that the library's buffer code can be checked end to end.
#include "RecordingControl.h"

#include <WelkaraBackend/BackendInterface.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <sstream>
#include <type_traits>
#include <vector>

// C linkage keeps the plain function name for lookup in the loaded module, and default visibility
// exports it even when the build hides symbols.
#define WK_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Shared by the exports, which log into it, and the behaviours, which read their answers from it
// and keep its live counts.
WelkaraRecording::Control g_control;
char g_context;     // the context handed out by SetEnvironment
char g_dummyHandle; // a non-null handle for results set by the test

// Ends the recursion below. It must come before the template, since lookup by argument would
// search only namespace std.
void Append(std::ostringstream&) {}

template <typename T>
void FormatOne(std::ostringstream& out, T value)
{
    if constexpr (std::is_same<T, bool>::value) {
        out << (value ? "true" : "false");
    } else if constexpr (std::is_same<T, const char*>::value) {
        // Tested before the general pointer case, so that texts are logged as text; streaming a
        // null one would be undefined.
        out << (value ? value : "null");
    } else if constexpr (std::is_pointer<T>::value) {
        // Addresses can change from run to run, so logging them would leave nothing a test could
        // compare.
        out << (value ? "ptr" : "null");
    } else if constexpr (std::is_floating_point<T>::value) {
        char text[32];
        std::snprintf(text, sizeof(text), "%g", static_cast<double>(value));
        out << text;
    } else {
        // The plus promotes character types to int: an unsigned char of 65 logs as 65, not A.
        out << +value;
    }
}

template <typename T, typename... Rest>
void Append(std::ostringstream& out, T first, Rest... rest)
{
    FormatOne(out, first);
    // 1, true and a null pointer give 1,true,null with no comma at the end.
    if (sizeof...(rest) > 0) out << ',';
    Append(out, rest...);
}

// Recorder("Name").With(args...) logs one call.
struct Recorder {
    const char* name;
    template <typename... Args>
    void With(Args... args) const
    {
        std::ostringstream out;
        out << name << '(';
        Append(out, args...);
        out << ')';
        g_control.calls.push_back(out.str());
    }
};

template <typename R>
R Answer(const char* name)
{
    // find, not operator[], which would add an entry and so make Overridden true from then on.
    const auto it = g_control.results.find(name);
    if constexpr (std::is_void<R>::value) {
        return;
    } else if constexpr (std::is_same<R, bool>::value) {
        return it == g_control.results.end() || it->second != 0;
    } else if constexpr (std::is_pointer<R>::value) {
        return it != g_control.results.end() && it->second != 0 ? reinterpret_cast<R>(&g_dummyHandle) : nullptr;
    } else {
        return it == g_control.results.end() ? R() : static_cast<R>(it->second);
    }
}

// An entry of 0 counts as well, which is how a test makes an allocation return null.
bool Overridden(const char* name)
{
    return g_control.results.count(name) != 0;
}

// The buffer handle is a pointer to this. The vector is not resized after allocation, so the
// pointer from GetVertices holds until release.
struct VertexStorage {
    std::vector<Welkara::Vertex> vertices;
};
struct IndexStorage {
    std::vector<unsigned> indices;
};
struct ShaderHandle {
    std::string file;
};
struct TextureHandle {
    std::size_t upload; // index into Control::textureUploads
};
// Tells the handles MakeTexture made from dummies, so that ReleaseTexture deletes only the former.
std::set<void*> g_liveTextures;

// A texture loader's answer: false when the test made it fail, else a real
// handle that ReleaseTexture frees.
bool MakeTexture(const char* name, const void* bytes, std::size_t size, void** textureOut)
{
    // On failure textureOut is left as it was and no upload is recorded.
    if (!Answer<bool>(name) || !textureOut) return false;
    const auto* first = static_cast<const unsigned char*>(bytes);
    // Null bytes give the empty range first to first + 0, so a texture without data still gets an
    // entry and its index stays its own.
    g_control.textureUploads.emplace_back(first, first + (first ? size : 0));
    auto* texture = new TextureHandle{g_control.textureUploads.size() - 1};
    g_liveTextures.insert(texture);
    ++g_control.liveTextures;
    *textureOut = texture;
    return true;
}

// Every export's behaviour: by default the Control's answer; the overrides
// below give buffers, shaders and read-backs real effects.
class Behaviour {
public:
    virtual ~Behaviour() = default;
// The function list is expanded here into one virtual each and at the end of the file into the
// exports, so a function added to it gets a default answer and a log entry without further code.
#define WK_BACKEND_FUNCTION(Ret, Name, Params, Args) \
    virtual Ret Name Params { return Answer<Ret>(#Name); }
#include <WelkaraBackend/BackendFunctions.inc>
};

class Recording : public Behaviour {
public:
    void* SetEnvironment(bool, void*, Welkara::ResourceLoader*, Welkara::Allocator*, void*, void*, bool,
                         const char*, const char*, bool, bool) override
    {
        return Overridden("SetEnvironment") ? Answer<void*>("SetEnvironment") : &g_context;
    }

    void* AllocateVertexBuffer(int count, const char*, bool, void*) override
    {
        // A negative count would become a huge size_t, so it gets the plain answer, null by
        // default. A count of 0 makes a real, empty buffer.
        if (Overridden("AllocateVertexBuffer") || count < 0) return Answer<void*>("AllocateVertexBuffer");
        ++g_control.liveVertexBuffers;
        return new VertexStorage{std::vector<Welkara::Vertex>(count)};
    }
    Welkara::Vertex* GetVertices(void* buffer, void*) override
    {
        return buffer ? static_cast<VertexStorage*>(buffer)->vertices.data() : nullptr;
    }
    bool LockVertexBuffer(void* buffer) override { return buffer && Answer<bool>("LockVertexBuffer"); }
    bool GetVertexBuffer(void* buffer, int start, Welkara::Vertex* out, int count, void*) override
    {
        if (!buffer) return false;
        // start and count are in vertices: the pointer addition scales start, sizeof scales count.
        // start + count must stay within the allocated count.
        std::memcpy(out, static_cast<VertexStorage*>(buffer)->vertices.data() + start, sizeof(Welkara::Vertex) * count);
        return true;
    }
    bool UpdateVertexBuffer(void* buffer, int start, const Welkara::Vertex* in, int count, bool, void*) override
    {
        if (!buffer) return false;
        std::memcpy(static_cast<VertexStorage*>(buffer)->vertices.data() + start, in, sizeof(Welkara::Vertex) * count);
        return true;
    }
    void ReleaseVertexBuffer(void* buffer, void*) override
    {
        if (!buffer) return;
        --g_control.liveVertexBuffers;
        delete static_cast<VertexStorage*>(buffer);
    }

    void* AllocateIndexBuffer(int count, const char*, bool, void*) override
    {
        if (Overridden("AllocateIndexBuffer") || count < 0) return Answer<void*>("AllocateIndexBuffer");
        ++g_control.liveIndexBuffers;
        return new IndexStorage{std::vector<unsigned>(count)};
    }
    bool LockIndexBuffer(void* buffer) override { return buffer && Answer<bool>("LockIndexBuffer"); }
    unsigned* GetIndices(void* buffer) override
    {
        return buffer ? static_cast<IndexStorage*>(buffer)->indices.data() : nullptr;
    }
    void ReleaseIndexBuffer(void* buffer, void*) override
    {
        if (!buffer) return;
        --g_control.liveIndexBuffers;
        delete static_cast<IndexStorage*>(buffer);
    }

    void* LoadShaderFromFile(const char* file, const char*, const char*, bool,
                             const Welkara::ShaderDefineList* defines, void*) override
    {
        // Recorded before the failure check, so each load has its entry whether or not it
        // succeeds.
        g_control.shaderDefines.push_back(defines ? *defines : Welkara::ShaderDefineList());
        for (const std::string& failing : g_control.failingShaders)
            if (failing == file) return nullptr;
        ++g_control.liveShaders;
        return new ShaderHandle{file};
    }
    void DeleteShader(void* shader, void*) override
    {
        if (!shader) return;
        --g_control.liveShaders;
        delete static_cast<ShaderHandle*>(shader);
    }
    int GetConstantLocation(void*, const char*) override
    {
        // The export logs the call before it gets here, so Count includes it: the first lookup
        // gives 1 - 1 = 0, the next 1. The number follows the calls, not the name, so asking twice
        // for one name gives two locations.
        return Overridden("GetConstantLocation") ? Answer<int>("GetConstantLocation")
                                                 : g_control.Count("GetConstantLocation") - 1;
    }

    bool LoadTexture(const void* pixels, int width, int height, void** textureOut, bool, bool, const char*) override
    {
        // Widened before multiplying, so large sizes do not overflow int; 4 by 2 texels at two
        // bytes each copy 16 bytes.
        return MakeTexture("LoadTexture", pixels, std::size_t(width) * height * 2, textureOut);
    }
    // An empty texture of one byte per texel.
    void CreateLuminanceTexture(int, int, void** textureOut, const char*) override
    {
        MakeTexture("CreateLuminanceTexture", nullptr, 0, textureOut);
    }
    bool Load3DTextureRGB(const void* texels, int width, int height, int depth, void** textureOut, bool, bool, bool,
                          const char*) override
    {
        return MakeTexture("Load3DTextureRGB", texels, std::size_t(width) * height * depth * 3, textureOut);
    }
    bool Load3DTextureLA(const void* texels, int width, int height, int depth, void** textureOut, bool, bool, bool,
                         const char*) override
    {
        return MakeTexture("Load3DTextureLA", texels, std::size_t(width) * height * depth * 2, textureOut);
    }
    bool LoadTextureFromFile(const char*, void** textureOut, bool, bool, const char*) override
    {
        // Without the flag this succeeds by default yet leaves textureOut untouched.
        if (!g_control.texturesFromFiles) return Answer<bool>("LoadTextureFromFile");
        return MakeTexture("LoadTextureFromFile", nullptr, 0, textureOut);
    }
    // A render texture is a non-null dummy, so that what draws into one can
    // be followed; it holds nothing.
    bool InitRenderTexture(int, int, void** textureOut, const char*, void*) override
    {
        if (!Answer<bool>("InitRenderTexture")) return false;
        if (textureOut) *textureOut = &g_dummyHandle;
        return true;
    }
    bool ReleaseTexture(void* texture) override
    {
        // erase finds nothing for null or a dummy, so those are neither counted down nor deleted.
        // A live texture is freed even when the answer is set to false.
        if (g_liveTextures.erase(texture) == 0) return Answer<bool>("ReleaseTexture");
        --g_control.liveTextures;
        delete static_cast<TextureHandle*>(texture);
        return Answer<bool>("ReleaseTexture");
    }

    // So is a render target, whenever the size is not empty.
    void InitRenderTarget(int width, int height, void** targetOut) override
    {
        if (targetOut) *targetOut = width > 0 && height > 0 ? &g_dummyHandle : nullptr;
    }

    // A cube render texture is a handle whenever its creation succeeds.
    bool InitRenderTextureCube(int, int, void** cubeOut, bool, bool, const char*, void*) override
    {
        const bool made = Answer<bool>("InitRenderTextureCube");
        // Unlike InitRenderTexture, failure writes null over the caller's old handle.
        if (cubeOut) *cubeOut = made ? &g_dummyHandle : nullptr;
        return made;
    }

    // A query slot is filled on first use, as the real back-ends do.
    void StartOcclusionQuery(void** querySlot) override
    {
        if (querySlot && !*querySlot) *querySlot = &g_dummyHandle;
    }

    void GetViewport(int* x, int* y, int* width, int* height) override
    {
        *x = g_control.viewport[0];
        *y = g_control.viewport[1];
        *width = g_control.viewport[2];
        *height = g_control.viewport[3];
    }
    void GetDepthRange(float* zNear, float* zFar) override
    {
        *zNear = g_control.depthRange[0];
        *zFar = g_control.depthRange[1];
    }
    void GetFOV(double* fieldOfView, void*) override { *fieldOfView = g_control.fieldOfView; }
    void GetModelviewMatrix(double* m, void*) override
    {
        std::memcpy(m, g_control.modelview, sizeof(g_control.modelview));
    }
};

Recording g_backend;

} // namespace

// Logs first, then acts: GetConstantLocation relies on its own call being in the log. Args brings
// its own parentheses, so it serves as the argument list of both calls.
#define WK_BACKEND_FUNCTION(Ret, Name, Params, Args) \
    WK_EXPORT Ret Name Params \
    { \
        Recorder{#Name}.With Args; \
        return g_backend.Name Args; \
    }
#include <WelkaraBackend/BackendFunctions.inc>

WK_EXPORT WelkaraRecording::Control* WelkaraRecordingControl()
{
    // Points at the module's own static object: the caller must not delete it, and changed answers
    // take effect from the next call.
    return &g_control;
}
