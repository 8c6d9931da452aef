/*
 * Crashes child processes on purpose and checks what InstallCrashReport leaves behind. Each child
 * sends standard output to standard error, installs the report, then raises a signal or makes a
 * bad access. EXPECT_EXIT checks the ending signal and the printed notice in the parent, which
 * afterwards looks at the report file on disk, since nothing in the child's memory reaches it.
 */
#include <HalvanePlatform/CrashReport.h>

#include <TestSupport/ScratchFolder.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <unistd.h>

namespace {

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The report's notices go to standard output; death tests see standard error.
void StdoutToStderr()
{
    dup2(STDERR_FILENO, STDOUT_FILENO);
}

// A real invalid access, so the report has a genuine fault address and frame
// (not stopped earlier by the undefined-behaviour sanitizer's null check).
__attribute__((noinline, no_sanitize("undefined"))) void WriteThroughNull(volatile int* target)
{
    *target = 7;
}

class CrashReportTest : public ::testing::Test {
protected:
    // The threadsafe style runs the test program again for the child, so the lines before
    // EXPECT_EXIT run in both processes and must bear repeating.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }

    TestSupport::ScratchFolder scratch;
    // The initializer uses scratch, so this member has to stay declared below it.
    std::string reportPath = scratch.Path() + "Welkara.dmp";
};

TEST_F(CrashReportTest, InvalidAccessWritesReportAndEndsBySameSignal)
{
    // Old content shows whether the report replaces the file or is merely added to it.
    TestSupport::WriteFile(reportPath, "stale report to be replaced");
    EXPECT_EXIT(
        {
            StdoutToStderr();
            ASSERT_TRUE(Platform::InstallCrashReport(reportPath.c_str(), "The program stopped."));
            volatile int* volatile nowhere = nullptr;
            WriteThroughNull(nowhere);
        },
        ::testing::KilledBySignal(SIGSEGV), "Minidump created\\.\n(.|\n)*The program stopped\\.");

    std::string report = ReadFile(reportPath);
    EXPECT_EQ(report.find("stale report"), std::string::npos);
    EXPECT_NE(report.find("signal: 11 SIGSEGV"), std::string::npos) << report;
    EXPECT_NE(report.find("fault address: 0x0000000000000000"), std::string::npos) << report;
    EXPECT_NE(report.find("instruction pointer: 0x"), std::string::npos);
    // Frames come as "module(symbol+offset)[address]", one per line.
    std::size_t trace = report.find("backtrace of thread");
    ASSERT_NE(trace, std::string::npos);
    // The search starts at trace, so the match comes from the backtrace and not from earlier text.
    EXPECT_NE(report.find(")[0x", trace), std::string::npos) << report;
    EXPECT_NE(report.find("(faulting)"), std::string::npos);
    std::size_t map = report.find("memory map:");
    ASSERT_NE(map, std::string::npos);
    // Linux lists a readable, executable, private mapping as "r-xp", which is how program code is
    // mapped.
    EXPECT_NE(report.find("r-xp", map), std::string::npos);
}

struct RaisedSignal {
    int number;
    const char* nameInReport;
};

// GoogleTest finds this through argument-dependent lookup, so it must stay in the namespace of
// RaisedSignal; without it a failing case would print the struct's raw bytes.
void PrintTo(const RaisedSignal& raised, std::ostream* out)
{
    *out << raised.nameInReport;
}

class CrashReportSignals : public CrashReportTest, public ::testing::WithParamInterface<RaisedSignal> {};

// Runs once for each listed signal. SIGABRT comes from std::abort and the others from raise, and
// the process must end by that same signal after the report is written.
TEST_P(CrashReportSignals, EveryFatalSignalIsReported)
{
    const RaisedSignal& raised = GetParam();
    EXPECT_EXIT(
        {
            StdoutToStderr();
            ASSERT_TRUE(Platform::InstallCrashReport(reportPath.c_str(), ""));
            if (raised.number == SIGABRT)
                std::abort();
            raise(raised.number);
        },
        ::testing::KilledBySignal(raised.number), "Minidump created\\.");
    EXPECT_NE(ReadFile(reportPath).find(raised.nameInReport), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Signals, CrashReportSignals,
    ::testing::Values(RaisedSignal{SIGBUS, "SIGBUS"}, RaisedSignal{SIGFPE, "SIGFPE"},
        RaisedSignal{SIGILL, "SIGILL"}, RaisedSignal{SIGABRT, "SIGABRT"}),
    [](const ::testing::TestParamInfo<RaisedSignal>& info) { return std::string(info.param.nameInReport); });

TEST_F(CrashReportTest, FaultOnAnotherThreadIsReportedFromThatThread)
{
    EXPECT_EXIT(
        {
            StdoutToStderr();
            ASSERT_TRUE(Platform::InstallCrashReport(reportPath.c_str(), ""));
            std::thread([] { raise(SIGSEGV); }).join();
        },
        ::testing::KilledBySignal(SIGSEGV), "Minidump created\\.");
    std::string report = ReadFile(reportPath);
    std::size_t faulting = report.find("faulting thread: ");
    ASSERT_NE(faulting, std::string::npos);
    // 17 is the length of "faulting thread: ", so a line "faulting thread: 1234" gives "1234".
    std::string thread = report.substr(faulting + 17, report.find('\n', faulting) - faulting - 17);
    EXPECT_NE(thread, std::to_string(getpid()));
    EXPECT_NE(report.find("  " + thread + " \""), std::string::npos) << report;
}

// The folder is not created, so making the report fails with error 2, which is ENOENT on Linux,
// and the signal must still end the process.
TEST_F(CrashReportTest, UnwritableReportPathIsPrintedAndProcessStillEnds)
{
    std::string missingFolder = scratch.Path() + "no-such-folder/Welkara.dmp";
    EXPECT_EXIT(
        {
            StdoutToStderr();
            ASSERT_TRUE(Platform::InstallCrashReport(missingFolder.c_str(), ""));
            raise(SIGSEGV);
        },
        ::testing::KilledBySignal(SIGSEGV), "CreateFile failed\\. Error: 2 \n");
    EXPECT_NE(access(scratch.Path().c_str(), F_OK), -1);
    EXPECT_EQ(access(missingFolder.c_str(), F_OK), -1);
}

// 5000 characters are too many for either text. An empty path is refused as well, while the tests
// above show that an empty message is accepted.
TEST(CrashReportInstall, RejectsTextsLongerThanItsBuffers)
{
    EXPECT_FALSE(Platform::InstallCrashReport("", ""));
    EXPECT_FALSE(Platform::InstallCrashReport(std::string(5000, 'a').c_str(), ""));
    EXPECT_FALSE(Platform::InstallCrashReport("report.dmp", std::string(5000, 'a').c_str()));
}

} // namespace
