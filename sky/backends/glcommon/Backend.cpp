/*
 * Keeps one record per stream and remembers which is current, so that calls without a context
 * still find their stream. SetEnvironment reads the context's capabilities and has the profile
 * accept them before it stores anything; SetContext later switches the current record. Shutdown
 * frees a stream's OpenGL objects but leaves its record in streams_, so pointers to it stay valid.
 */
#include "Backend.h"

#include "GL.h"

#include <Welkara/ResourceLoader.h>

#include <string>

namespace WelkaraGL {

Backend::Backend(std::unique_ptr<Profile> profile) : profile_(std::move(profile)) {}

Backend& Backend::Instance()
{
    static Backend backend(CreateProfile());
    return backend;
}

StreamContext* Backend::SetEnvironment(bool rightHanded, Welkara::ResourceLoader* loader,
                                       Welkara::Allocator* allocator, bool avoidStalls,
                                       const char* userVertexShaderFile, const char* userFragmentShaderFile,
                                       bool useUBOs, bool streamFlag)
{
    // Read into a local first, so a context that is refused leaves the stored capabilities and
    // loader as they were.
    Capabilities caps;
    if (!caps.Read() || !profile_->Accepts(caps)) return nullptr;
    caps_ = caps;
    loader_ = loader;
    // Every program is read from Shaders/. Without the folder the sky still
    // starts and draws without its programs; the host hears of it here, as a
    // folder, rather than through darker clouds.
    std::vector<std::string> shaders;
    if (loader && !loader->GetResourceDirectoryContents("Shaders", &shaders)) loader->NoteUnusableResource("Shaders/");
    allocator_ = allocator;
    // Each record is its own heap allocation, so growing the vector moves the owning pointers but
    // never the records that callers point to.
    streams_.push_back(std::make_unique<StreamContext>());
    StreamContext* ctx = streams_.back().get();
    ctx->rightHanded = rightHanded;
    ctx->avoidStalls = avoidStalls;
    ctx->useUBOs = useUBOs;
    ctx->streamFlag = streamFlag;
    if (userVertexShaderFile) ctx->userVertexShaderFile = userVertexShaderFile;
    if (userFragmentShaderFile) ctx->userFragmentShaderFile = userFragmentShaderFile;
    current_ = ctx;
    return ctx;
}

void Backend::SetContext(StreamContext* ctx, void* streamContext)
{
    if (!ctx) return;
    ctx->streamContext = streamContext;
    current_ = ctx;
}

void Backend::ShutdownShaderSystem(StreamContext* ctx)
{
    if (!ctx) return;
    profile_->ReleaseStreamObjects(*ctx);
    if (ctx->vertexArray) glDeleteVertexArrays(1, &ctx->vertexArray);
    // The name is zeroed once deleted, as is the scratch buffer's below, so a second shutdown
    // through ContextBeingDeleted does not delete it again.
    ctx->vertexArray = 0;
    if (ctx->scratchBuffer) glDeleteBuffers(1, &ctx->scratchBuffer);
    ctx->scratchBuffer = 0;
    ctx->pacing.Release();
}

void Backend::ContextBeingDeleted(StreamContext* ctx)
{
    ShutdownShaderSystem(ctx);
}

StreamContext& StreamOf(void* context)
{
    if (context) return *static_cast<StreamContext*>(context);
    static StreamContext fallback;  // calls before any SetEnvironment
    StreamContext* current = Backend::Instance().Current();
    return current ? *current : fallback;
}

} // namespace WelkaraGL
