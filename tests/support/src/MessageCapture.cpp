/*
 * Puts its own hooks in place of the platform's debug and alert hooks, records what they receive
 * in two vectors, and puts the earlier hooks back on destruction. Captures may nest, but the last
 * one made must go first, or a hook of a dead capture comes back.
 */
#include <TestSupport/MessageCapture.h>

#include <algorithm>

namespace TestSupport {

MessageCapture::MessageCapture()
{
    // The hook holds this, so the object must stay at its address while it is installed.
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

bool MessageCapture::DebugHas(const std::string& text) const
{
    return std::find(debug.begin(), debug.end(), text) != debug.end();
}

std::string MessageCapture::DebugText() const
{
    std::string all;
    for (const std::string& text : debug) all += text;
    return all;
}

} // namespace TestSupport
