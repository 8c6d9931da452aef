#pragma once
// The message channel of the Direct3D layers, modelled on a debug layer: every
// misuse a layer detects (bad arguments, unbalanced calls, leaks) is reported
// here with its severity. Messages are kept for tests and echoed to standard
// error.
#include <string>

namespace D3DCommon {

enum class Severity { Info, Warning, Error };

// layer is the prefix of the echoed line, e.g. "D3D11".
void Report(const char* layer, Severity severity, const std::string& text);

} // namespace D3DCommon
