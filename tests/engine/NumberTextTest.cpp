/*
 * Checks that numbers are written and read the same way whatever the process's locale. Tables
 * cover the text of floats and the input the two parsers take or refuse, and a round trip joins
 * FormatFloat to ParseFloat. CommaLocale then switches the whole process to a comma-decimal locale
 * for one block, so that test must gather its results before the block ends and the old locale
 * returns.
 */
#include "engine/base/NumberText.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>

namespace ew {

TEST(NumberText, FormatFloatShortGeneralForm) {
    struct Case { float value; const char* text; };
    // Text has at most seven significant digits, so 12345678 rounds to 1.234568E+07 while 1234567
    // stays plain. The exponent form starts at 1e7 and below 0.0001, with a sign and at least two
    // exponent digits. Minus zero loses its sign.
    const Case cases[] = {
        {12.5f, "12.5"},       {-40.1f, "-40.1"},         {100.f, "100"},         {0.1f, "0.1"},
        {0.f, "0"},            {-0.f, "0"},               {1.f / 3.f, "0.3333333"}, {2.f / 3.f, "0.6666667"},
        {1234567.f, "1234567"}, {12345678.f, "1.234568E+07"}, {1e7f, "1E+07"},     {0.0001f, "0.0001"},
        {0.00001f, "1E-05"},   {-2.5e-8f, "-2.5E-08"},    {3.4028235e38f, "3.402823E+38"},
        {std::numeric_limits<float>::quiet_NaN(), "NaN"},
        {std::numeric_limits<float>::infinity(), "Infinity"},
        {-std::numeric_limits<float>::infinity(), "-Infinity"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatFloat(c.value), c.text);
    // The lowest int is written as a difference because 2147483648 does not fit an int, so the
    // minus sign would apply to a wider type.
    EXPECT_EQ(FormatInt(-2147483647 - 1), "-2147483648");
}

TEST(NumberText, ParseFloatAcceptsWhatItShould) {
    struct Case { const char* text; float value; };
    const Case cases[] = {
        {"12.5", 12.5f}, {"-40.1", -40.1f}, {"  7 ", 7.f}, {"\t-0.25\r\n", -0.25f}, {"+3", 3.f},
        {"1E+07", 1e7f}, {"1e-05", 1e-5f}, {".5", 0.5f}, {"5.", 5.f}, {"1.677722E+07", 16777220.f},
        {"-0", -0.f},
    };
    for (const Case& c : cases) {
        // A start value that no row expects, so a parser that returns true without writing is
        // caught. The comparison uses ==, so the "-0" row passes for either zero.
        float out = -99.f;
        ASSERT_TRUE(ParseFloat(c.text, out)) << '"' << c.text << '"';
        EXPECT_EQ(out, c.value) << c.text;
    }
}

TEST(NumberText, ParseFloatRejectsAndLeavesOutputAlone) {
    // Besides malformed text, this refuses values a float cannot hold: 1e39 is above the largest,
    // about 3.4e38, and 1e-50 would shrink to zero.
    for (const char* text : {"", "   ", "1,5", "12.5x", "x12", "1 2", "nan", "NaN", "inf", "-Infinity", "1e39",
                             "-1e39", "1e-50", "+-1", "++1", "0x10", "1e", "-", "+", "."}) {
        float out = -99.f;
        EXPECT_FALSE(ParseFloat(text, out)) << '"' << text << '"';
        EXPECT_EQ(out, -99.f) << text;
    }
}

TEST(NumberText, ParseIntTable) {
    struct Case { const char* text; bool ok; int value; };
    const Case cases[] = {
        {"42", true, 42},          {" -7 ", true, -7},        {"+15", true, 15},
        {"2147483647", true, 2147483647}, {"-2147483648", true, -2147483647 - 1},
        {"2147483648", false, 0},  {"-2147483649", false, 0}, {"1.0", false, 0},  {"12a", false, 0},
        {"", false, 0},            {" ", false, 0},           {"0x1F", false, 0}, {"--1", false, 0},
        {"1 000", false, 0},
    };
    for (const Case& c : cases) {
        int out = -99;
        EXPECT_EQ(ParseInt(c.text, out), c.ok) << '"' << c.text << '"';
        // A failed parse must leave the output untouched, so the 0 in the failing rows is never
        // compared.
        EXPECT_EQ(out, c.ok ? c.value : -99) << c.text;
    }
}

TEST(NumberText, FormattedFloatsReadBack) {
    // Seven digits do not carry every float. 1/3 is written as 0.3333333 and reads back one step
    // lower, so the list holds the seven-digit literal instead.
    for (float v : {12.5f, -40.1f, 0.1f, 1e7f, 0.3333333f, 123.4567f, -1e-5f}) {
        float back = 0.f;
        ASSERT_TRUE(ParseFloat(FormatFloat(v), back)) << v;
        EXPECT_EQ(back, v) << FormatFloat(v);
    }
}

// A comma-decimal locale for the test: an installed one, or else one compiled with localedef from
// the system's locale sources (Debian's package "locales") into a folder of the test's own and
// found through LOCPATH, so the test runs on a machine that has only C.UTF-8. Puts the process's
// locale and LOCPATH back when it goes.
class CommaLocale {
public:
    // A null name only asks for the current locale. The answer is copied because later setlocale
    // calls may overwrite it.
    CommaLocale() : m_Previous(std::setlocale(LC_ALL, nullptr)) {
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8", "de_DE"})
            if (std::setlocale(LC_ALL, name)) {
                // Returning here leaves m_Folder empty, which tells the destructor there is no
                // folder or LOCPATH to undo.
                m_Name = name;
                return;
            }
        // The process id keeps test runs going on at the same time out of each other's folder.
        m_Folder = std::filesystem::temp_directory_path() / ("emberwild-locale-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_Folder);
        const std::string command = "localedef -i de_DE -f UTF-8 '" + (m_Folder / "de_DE.UTF-8").string() + "' > /dev/null 2>&1";
        // The status only goes into the failure text; whether the build worked is decided by
        // setlocale below.
        const int built = std::system(command.c_str());
        if (const char* old = std::getenv("LOCPATH")) m_OldLocPath = old;
        ::setenv("LOCPATH", m_Folder.c_str(), 1);
        if (std::setlocale(LC_ALL, "de_DE.UTF-8")) m_Name = "de_DE.UTF-8 (built here)";
        else m_Why = "localedef -i de_DE -f UTF-8 exited with " + std::to_string(built) + "; install the Debian package locales";
    }
    ~CommaLocale() {
        // The locale goes back first, so the process has left the compiled one before its folder
        // is deleted.
        std::setlocale(LC_ALL, m_Previous.c_str());
        if (m_Folder.empty()) return;
        if (m_OldLocPath) ::setenv("LOCPATH", m_OldLocPath->c_str(), 1);
        else ::unsetenv("LOCPATH");
        // With an error code remove_all reports failure instead of throwing, and an exception
        // leaving a destructor would end the process.
        std::error_code ignored;
        std::filesystem::remove_all(m_Folder, ignored);
    }
    // Empty when no comma-decimal locale could be set; Why() then holds the reason.
    const std::string& Name() const { return m_Name; }
    const std::string& Why() const { return m_Why; }

private:
    std::string m_Previous, m_Name, m_Why;
    std::filesystem::path m_Folder;
    // Empty means LOCPATH was not set, which differs from set to an empty string: the destructor
    // unsets it in the first case.
    std::optional<std::string> m_OldLocPath;
};

// A device set to a comma-decimal language must still write and read '.'.
TEST(NumberText, IgnoresACommaDecimalLocale) {
    std::string text, decimalPoint;
    float parsed = 0.f, comma = 0.f;
    bool ok = false, commaOk = true;
    std::string name;
    {
        CommaLocale locale;
        // Leaving the test here still runs the destructor, so the locale is put back on failure
        // too.
        ASSERT_FALSE(locale.Name().empty()) << "no comma-decimal locale: " << locale.Why();
        name = locale.Name();
        decimalPoint = std::localeconv()->decimal_point;
        text = FormatFloat(12.5f);
        ok = ParseFloat("-40.1", parsed);
        commaOk = ParseFloat("1,5", comma);
    }
    // A locale may load and still use a point; without this check the results below would prove
    // nothing.
    ASSERT_EQ(decimalPoint, ",") << name << " is not a comma-decimal locale";
    EXPECT_EQ(text, "12.5") << name;
    EXPECT_TRUE(ok);
    EXPECT_EQ(parsed, -40.1f);
    EXPECT_FALSE(commaOk);
}

} // namespace ew
