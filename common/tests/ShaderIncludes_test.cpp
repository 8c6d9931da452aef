/*
 * Checks the expansion of #include lines in shader source: the text and #line directives produced,
 * the paths read, the error messages and the limits on depth and size. Each test fills files_ with
 * an in-memory file tree, calls Expand on the root file, then compares the output, the error or
 * the log of reads.
 */
#include <HalvaneCommon/ShaderIncludes.h>

#include <gtest/gtest.h>

#include <map>
#include <string>

using HalvaneCommon::ExpandShaderIncludes;

namespace {

// Files held in memory, read by path as the libraries' loaders would.
class ShaderIncludes : public ::testing::Test {
protected:
    // The root's text is handed over directly, so reads_ logs included files only, and logs a path
    // even when the lookup fails. The root must be in files_, as at() throws otherwise.
    bool Expand(const std::string& file, std::string* out, std::string* error)
    {
        const HalvaneCommon::ShaderFileReader read = [this](const std::string& path, std::string* text) {
            reads_ += path + ";";
            const auto found = files_.find(path);
            if (found == files_.end()) return false;
            *text = found->second;
            return true;
        };
        return ExpandShaderIncludes(file, files_.at(file), read, out, error);
    }

    std::map<std::string, std::string> files_;
    std::string reads_;
};

TEST_F(ShaderIncludes, IncludedTextReplacesTheLineWithTheIncludersNumberingResumed)
{
    files_["Shaders/Main.glsl"] = "float a;\n#include \"Part.glsl\"\nfloat c;";
    files_["Shaders/Part.glsl"] = "float b;\n";
    std::string out, error;
    ASSERT_TRUE(Expand("Shaders/Main.glsl", &out, &error)) << error;
    EXPECT_EQ(out, "float a;\n#line 0 1\nfloat b;\n#line 2 0\nfloat c;\n");
    EXPECT_EQ(reads_, "Shaders/Part.glsl;");
}

TEST_F(ShaderIncludes, NestedIncludesAreReadFromTheirOwnFolders)
{
    files_["Main.glsl"] = "  #  include \"Parts/Tint.glsl\"  \r\n";
    files_["Parts/Tint.glsl"] = "#include \"Strength.glsl\"\nvec4 tint;\n";
    files_["Parts/Strength.glsl"] = "float strength;\n";
    std::string out, error;
    ASSERT_TRUE(Expand("Main.glsl", &out, &error)) << error;
    EXPECT_EQ(out, "#line 0 1\n#line 0 2\nfloat strength;\n#line 1 1\nvec4 tint;\n#line 1 0\n");
    EXPECT_EQ(reads_, "Parts/Tint.glsl;Parts/Strength.glsl;");
}

TEST_F(ShaderIncludes, LinesThatOnlyLookLikeIncludesStay)
{
    files_["Main.glsl"] = "#includes \"X.glsl\"\n// #include \"X.glsl\"\n#define include_x 1\n";
    std::string out, error;
    ASSERT_TRUE(Expand("Main.glsl", &out, &error)) << error;
    EXPECT_EQ(out, files_["Main.glsl"]);
    EXPECT_EQ(reads_, "");
}

TEST_F(ShaderIncludes, BadIncludesFailWithWhereAndWhy)
{
    // Line numbers in messages count from 1, and the missing file is named by its path resolved
    // against the includer's folder.
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"float a;\n#include \"Parts/Absent.glsl\"\n", "Shaders/Main.glsl line 2: included file \"Shaders/Parts/Absent.glsl\" cannot be read"},
        {"#include \"Main.glsl\"\n", "Shaders/Main.glsl line 1: includes nested deeper than 8 files (an include cycle?)"},
        {"#include <Part.glsl>\n", "Shaders/Main.glsl line 1: expected #include \"Name.glsl\""},
        {"#include \"\"\n", "Shaders/Main.glsl line 1: expected #include \"Name.glsl\""},
        {"#include \"Part.glsl\" extra\n", "Shaders/Main.glsl line 1: expected #include \"Name.glsl\""},
    };
    for (const auto& c : cases) {
        files_["Shaders/Main.glsl"] = c.text;
        std::string out, error;
        EXPECT_FALSE(Expand("Shaders/Main.glsl", &out, &error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

TEST_F(ShaderIncludes, ACycleThroughTwoFilesStopsAtTheDepthLimit)
{
    files_["A.glsl"] = "#include \"B.glsl\"\n";
    files_["B.glsl"] = "#include \"A.glsl\"\n";
    std::string out, error;
    EXPECT_FALSE(Expand("A.glsl", &out, &error));
    EXPECT_NE(error.find("includes nested deeper than 8 files"), std::string::npos) << error;
    // Each logged name takes 7 characters, so 14 * 4 stands for exactly eight reads: the ninth
    // include is refused before its file is read.
    EXPECT_EQ(reads_.size(), std::string("B.glsl;A.glsl;").size() * 4);
}

TEST_F(ShaderIncludes, FanOutStopsAtTheSizeLimit)
{
    // Nine small files each including the next nine times would expand to
    // 9^8 copies of the last, some 2 GB, within the depth limit.
    for (int level = 1; level <= 9; ++level) {
        std::string text;
        for (int copy = 0; copy < 9; ++copy)
            text += level < 9 ? "#include \"L" + std::to_string(level + 1) + ".glsl\"\n" : "vec4 filler;\n";
        files_["L" + std::to_string(level) + ".glsl"] = text;
    }
    // Expansion appends to out, so this line stays in front and is allowed for in the bound below.
    std::string out = "#version 120\n", error;
    EXPECT_FALSE(Expand("L1.glsl", &out, &error));
    EXPECT_NE(error.find("expanded source larger than 1048576 bytes"), std::string::npos) << error;
    EXPECT_LE(out.size(), std::string("#version 120\n").size() + HalvaneCommon::kMaxShaderSourceBytes)
        << "the text already there does not count";
    // The refusal comes only after much text has been expanded, and that partial text is left in
    // out.
    EXPECT_GT(out.size(), HalvaneCommon::kMaxShaderSourceBytes / 2);

    // Just under the limit expands whole.
    files_["Big.glsl"] = std::string(HalvaneCommon::kMaxShaderSourceBytes - 100, ' ');
    // The 100 bytes spared leave room for the #line directives and line breaks that expansion
    // adds.
    files_["Main.glsl"] = "#include \"Big.glsl\"";
    out.clear();
    EXPECT_TRUE(Expand("Main.glsl", &out, &error)) << error;
}

} // namespace
