/*
 * Checks where a logged message ends up, whether debug output, an alert or standard output, under
 * different Configuration settings. Tests set their switches before logging, then compare the
 * exact text received. Debug and alert traffic is read from the fixture's MessageCapture, while
 * standard output is captured just around the logging call. The last test covers CheckError when
 * it has no stream.
 */
#include <Marova/Configuration.h>

#include "base/LogMessage.h"

#include <TestSupport/MessageCapture.h>

#include <gtest/gtest.h>

#include <string>

using namespace Marova;
using TestSupport::MessageCapture;

namespace {

// Configuration is shared static state, so it is cleared before and after a test; a switch left
// set would change the next result.
class LogMessageTest : public testing::Test {
protected:
    void SetUp() override { Configuration::Clear(); }
    void TearDown() override { Configuration::Clear(); }

    // Logs one message and returns what reached standard output.
    std::string LogAndCaptureConsole(const char* message)
    {
        // Capture has to start before the call, and GetCapturedStdout also ends it, so the helper
        // can be used again.
        testing::internal::CaptureStdout();
        LogMessage(message);
        return testing::internal::GetCapturedStdout();
    }

    // GoogleTest builds a new fixture for each test, so the counts start from nothing.
    MessageCapture messages;
};

TEST_F(LogMessageTest, DefaultGoesToDebugOutputOnly)
{
    EXPECT_EQ(LogAndCaptureConsole("hello"), "");
    // ASSERT stops the test here if nothing arrived, which keeps the index below in range.
    ASSERT_EQ(messages.debug.size(), 1u);
    EXPECT_EQ(messages.debug[0], "MAROVA: hello\n");
    EXPECT_TRUE(messages.alerts.empty());
}

TEST_F(LogMessageTest, ConsoleAddsStandardOutputWithEmptyLine)
{
    Configuration::Set("enable-debug-messages-to-console", "yes");
    EXPECT_EQ(LogAndCaptureConsole("hello"), "MAROVA: hello\n\n");
    ASSERT_EQ(messages.debug.size(), 1u);
    EXPECT_EQ(messages.debug[0], "MAROVA: hello\n");
}

TEST_F(LogMessageTest, ConsoleAloneStillReachesDebugOutput)
{
    Configuration::Set("enable-debug-messages", "no");
    Configuration::Set("enable-debug-messages-to-console", "yes");
    // The console switch brings debug output with it, even though the debug switch is off.
    EXPECT_EQ(LogAndCaptureConsole("x"), "MAROVA: x\n\n");
    EXPECT_EQ(messages.debug.size(), 1u);
}

TEST_F(LogMessageTest, AlertShowsCaptionedWarning)
{
    Configuration::Set("enable-debug-alert-messages", "yes");
    LogMessage("careful");
    ASSERT_EQ(messages.alerts.size(), 1u);
    EXPECT_EQ(messages.alerts[0].first, "Marova");
    EXPECT_EQ(messages.alerts[0].second, "MAROVA: careful\n");
    EXPECT_EQ(messages.debug.size(), 1u);
}

TEST_F(LogMessageTest, AlertAloneSkipsDebugOutput)
{
    Configuration::Set("enable-debug-messages", "no");
    Configuration::Set("enable-debug-alert-messages", "yes");
    // Unlike the console switch, the alert switch does not bring debug output back.
    EXPECT_EQ(LogAndCaptureConsole("careful"), "");
    EXPECT_EQ(messages.alerts.size(), 1u);
    EXPECT_TRUE(messages.debug.empty());
}

TEST_F(LogMessageTest, DebugOffAndOthersAbsentEmitsNothing)
{
    Configuration::Set("enable-debug-messages", "no");
    EXPECT_EQ(LogAndCaptureConsole("quiet"), "");
    EXPECT_TRUE(messages.debug.empty());
    EXPECT_TRUE(messages.alerts.empty());
}

TEST_F(LogMessageTest, AllThreeOffEmitsNothing)
{
    Configuration::Set("enable-debug-messages", "false");
    Configuration::Set("enable-debug-alert-messages", "no");
    Configuration::Set("enable-debug-messages-to-console", "no");
    EXPECT_EQ(LogAndCaptureConsole("quiet"), "");
    EXPECT_TRUE(messages.debug.empty());
    EXPECT_TRUE(messages.alerts.empty());
}

TEST_F(LogMessageTest, NullMessageIsIgnored)
{
    Configuration::Set("enable-debug-messages-to-console", "yes");
    // With the console on, empty output shows that null is dropped before the prefix is written.
    EXPECT_EQ(LogAndCaptureConsole(nullptr), "");
    EXPECT_TRUE(messages.debug.empty());
}

TEST_F(LogMessageTest, CheckErrorWithoutStreamIsTrue)
{
    EXPECT_TRUE(CheckError(__FILE__, __LINE__, nullptr));
    EXPECT_TRUE(CheckError(__FILE__, __LINE__));
}

} // namespace
