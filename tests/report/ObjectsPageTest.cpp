// The objects-page defaults of RepObDe.ini.
#include "report/ObjectsPage.h"

#include "report/ReportFiles.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// ObjectsDefaultsToStringList writes name=value lines in a fixed order and
// ObjectsDefaultsFromStringList finds them again by name. ObjectType is stored one higher than
// ObjectKind: kind 1 goes out as ObjectType=2 and must come back as 1.
TEST(ObjectsPage, SavedCometPageReadsBack)
{
    kt::TempDir dir;
    TObjectsPage page;
    page.ObjectKind = 1;
    page.ObservatoryCode = "J95";
    page.Note1 = "K";
    page.DigitsMAG = -1;
    page.CreateACK = false;
    kp::TStringList list;
    ObjectsDefaultsToStringList(page, list);
    EXPECT_EQ(list.Lines(),
              (std::vector<std::string>{"ObservatoryCode=J95", "Note1=K", "Note2=C", "MagBand=R", "ObjectType=2",
                                        "DigitsRA=3", "DigitsDEC=2", "DigitsMAG=-1", "SaveAtEnd=1", "CreateACK=0"}));
    SaveLinesToFile(list, dir.file("RepObDe.ini"));
    // The first line has 19 characters, and with CR LF that makes 21 bytes, so this also pins the
    // line ending.
    EXPECT_EQ(kt::ReadFile(dir.file("RepObDe.ini")).substr(0, 21), "ObservatoryCode=J95\r\n");

    kp::TStringList read;
    read.LoadFromFile(dir.file("RepObDe.ini"));
    TObjectsPage back;
    // Set against the saved CreateACK=0, so the last check fails if reading leaves the member
    // untouched.
    back.CreateACK = true;
    ObjectsDefaultsFromStringList(read, back);
    EXPECT_EQ(back.ObjectKind, 1);
    EXPECT_EQ(back.ObservatoryCode, "J95");
    EXPECT_EQ(back.Note1, "K");
    EXPECT_EQ(back.DigitsMAG, -1);
    EXPECT_FALSE(back.CreateACK);
}

TEST(ObjectsPage, EmptyNoteRemovesItsLine)
{
    TObjectsPage page;
    // An empty value leaves no Note1 line at all, so nine of the ten lines remain. Reading a list
    // without that name gives an empty note again.
    page.Note1 = "";
    kp::TStringList list;
    ObjectsDefaultsToStringList(page, list);
    EXPECT_EQ(list.IndexOfName("Note1"), -1);
    EXPECT_EQ(list.Count(), 9);
    EXPECT_EQ(list[list.Count() - 1], "CreateACK=1");
    TObjectsPage back;
    ObjectsDefaultsFromStringList(list, back);
    EXPECT_EQ(back.Note1, "");
}

TEST(ObjectsPage, SetToDefaults)
{
    TObjectsPage page;
    page.SaveAtEnd = false;
    page.ObjectKind = 2;
    kp::TStringList list;
    // A leftover entry, to show that the defaults replace the list's content and are not added to
    // it.
    list.Add("stale=1");
    SetObjectsDefaultsList(list);
    EXPECT_EQ(list.Count(), 9);
    ObjectsDefaultsFromStringList(list, page);
    EXPECT_EQ(page.ObservatoryCode, "XXX");
    EXPECT_EQ(page.Note1, " ");
    EXPECT_EQ(page.Note2, "C");
    EXPECT_EQ(page.MagBand, "R");
    EXPECT_EQ(page.ObjectKind, 0);
    EXPECT_EQ(page.DigitsRA, 2);
    EXPECT_EQ(page.DigitsDEC, 1);
    EXPECT_EQ(page.DigitsMAG, 1);
    EXPECT_TRUE(page.SaveAtEnd);
    EXPECT_FALSE(page.CreateACK);
}

TEST(ObjectsPage, UnknownValuesLeaveChoicesAsTheyWere)
{
    TObjectsPage page;
    page.ObjectKind = 1;
    page.DigitsRA = 3;
    page.DigitsDEC = 2;
    page.SaveAtEnd = false;
    page.CreateACK = true;
    kp::TStringList list;
    // Names match in any case, so digitsmag counts. A choice outside its set (7, 4, or 1 with a
    // blank before it) keeps the old value. Text members without a line become empty, and
    // CreateACK, which has no line either, falls from true to false.
    list.SetText("digitsmag=-1\r\nDigitsRA=7\r\nObjectType=4\r\nDigitsDEC= 1\r\nSaveAtEnd=yes\r\n");
    ObjectsDefaultsFromStringList(list, page);
    EXPECT_EQ(page.DigitsMAG, -1);
    EXPECT_EQ(page.DigitsRA, 3);
    EXPECT_EQ(page.ObjectKind, 1);
    EXPECT_EQ(page.DigitsDEC, 2);
    EXPECT_FALSE(page.SaveAtEnd);
    EXPECT_FALSE(page.CreateACK);
    EXPECT_EQ(page.ObservatoryCode, "");
    EXPECT_EQ(page.Note1, "");
    EXPECT_EQ(page.Note2, "");
    EXPECT_EQ(page.MagBand, "");
}

} // namespace
