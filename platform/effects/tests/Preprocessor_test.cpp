/*
 * Checks the macro preprocessor through the tokens it yields. Expanded runs Preprocess and joins
 * the token texts with Spelled, so a test can compare a whole result as one string, and ErrorOf
 * returns the message when a source is refused. Token positions are checked on the token list
 * itself, because the joined string does not show them.
 */
#include <HalvaneFX/CompileError.h>
#include <HalvaneFX/Preprocessor.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace HalvaneFX;

namespace {

std::string Spelled(const PreprocessedSource& source)
{
    std::string text;
    // One space goes between tokens whatever the source had. The result therefore shows token
    // boundaries: float4 is one token, float 4 would be two.
    for (const Token& token : source.tokens) text += (text.empty() ? "" : " ") + token.text;
    return text;
}

std::string Expanded(const std::string& text, const std::vector<MacroDefinition>& macros = {})
{
    return Spelled(Preprocess(text, "test.fx", macros));
}

std::string ErrorOf(const std::string& text)
{
    try {
        Preprocess(text, "test.fx", {});
    } catch (const CompileError& error) {
        return error.what();
    }
    return "no error";
}

} // namespace

TEST(Preprocessor, MacroTablesAndConditionalsChooseTheText)
{
    // The same text is expanded under different macro sets. #elif is tried with and without
    // parentheses after defined, and PS30 decides whether the last line remains.
    const std::string source =
        "#if defined(DX11)\n"
        "float a;\n"
        "#elif defined DX10 || DX10LEVEL9 > 0\n"
        "float b;\n"
        "#else\n"
        "float c;\n"
        "#endif\n"
        "#ifndef PS30\n"
        "bad\n"
        "#endif\n";
    EXPECT_EQ(Expanded(source, {{"DX11", "1"}, {"PS30", "1"}}), "float a ;");
    EXPECT_EQ(Expanded(source, {{"DX10", "1"}, {"PS30", "1"}}), "float b ;");
    EXPECT_EQ(Expanded(source, {{"DX10LEVEL9", "1"}, {"PS30", "1"}}), "float b ;");
    // DX10LEVEL9 is undefined here and counts as 0 in the comparison, so #else is taken.
    EXPECT_EQ(Expanded(source, {{"PS30", "1"}}), "float c ;");
    EXPECT_EQ(Expanded(source), "float c ; bad");
    // Nested sections inside a skipped one are skipped whole, #elif included.
    EXPECT_EQ(Expanded("#if 0\n#if 1\nx\n#elif 1\ny\n#endif\n#else\nz\n#endif\n"), "z");
}

TEST(Preprocessor, ExpandsObjectAndFunctionMacros)
{
    EXPECT_EQ(Expanded("float w[MAX_WAVES + 1];", {{"MAX_WAVES", "25"}}), "float w [ 25 + 1 ] ;");
    // The argument is put in as tokens, not as a value, so the macro's own parentheses are what
    // keep a + 1 together.
    EXPECT_EQ(Expanded("#define SQ(x) ((x) * (x))\nSQ(a + 1)"), "( ( a + 1 ) * ( a + 1 ) )");
    // Arguments may span lines; a macro name without '(' stays as it is.
    EXPECT_EQ(Expanded("#define ADD(a, b) a + b\nADD(1,\n 2) ADD"), "1 + 2 ADD");
    // ## joins float and 4 into a single token, and # turns its argument into one quoted string.
    EXPECT_EQ(Expanded("#define CAT(a, b) a ## b\n#define STR(a) #a\nCAT(float, 4) STR(x + y)"), "float4 \"x + y\"");
    EXPECT_EQ(Expanded("#define F(...) f(__VA_ARGS__)\nF(1, 2)"), "f ( 1 , 2 )");
    // A macro does not expand inside its own expansion.
    EXPECT_EQ(Expanded("#define X X + 1\nX"), "X + 1");
    // A becomes B and B becomes A again, where expansion stops because A is already being
    // expanded.
    EXPECT_EQ(Expanded("#define A B\n#define B A\nA"), "A");
    EXPECT_EQ(Expanded("#define V 1\n#undef V\nV"), "V");
    // Numbers the grid macro table prints are usable in #if.
    EXPECT_EQ(Expanded("#if MAX_PROP_WASHES > 0 && NUM_OCTAVES == 3\nyes\n#endif", {{"MAX_PROP_WASHES", "0"}, {"NUM_OCTAVES", "3"}}), "");
    // 1 << 4 is 16, equal to 0x10, and 7 / 2 is integer division giving 3, so the condition before
    // the question mark is true.
    EXPECT_EQ(Expanded("#if (1 << 4) == 0x10 && 7 / 2 == 3 && -1 < 0 ? 1 : 0\nyes\n#endif"), "yes");
}

TEST(Preprocessor, TokensKeepTheirLinesAndLineDirectivesMoveThem)
{
    PreprocessedSource source = Preprocess("a\n/* two\nlines */ b \\\n c\n#line 40 \"other.fx\"\nd\n", "test.fx", {});
    ASSERT_EQ(source.tokens.size(), 4u);
    EXPECT_EQ(source.tokens[0].where.line, 1u);
    EXPECT_EQ(source.tokens[1].where.line, 3u);
    EXPECT_EQ(source.tokens[2].where.line, 4u);
    EXPECT_EQ(source.tokens[3].where.line, 40u);
    EXPECT_EQ(source.files[source.tokens[3].where.file], "other.fx");

    // Rendered text preprocesses back to the same tokens at the same places.
    PreprocessedSource again = Preprocess(RenderTokens(source), "ignored.fx", {});
    ASSERT_EQ(again.tokens.size(), source.tokens.size());
    for (std::size_t i = 0; i < source.tokens.size(); ++i) {
        EXPECT_EQ(again.tokens[i].text, source.tokens[i].text);
        EXPECT_EQ(again.tokens[i].where.line, source.tokens[i].where.line);
        // Names are compared, not indices, since the two file lists need not be in the same order.
        EXPECT_EQ(again.files[again.tokens[i].where.file], source.files[source.tokens[i].where.file]);
    }
}

TEST(Preprocessor, ErrorsNameFileAndLine)
{
    struct Case {
        const char* source;
        const char* error;
    };
    const Case cases[] = {
        {"a\n#if 1\nb\n", "test.fx(2): error: unterminated conditional directive"},
        {"#endif\n", "test.fx(1): error: #endif without #if"},
        {"#if 1\n#else\n#else\n#endif\n", "test.fx(3): error: #else after #else"},
        {"\n#error wake arrays too small\n", "test.fx(2): error: #error wake arrays too small"},
        {"#include \"common.fxh\"\n", "test.fx(1): error: #include is not available: the source was compiled without an include handler"},
        {"#pragma pack_matrix(row_major)\n#foo\n", "test.fx(2): error: unknown preprocessor directive #foo"},
        {"#if 1 / 0\n#endif\n", "test.fx(1): error: division by zero in constant expression"},
        {"#if 1.5\n#endif\n", "test.fx(1): error: '1.5' is not an integer constant"},
        {"#define F(a, b) a\nF(1)\n", "test.fx(2): error: macro 'F' takes 2 arguments, given 1"},
        {"#line 7 \"grid.fx\"\n\n#error here\n", "grid.fx(8): error: #error here"},
        {"a /* open\n", "test.fx(1): error: unterminated comment"},
    };
    for (const Case& c : cases) EXPECT_EQ(ErrorOf(c.source), c.error) << c.source;
}

TEST(Preprocessor, LoadedTextEndsAtItsNul)
{
    // The NUL is added to a std::string because building one from a literal alone would stop at
    // it. Preprocess thus receives it as part of the text and must yield no token for it.
    std::string loaded = std::string("float a;\n") + '\0';
    EXPECT_EQ(Spelled(Preprocess(loaded, "test.fx", {})), "float a ;");
}
