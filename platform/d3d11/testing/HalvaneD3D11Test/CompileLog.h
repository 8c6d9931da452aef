#pragma once
// Every D3DCompile call, in order, with its arguments and result.
#include <HalvaneD3D11/d3d11.h>

#include <string>
#include <utility>
#include <vector>

namespace D3D11Test {

struct CompileRecord {
    std::string sourceName;
    std::string target;
    std::string entryPoint;
    std::vector<std::pair<std::string, std::string>> macros;  // in the order given
    UINT flags1 = 0;
    UINT flags2 = 0;
    bool succeeded = false;
    std::string errors;
};

std::vector<CompileRecord> CompileLog();
void ClearCompileLog();

} // namespace D3D11Test
