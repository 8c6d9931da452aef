#include "core/Profiler.h"

#include "core/ScopedTimer.h"

#include <Welkara/Extension/Configuration.h>

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string kRule(38, '=');

// The profiling flag is read once per process, so this file holds one
// scenario: profiling switched on before the first timer.
TEST(Profiler, ReportsAveragesAtMostEveryFiveSeconds)
{
    Welkara::Configuration::Set("enable-profiling", "true");
    { Welkara::ScopedTimer timer("Render Atmosphere / Draw Sky"); }
    EXPECT_TRUE(Welkara::Profiler::IsEnabled());
    // Read once: switching the key off later changes nothing.
    Welkara::Configuration::Set("enable-profiling", "false");
    EXPECT_TRUE(Welkara::Profiler::ReadEnabledFlag());

    Welkara::Profiler* profiler = Welkara::Profiler::Get();
    ASSERT_NE(profiler, nullptr);
    profiler->AddSample("B", 0.004);
    profiler->AddSample("B", 0.002);
    profiler->AddSample("A", 0.001);

    ::testing::internal::CaptureStdout();
    profiler->Report(5000);   // not more than 5000 ms since the start
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");

    ::testing::internal::CaptureStdout();
    profiler->Report(5001);
    const std::string report = ::testing::internal::GetCapturedStdout();
    const std::string expectedEntries =
        "                   A: 1.00000 ms\n"
        "                   B: 3.00000 ms\n";
    EXPECT_EQ(report.substr(0, kRule.size() + 1), kRule + "\n");
    EXPECT_NE(report.find(expectedEntries), std::string::npos) << report;
    EXPECT_EQ(report.substr(report.size() - kRule.size() - 1), kRule + "\n");

    // Sums were reset: entries without samples since show 0.
    ::testing::internal::CaptureStdout();
    profiler->Report(10002);
    const std::string second = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(second.find("                   A: 0.00000 ms\n"), std::string::npos) << second;

    Welkara::Profiler::Shutdown();
}

} // namespace
