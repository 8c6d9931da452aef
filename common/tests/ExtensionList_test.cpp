/*
 * Checks that an extension name is found in a space-separated list only as a whole word.
 */
#include <HalvaneCommon/ExtensionList.h>

#include <gtest/gtest.h>

namespace {

TEST(ExtensionList, FindsWholeWordsOnly)
{
    // The longer name comes first, so a search that gave up after its first partial match would
    // miss the real entry at the end.
    const char* list = "GL_EXT_framebuffer_object_extra GL_ARB_multitexture GL_EXT_framebuffer_object";
    EXPECT_TRUE(HalvaneCommon::InExtensionList(list, "GL_EXT_framebuffer_object"));
    EXPECT_TRUE(HalvaneCommon::InExtensionList(list, "GL_ARB_multitexture"));
    EXPECT_FALSE(HalvaneCommon::InExtensionList("GL_EXT_framebuffer_object_extra", "GL_EXT_framebuffer_object"));
    EXPECT_FALSE(HalvaneCommon::InExtensionList("XGL_ARB_multitexture", "GL_ARB_multitexture"));
    EXPECT_FALSE(HalvaneCommon::InExtensionList(list, ""));
    EXPECT_FALSE(HalvaneCommon::InExtensionList(nullptr, "GL_ARB_multitexture"));
}

} // namespace
