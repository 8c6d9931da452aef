#include "app/WebPage.h"

#include "support/FakeOpener.h"

#include <TestSupport/ScratchFolder.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include <sys/stat.h>

namespace {

TEST(WebPage, AddressReachesTheOpenerAsItsOneArgumentWithoutAShell)
{
    TestSupport::ScratchFolder folder;
    FakeOpener opener(folder.Path());
    // Spaces, quotes and a command substitution that a shell would run.
    const std::string address = "https://example.test/a b?q='x'&r=$(touch " + folder.Path() + "ran);";
    ASSERT_TRUE(OpenWithDesktop(address));
    ASSERT_TRUE(opener.WaitForRun());
    // Comparing the whole list also catches splitting: cut at its spaces, the address would arrive
    // as several arguments.
    EXPECT_EQ(opener.Arguments(), std::vector<std::string>{address});
    struct stat info {};
    EXPECT_NE(stat((folder.Path() + "ran").c_str(), &info), 0) << "the address went through a shell";
}

TEST(WebPage, NoAddressOrNoOpenerStartsNothing)
{
    TestSupport::ScratchFolder folder;
    {
        FakeOpener opener(folder.Path());
        EXPECT_FALSE(OpenWithDesktop(""));
    }
    std::ifstream count(folder.Path() + "xdg-open.count");
    EXPECT_FALSE(count.good());

    const char* path = std::getenv("PATH");
    // Copied before setenv, which may invalidate the pointer getenv returned.
    const std::string saved = path ? path : "";
    setenv("PATH", folder.Path().c_str(), 1);
    // PATH now names this folder alone, so with the file gone no xdg-open can be found.
    std::remove((folder.Path() + "xdg-open").c_str());
    EXPECT_FALSE(OpenWithDesktop("https://example.test/"));
    setenv("PATH", saved.c_str(), 1);
}

TEST(WebPage, AddressComesFromTheEnvironment)
{
    // Cleared first, so a value inherited from the caller's environment can't fail the empty case.
    unsetenv("HALVANE_WEB_SITE");
    EXPECT_EQ(WebSiteAddress(), "");
    setenv("HALVANE_WEB_SITE", "https://example.test/home", 1);
    EXPECT_EQ(WebSiteAddress(), "https://example.test/home");
    unsetenv("HALVANE_WEB_SITE");
}

} // namespace
