#include "core/Profiler.h"

#include "core/ScopedTimer.h"

#include <Welkara/Extension/Configuration.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// The profiling flag is read once per process: this file runs with it on.
TEST(ScopedTimer, LiteralAndStringNamesBothRecordUnderTheirNames)
{
    Welkara::Configuration::Set("enable-profiling", "true");
    { Welkara::ScopedTimer timer("Render stars"); }
    // A name built at the call site is gone before the timer ends.
    { Welkara::ScopedTimer timer(std::string("Draw ") + "clouds"); }

    Welkara::Profiler* profiler = Welkara::Profiler::Get();
    ASSERT_NE(profiler, nullptr);
    ::testing::internal::CaptureStdout();
    profiler->Report(5001);
    const std::string report = ::testing::internal::GetCapturedStdout();
    for (const char* line : {"        Render stars: ", "         Draw clouds: "})
        EXPECT_NE(report.find(line), std::string::npos) << line << "\n" << report;
    Welkara::Profiler::Shutdown();
}

} // namespace
