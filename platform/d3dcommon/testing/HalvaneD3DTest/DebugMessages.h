#pragma once
// Test access to what the Direct3D layers reported (see DebugLayer.h).
#include <string>
#include <vector>

namespace D3DTest {

enum class Severity { Info, Warning, Error };

struct DebugMessage {
    Severity severity;
    std::string text;  // without the layer prefix
};

std::vector<DebugMessage> DebugMessages();
// Texts of the errors only.
std::vector<std::string> DebugErrors();
// Texts of the warnings only.
std::vector<std::string> DebugWarnings();
// Whether some message of any severity contains fragment.
bool DebugMessagesContain(const std::string& fragment);
void ClearDebugMessages();
// Texts of the errors reported since the last clear, then clears every
// message: what a test that provokes errors takes before its end.
std::vector<std::string> TakeDebugErrors();

} // namespace D3DTest
