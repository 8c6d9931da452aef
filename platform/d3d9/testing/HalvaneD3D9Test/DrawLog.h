#pragma once
// What a device was asked to do. Every DrawPrimitive and DrawIndexedPrimitive
// is kept with the state set at that moment and the effect values in force
// (those of the last BeginPass or CommitChanges of an effect whose pass is
// open and whose shaders are still set). Every call that changes resources
// or runs work is kept as a command, in order.
#include <HalvaneD3D9Test/EffectValues.h>
#include <HalvaneD3D9Test/State.h>

#include <memory>
#include <string>
#include <vector>

namespace D3D9Test {

enum class CallKind { DrawPrimitive, DrawIndexedPrimitive };

struct DrawCall {
    CallKind kind = CallKind::DrawPrimitive;
    D3DPRIMITIVETYPE type = D3DPT_POINTLIST;
    UINT startVertex = 0;  // DrawPrimitive
    INT baseVertexIndex = 0;
    UINT minVertexIndex = 0;
    UINT numVertices = 0;
    UINT startIndex = 0;
    UINT primitiveCount = 0;
    DeviceState state;
    std::shared_ptr<const EffectValues> effect;  // null without an effect pass in force
    std::size_t command = 0;                     // its index in Commands()
};

// Commands: "DrawPrimitive", "DrawIndexedPrimitive", "Clear", "BeginScene",
// "EndScene", "Present", "Reset", "Lock", "Unlock", "GenerateMipSubLevels",
// "GetRenderTargetData", "StateBlock::Capture", "StateBlock::Apply",
// "Effect::Begin", "Effect::BeginPass", "Effect::CommitChanges",
// "Effect::EndPass", "Effect::End", "RenderToSurface::BeginScene",
// "RenderToSurface::EndScene"; object names the resource, state block, effect
// or surface concerned.
struct Command {
    std::string name;
    const void* object = nullptr;
};

std::vector<DrawCall> DrawCalls(IDirect3DDevice9* device);
std::vector<Command> Commands(IDirect3DDevice9* device);
std::vector<std::string> CommandNames(IDirect3DDevice9* device);
void ClearLog(IDirect3DDevice9* device);

} // namespace D3D9Test
