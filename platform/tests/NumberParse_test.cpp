/*
 * Checks that ParseDouble and ParseInt read numbers as the C run time does in the C locale,
 * whatever locale is active. A table feeds each text to both functions, with further tests for
 * null text and for a decimal comma. The locale test switches first the whole process and then
 * just the calling thread, and puts each back afterwards. It is skipped when no comma locale can
 * be found or built.
 */
#include <HalvanePlatform/NumberParse.h>

#include <TestSupport/ScratchFolder.h>

#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <cstdlib>
#include <locale.h>

namespace {

struct NumberCase {
    const char* text;
    double asDouble;
    int asInt;
};

// GoogleTest finds this overload by argument type and names a failing case by its text instead of
// dumping the struct's bytes.
void PrintTo(const NumberCase& c, std::ostream* out)
{
    *out << '"' << c.text << '"';
}

class NumberParseTable : public ::testing::TestWithParam<NumberCase> {};

// A locale whose decimal point is a comma: the system's if installed, else
// one compiled into the scratch folder when the locale compiler is present.
bool CommaLocaleName(std::string& name)
{
    for (const char* candidate : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "de_DE"}) {
        // newlocale gives null for a locale that is not installed. Only the name is wanted, so the
        // probe is freed at once.
        if (locale_t probe = newlocale(LC_NUMERIC_MASK, candidate, static_cast<locale_t>(nullptr))) {
            freelocale(probe);
            name = candidate;
            return true;
        }
    }
    const std::string folder = TestSupport::ScratchFolder("locales").Path();
    const std::string command = "localedef -i de_DE -f UTF-8 '" + folder + "de_DE.UTF-8' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0)
        return false;
    // LOCPATH stays set after the return, since the caller's setlocale and newlocale look the name
    // up again.
    setenv("LOCPATH", folder.c_str(), 1);
    name = "de_DE.UTF-8";
    return true;
}

} // namespace

TEST_P(NumberParseTable, ReadsLikeTheCRunTimeInTheCLocale)
{
    const NumberCase& c = GetParam();
    EXPECT_EQ(Platform::ParseDouble(c.text), c.asDouble);
    EXPECT_EQ(Platform::ParseInt(c.text), c.asInt);
}

// Both readers stop at the first character that does not fit, so "1e3" is 1000 as a double but 1
// as an int, which ends at the e.
INSTANTIATE_TEST_SUITE_P(Cases, NumberParseTable, ::testing::Values(
    NumberCase{"0.5", 0.5, 0},
    NumberCase{" 12abc", 12.0, 12},
    NumberCase{"1e3", 1000.0, 1},
    NumberCase{"-3", -3.0, -3},
    NumberCase{"", 0.0, 0},
    NumberCase{"abc", 0.0, 0},
    NumberCase{"\t\n+7.25x", 7.25, 7},
    NumberCase{"1,5", 1.0, 1},
    NumberCase{"- 4", 0.0, 0},
    NumberCase{"-0.125e+1", -1.25, 0},
    NumberCase{"2147483647", 2147483647.0, INT_MAX},
    NumberCase{"-2147483648", -2147483648.0, INT_MIN},
    // Out of int's range atoi on Windows clamps instead of wrapping.
    NumberCase{"99999999999", 99999999999.0, INT_MAX},
    NumberCase{"-99999999999", -99999999999.0, INT_MIN}));

TEST(NumberParse, NullTextReadsAsZero)
{
    EXPECT_EQ(Platform::ParseDouble(nullptr), 0.0);
    EXPECT_EQ(Platform::ParseInt(nullptr), 0);
}

TEST(NumberParse, DecimalPointStaysAPointUnderACommaLocale)
{
    std::string name;
    if (!CommaLocaleName(name))
        GTEST_SKIP() << "no locale with a decimal comma is available";

    // The whole process switched over.
    ASSERT_NE(std::setlocale(LC_ALL, name.c_str()), nullptr);
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    // Shows the locale really is in force: strtod stops at the point and reads just the 0.
    // Otherwise the checks below would prove nothing.
    EXPECT_EQ(std::strtod("0.5", nullptr), 0.0) << "the locale should read a point as the end";
    EXPECT_EQ(Platform::ParseDouble("0.5"), 0.5);
    EXPECT_EQ(Platform::ParseDouble("0,5"), 0.0);
    EXPECT_EQ(Platform::ParseDouble("12.75e1"), 127.5);
    std::setlocale(LC_ALL, "C");

    // Only this thread switched over.
    locale_t comma = newlocale(LC_ALL_MASK, name.c_str(), static_cast<locale_t>(nullptr));
    ASSERT_NE(comma, static_cast<locale_t>(nullptr));
    locale_t previous = uselocale(comma);
    EXPECT_EQ(Platform::ParseDouble("0.5"), 0.5);
    // The thread must leave the locale before it is freed, as freeing one in use is undefined.
    uselocale(previous);
    freelocale(comma);
}
