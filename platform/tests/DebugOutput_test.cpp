/*
 * Checks that debug text and alerts reach the installed hooks, and go to standard error when no
 * hook is set.
 */
#include <HalvanePlatform/DebugOutput.h>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// Hooks outlive the test that sets them, and those set here capture its local variables by
// reference, so TearDown removes them before another test can call them.
class DebugOutputTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        Platform::SetDebugOutputHook(nullptr);
        Platform::SetAlertHook(nullptr);
    }
};

} // namespace

TEST_F(DebugOutputTest, HookReceivesTextAsGivenAndIsReturnedWhenReplaced)
{
    std::string captured;
    Platform::TextHook hook = [&](const std::string& text) { captured += text; };
    // An empty hook comes back because none was set before.
    EXPECT_FALSE(Platform::SetDebugOutputHook(hook));
    Platform::DebugOutput("MAROVA: first");
    Platform::DebugOutput("\nsecond");
    EXPECT_EQ(captured, "MAROVA: first\nsecond");

    Platform::TextHook previous = Platform::SetDebugOutputHook(nullptr);
    ASSERT_TRUE(previous);
    // The hook handed back can still be called after it has been taken out.
    previous("!");
    EXPECT_EQ(captured, "MAROVA: first\nsecond!");
}

TEST_F(DebugOutputTest, WithoutHookTextGoesToStandardErrorUnchanged)
{
    ::testing::internal::CaptureStderr();
    Platform::DebugOutput("line one");
    // The length is given because the text holds a zero character, at which a C string would end.
    // The expected output is 8 + 3 = 11 characters for the same reason.
    Platform::DebugOutput(std::string("a\0b", 3));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), std::string("line onea\0b", 11));
}

TEST_F(DebugOutputTest, AlertHookGetsCaptionAndText)
{
    std::vector<std::pair<std::string, std::string>> alerts;
    Platform::SetAlertHook([&](const std::string& caption, const std::string& text) {
        alerts.emplace_back(caption, text);
    });
    Platform::ShowAlert("Marova", "Could not load the configuration.");
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].first, "Marova");
    EXPECT_EQ(alerts[0].second, "Could not load the configuration.");
}

TEST_F(DebugOutputTest, WithoutHookAlertIsWrittenWithItsCaption)
{
    ::testing::internal::CaptureStderr();
    Platform::ShowAlert("Halvane", "No OpenGL context.");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Halvane: No OpenGL context.\n");
}

// The alert hook calls DebugOutput while ShowAlert is still running, so this would hang if
// ShowAlert held a non-recursive lock that DebugOutput also takes.
TEST_F(DebugOutputTest, HookMayWriteDebugOutputItself)
{
    std::string captured;
    Platform::SetAlertHook([&](const std::string& caption, const std::string& text) {
        Platform::DebugOutput(caption + "|" + text);
    });
    Platform::SetDebugOutputHook([&](const std::string& text) { captured = text; });
    Platform::ShowAlert("A", "B");
    EXPECT_EQ(captured, "A|B");
}
