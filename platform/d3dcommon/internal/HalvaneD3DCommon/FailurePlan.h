#pragma once
// Failure injection for the Direct3D layers. Every entry point that can fail
// asks the plan first, naming itself as "Interface::Method" (or the function
// name); the plan counts the call and answers whether this one must fail.
namespace D3DCommon {

bool InjectFailure(const char* entryPoint);

} // namespace D3DCommon
