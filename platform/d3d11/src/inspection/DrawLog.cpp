/*
 * Hands out the draws and commands that a context has recorded. A context that ContextImpl does
 * not resolve has an empty log, and clearing it does nothing.
 */
#include <HalvaneD3D11Test/DrawLog.h>

#include "device/Context.h"

namespace D3D11Test {

std::vector<DrawCall> DrawCalls(ID3D11DeviceContext* context)
{
    D3D11Headless::Context* impl = D3D11Headless::ContextImpl(context);
    return impl ? impl->DrawCalls() : std::vector<DrawCall>();
}

std::vector<Command> Commands(ID3D11DeviceContext* context)
{
    D3D11Headless::Context* impl = D3D11Headless::ContextImpl(context);
    return impl ? impl->Commands() : std::vector<Command>();
}

std::vector<std::string> CommandNames(ID3D11DeviceContext* context)
{
    std::vector<std::string> names;
    // The vector returned by Commands lives until the loop ends, so the reference stays valid.
    for (const Command& command : Commands(context)) names.push_back(command.name);
    return names;
}

void ClearLog(ID3D11DeviceContext* context)
{
    if (D3D11Headless::Context* impl = D3D11Headless::ContextImpl(context)) impl->ClearLog();
}

} // namespace D3D11Test
