#pragma once
// What crosses the boundary between the sky library and a renderer back-end
// module: the records both sides share (checked here for layout), the plain
// C signature of every export, and the table the library binds them into.
// Private to the library and the back-end modules.
#include <Welkara/Allocator.h>
#include <Welkara/Camera.h>
#include <Welkara/Extension/GPUBuffer.h>
#include <Welkara/Extension/MultiDrawCommand.h>
#include <Welkara/Extension/Vertex.h>
#include <Welkara/RendererLists.h>
#include <Welkara/ResourceLoader.h>

#include <cstddef>
#include <cstdint>
#include <type_traits>

static_assert(sizeof(Welkara::Vertex) == 48, "vertex record is 48 bytes");
static_assert(std::is_standard_layout<Welkara::Vertex>::value, "vertex record has a fixed layout");
static_assert(offsetof(Welkara::Vertex, x) == 0 && offsetof(Welkara::Vertex, r) == 16, "vertex position and colour");
static_assert(offsetof(Welkara::Vertex, u) == 32 && offsetof(Welkara::Vertex, v) == 36, "vertex texture coordinates");
static_assert(offsetof(Welkara::Vertex, angle) == 40 && offsetof(Welkara::Vertex, fadeRate) == 44, "vertex parameters");

static_assert(sizeof(Welkara::MultiDrawCommand) == 120, "multi-draw record is 120 bytes");
static_assert(std::is_standard_layout<Welkara::MultiDrawCommand>::value, "multi-draw record has a fixed layout");
static_assert(offsetof(Welkara::MultiDrawCommand, reserved0) == 20, "multi-draw reserved word");
static_assert(offsetof(Welkara::MultiDrawCommand, indexBufferIndex) == 24, "multi-draw index-buffer index");
static_assert(offsetof(Welkara::MultiDrawCommand, indexBufferAddress) == 32, "multi-draw index-buffer address");
static_assert(offsetof(Welkara::MultiDrawCommand, indexBufferLength) == 40, "multi-draw index-buffer length");
static_assert(offsetof(Welkara::MultiDrawCommand, vertexBuffers) == 48, "multi-draw vertex buffer 0");
static_assert(sizeof(Welkara::MultiDrawCommand::VertexBufferPointer) == 24, "multi-draw vertex-buffer pointer");

namespace WelkaraBackend {

// Pointer types of the exports: WelkaraBackend::SetContextFn and so on.
#define WK_BACKEND_FUNCTION(Ret, Name, Params, Args) using Name##Fn = Ret(*) Params;
#include <WelkaraBackend/BackendFunctions.inc>

// The bound exports, one entry per function in list order; null when the
// module lacks it.
struct FunctionTable {
#define WK_BACKEND_FUNCTION(Ret, Name, Params, Args) Name##Fn Name = nullptr;
#include <WelkaraBackend/BackendFunctions.inc>
};

// The exported names, in list order.
constexpr const char* kFunctionNames[] = {
#define WK_BACKEND_FUNCTION(Ret, Name, Params, Args) #Name,
#include <WelkaraBackend/BackendFunctions.inc>
};

constexpr std::size_t kFunctionCount = sizeof(kFunctionNames) / sizeof(kFunctionNames[0]);
static_assert(kFunctionCount == 137, "the back-end exports 137 functions");

} // namespace WelkaraBackend
