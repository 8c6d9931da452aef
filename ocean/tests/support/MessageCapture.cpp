/*
 * Puts its own hooks in place of the platform's and restores the earlier ones at the end, so
 * nested captures must end in reverse order.
 */
#include "support/MessageCapture.h"

namespace MarovaTest {

MessageCapture::MessageCapture()
{
    // The hook holds this object's address, so the object must stay put until its destructor runs.
    previousDebug_ = Platform::SetDebugOutputHook([this](const std::string& text) { debug.push_back(text); });
    previousAlert_ = Platform::SetAlertHook(
        [this](const std::string& caption, const std::string& text) { alerts.emplace_back(caption, text); });
}

MessageCapture::~MessageCapture()
{
    Platform::SetDebugOutputHook(previousDebug_);
    Platform::SetAlertHook(previousAlert_);
}

bool MessageCapture::DebugContains(const std::string& fragment) const
{
    for (const std::string& text : debug)
        if (text.find(fragment) != std::string::npos) return true;
    return false;
}

} // namespace MarovaTest
