#include "platform/StringList.h"

#include "platform/File.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using kp::TStringList;

TEST(StringList, KeyValueRules)
{
    TStringList l;
    l.SetText("Width=4\r\nwidth=5\r\nNote=a=b\r\nNo equals here\r\n");
    // Case-insensitive, first match wins, value after the first '='.
    EXPECT_EQ(l.Values("WIDTH"), "4");
    EXPECT_EQ(l.Values("note"), "a=b");
    EXPECT_EQ(l.Values("missing"), "");
    EXPECT_EQ(l.Values("No equals here"), "");

    l.SetValue("wIdth", "7"); // replaces the first, keeping the position
    EXPECT_EQ(l[0], "wIdth=7");
    EXPECT_EQ(l[1], "width=5");
    l.SetValue("Height", "3"); // missing key appends
    EXPECT_EQ(l[l.Count() - 1], "Height=3");
    l.SetValue("width", ""); // empty deletes the first match only
    EXPECT_EQ(l.Values("width"), "5");
    EXPECT_EQ(l.IndexOfName("height"), l.Count() - 1);
}

TEST(StringList, SplitsAtEveryLineEndForm)
{
    TStringList l;
    l.SetText("a\nb\r\nc\rd");
    ASSERT_EQ(l.Count(), 4);
    EXPECT_EQ(l[3], "d");
    // LF then CR: two breaks, so an empty line after each.
    l.SetText("a\n\rb\n\r");
    ASSERT_EQ(l.Count(), 4);
    EXPECT_EQ(l[1], "");
    EXPECT_EQ(l.Text("\n"), "a\n\nb\n\n");
}

TEST(StringList, FilesRoundTripAsBytesAndMissingFileRaises)
{
    kt::TempDir dir;
    TStringList l;
    l.Add("Observer=M\xFCller");
    l.Add("x=1");
    ASSERT_TRUE(l.SaveToFile(dir.file("a.ini")));
    EXPECT_EQ(kt::ReadFile(dir.file("a.ini")), "Observer=M\xFCller\r\nx=1\r\n");
    TStringList r;
    r.LoadFromFile(dir.file("a.ini"));
    EXPECT_EQ(r.Lines(), l.Lines());
    EXPECT_THROW(r.LoadFromFile(dir.file("missing.ini")), kp::EFOpenError);
    EXPECT_FALSE(l.SaveToFile(dir.file("no/such/folder/a.ini")));
}
