#pragma once
// What a device context was asked to do. Every Draw, DrawIndexed and Dispatch
// is kept with the pipeline state bound at that moment and the values of the
// effect pass in force (the last pass applied on the context, as long as the
// shaders it bound are still bound). Every call that changes resources or
// runs work is kept as a command, in order.
#include <HalvaneD3D11Test/EffectValues.h>
#include <HalvaneD3D11Test/PipelineState.h>

#include <memory>
#include <string>
#include <vector>

namespace D3D11Test {

enum class CallKind { Draw, DrawIndexed, Dispatch };

struct DrawCall {
    CallKind kind = CallKind::Draw;
    UINT vertexCount = 0;
    UINT startVertex = 0;
    UINT indexCount = 0;
    UINT startIndex = 0;
    INT baseVertex = 0;
    UINT groups[3] = {0, 0, 0};
    PipelineState state;
    std::shared_ptr<const EffectValues> effect;  // null when no effect pass is in force
    std::size_t command = 0;                     // its index in Commands()
};

// Commands: "Draw", "DrawIndexed", "Dispatch", "Map", "Unmap", "CopyResource",
// "CopySubresourceRegion", "GenerateMips", "ClearRenderTargetView",
// "ClearDepthStencilView", "Apply", "InverseTransform" (FFT); object and
// second name the resources, views or effect concerned.
struct Command {
    std::string name;
    const void* object = nullptr;
    const void* second = nullptr;
};

std::vector<DrawCall> DrawCalls(ID3D11DeviceContext* context);
std::vector<Command> Commands(ID3D11DeviceContext* context);
// Names of the commands only, in order.
std::vector<std::string> CommandNames(ID3D11DeviceContext* context);
void ClearLog(ID3D11DeviceContext* context);

} // namespace D3D11Test
