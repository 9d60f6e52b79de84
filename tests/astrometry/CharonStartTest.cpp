/*
 * Checks the text passed to Charon: splitting and quoting a Windows command line, building one
 * from the parameters, and writing and reading the lines of a list. Built command lines also go
 * back through the splitter, so the tests see the arguments Charon would receive and not just the
 * text.
 */
#include "astrometry/CharonStart.h"

#include <gtest/gtest.h>

namespace {

using Args = std::vector<std::string>;

// The C runtime's documented examples, and the doubled quote inside quotes.
TEST(WindowsCommandLine, SplitsAsTheCRuntime)
{
    const struct {
        const char* line;
        Args args;
    } rows[] = {
        {R"("a b c" d e)", {"a b c", "d", "e"}},
        {R"("ab\"c" "\\" d)", {"ab\"c", "\\", "d"}},
        {R"(a\\\b d"e f"g h)", {"a\\\\\\b", "de fg", "h"}},
        {R"(a\\\"b c d)", {"a\\\"b", "c", "d"}},
        {R"(a\\\\"b c" d e)", {"a\\\\b c", "d", "e"}},
        {R"("a""b" c)", {"a\"b", "c"}},
        {"  x\t\ty  ", {"x", "y"}},
        {R"(-o"" z)", {"-o", "z"}},
        {"", {}},
    };
    for (const auto& r : rows)
        EXPECT_EQ(SplitWindowsCommandLine(r.line), r.args) << r.line;

    // Splitting must undo quoting: blanks, quotes and trailing backslashes all come back in one
    // argument. The empty string needs quotes of its own, or it would vanish from the line.
    for (const std::string a : {"plain", "with blank", "tail\\", "q\"uote\\\"", "", "c:\\dir\\ x\\\\"})
        EXPECT_EQ(SplitWindowsCommandLine(QuoteWindowsArgument(a)), Args{a}) << a;
}

TEST(CharonCommandLine, OptionsGluedToTheirValuesInOrder)
{
    TCharonParameters p;
    p.ImagePath = "/img/a.fit";
    p.Object = "gsc 1895 575";
    EXPECT_EQ(CharonCommandLine(p), "/img/a.fit -ogsc 1895 575");
    // Charon sees what it would see on Windows for the same line.
    EXPECT_EQ(SplitWindowsCommandLine(CharonCommandLine(p)), (Args{"/img/a.fit", "-ogsc", "1895", "575"}));

    p.ByObject = false;
    p.Ra = "105.6702773";
    p.Dec = "22.7537320";
    p.AddTime = true;
    p.DateTime = "08/28/95 03:14:16.00";
    p.Drift = true;
    EXPECT_EQ(CharonCommandLine(p), "/img/a.fit -p105.6702773,22.7537320 -b08/28/95 03:14:16.00 -d");
    EXPECT_EQ(CharonListLine("/img/b.fit", p), "/img/b.fit= -p105.6702773,22.7537320 -b08/28/95 03:14:16.00 -d");

    p.ImagePath.clear();
    EXPECT_EQ(CharonCommandLine(p).rfind(" -p", 0), 0u);
}

TEST(CharonCommandLine, OutsideTextCannotAddOptions)
{
    // An ordinary date with a blank goes in bare, but here the text after the blank looks like an
    // option, so the date must come back as one argument.
    TCharonParameters p;
    p.ImagePath = "/my images/a.fit";
    p.ByObject = false;
    p.Ra = "1";
    p.Dec = "2";
    p.AddTime = true;
    p.DateTime = "01/02/03 -o evil";
    EXPECT_EQ(SplitWindowsCommandLine(CharonCommandLine(p)), (Args{"/my images/a.fit", "-p1,2", "-b01/02/03 -o evil"}));
    p.ByObject = true;
    p.AddTime = false;
    p.Object = "x\" -d \"y";
    EXPECT_EQ(SplitWindowsCommandLine(CharonCommandLine(p)), (Args{"/my images/a.fit", "-ox\" -d \"y"}));
}

TEST(CharonListLine, ReadBackOnlyAfterTheFirstEquals)
{
    // The blank before the next option stays with Dec, so "22.7537320 -d" gives "22.7537320 ",
    // while an object name loses it. The minus of -2.5 ends nothing, and -p, -d or a comma in the
    // path are not taken for options.
    const struct {
        const char* name;
        const char* line;
        TCharonListEntry want;
    } rows[] = {
        {"drift_keeps_the_blank",
         "a.fit= -p105.6702773,22.7537320 -d",
         {"a.fit", true, "105.6702773", "22.7537320 ", false, "", true}},
        {"no_drift", "a.fit= -p105.6702773,22.7537320", {"a.fit", true, "105.6702773", "22.7537320", false, "", false}},
        {"path_with_options_text",
         "/deep-photos/scan-data,x/b.fit= -p1.5,-2.5",
         {"/deep-photos/scan-data,x/b.fit", true, "1.5", "-2.5", false, "", false}},
        {"date_not_in_dec", "c.fit= -p1,2 -b08/28/95 03:14:16.00 -d", {"c.fit", true, "1", "2 ", false, "", true}},
        {"object_line", "d.fit= -ogsc 1895 575 -d", {"d.fit", false, "", "", true, "gsc 1895 575", true}},
    };
    for (const auto& r : rows) {
        TCharonListEntry e;
        ASSERT_TRUE(ParseCharonListLine(r.line, e)) << r.name;
        EXPECT_EQ(e.ImagePath, r.want.ImagePath) << r.name;
        EXPECT_EQ(e.HasPosition, r.want.HasPosition) << r.name;
        EXPECT_EQ(e.Ra, r.want.Ra) << r.name;
        EXPECT_EQ(e.Dec, r.want.Dec) << r.name;
        EXPECT_EQ(e.HasObject, r.want.HasObject) << r.name;
        EXPECT_EQ(e.Object, r.want.Object) << r.name;
        EXPECT_EQ(e.Drift, r.want.Drift) << r.name;
    }
    TCharonListEntry e;
    EXPECT_FALSE(ParseCharonListLine("no equals -p1,2", e));
}

TEST(CharonListLine, SliceLinesCarrySevenDecimals)
{
    // The last argument turns on -d. Values are rounded, not cut: 0.1234567891 becomes 0.1234568.
    EXPECT_EQ(CharonSliceLine("/img/slim000.fit", 123.25L, -5.5L, 1), "/img/slim000.fit= -p123.2500000,-5.5000000 -d");
    EXPECT_EQ(CharonSliceLine("s.fit", 0.1234567891L, 89.9999999L, 0), "s.fit= -p0.1234568,89.9999999");
}

} // namespace
