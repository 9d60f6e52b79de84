// Typed access to the header items: reading rules and fallbacks, written
// forms, combined values, the kind line, completing a header, file names.
#include "files/FileInfo.h"
#include "files/FitsFileInfo.h"
#include "platform/NumText.h"
#include "platform/ScriptedDialogs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

// The conversion error of a header item names the item and its file.
const std::string kFile = "/images/x.st7";
// The text raised by a whole-number getter. The argument is the item's stored line, not just its
// key, so a refused Height of "abc" is expected as "Height=abc in /images/x.st7 is not a whole
// number".
std::string NotWhole(const std::string& item)
{
    return item + " in " + kFile + " is not a whole number";
}
// The counterpart for floating-point getters. An item stored without a value still shows its
// equals sign, as in "Focal_length= in /images/x.st7 is not a number".
std::string NotNumber(const std::string& item)
{
    return item + " in " + kFile + " is not a number";
}

// Turns a floating-point result into the text the tables compare with, so 330.0 is expected as
// "330" and one column can hold numbers, strings and error messages alike.
std::string Num(long double v)
{
    return kp::FloatToStr(v);
}

// A getter's result as text, or the message of the conversion error it raised.
using Reader = std::function<std::string(const TFileInfo&)>;

// One row of the reading table: the item is stored as given, read once through its getter, and the
// outcome compared as text.
struct ReadCase {
    const char* name;
    const char* key;
    std::optional<std::string> stored; // nullopt: the item is missing
    // Receives the object as const, so a row that has to change another item first must work on a
    // copy.
    Reader read;
    std::string expected;
};

// The getters do not share one rule for bad text. Some raise a conversion error, some fall back to
// a number of their own, and some trim blanks first while others do not. A change to shared
// parsing code shows here as a row that moved from one group to another.
TEST(FileInfoItems, GettersApplyTheirReadingRule)
{
    // Binds a pointer to a getter into a Reader. The pointer is captured by value, so the returned
    // function stays usable after this lambda has returned.
    auto intOf = [](int (TFileInfo::*get)() const) {
        return [get](const TFileInfo& fi) { return kp::IntToStr((fi.*get)()); };
    };
    // The same for getters that give a double, which widens to long double on its way into Num
    // without changing its value.
    auto floatOf = [](double (TFileInfo::*get)() const) {
        return [get](const TFileInfo& fi) { return Num((fi.*get)()); };
    };
    // The rows come in pairs around a rule's edge. "1500 " is refused for Exposure, "2865 " is
    // trimmed for Height, and "512 " for CCDHeight gives the fallback 509. Right ascensions are
    // brought into 0 to 360, so 739.5 gives 739.5 - 720 = 19.5, but 740 and the unset value 1000
    // pass unchanged. For -1e-15, adding 360 rounds to exactly 360 in a double, which has to come
    // out as 0.
    const std::vector<ReadCase> cases = {
        {"ExposureUntrimmedRefusesBlank", "Exposure", "1500 ", intOf(&TFileInfo::GetExposure),
         NotWhole("Exposure=1500 ")},
        {"ExposureReads", "Exposure", "1500", intOf(&TFileInfo::GetExposure), "1500"},
        {"HeightTrimmed", "Height", "2865 ", intOf(&TFileInfo::GetHeight), "2865"},
        {"HeightNotANumber", "Height", "abc", intOf(&TFileInfo::GetHeight), NotWhole("Height=abc")},
        {"WidthEmpty", "Width", "", intOf(&TFileInfo::GetWidth), NotWhole("Width=")},
        {"CCDHeightUntrimmedFallsBack", "CCDHeight", "512 ", intOf(&TFileInfo::GetCCDHeight), "509"},
        {"CCDHeightReads", "CCDHeight", "512", intOf(&TFileInfo::GetCCDHeight), "512"},
        {"RampStartLetters", "RampStart", "x", intOf(&TFileInfo::GetRampStart), "0"},
        {"RampEndMissing", "RampEnd", std::nullopt, intOf(&TFileInfo::GetRampEnd), "0"},
        {"BackgroundLetters", "Background", "abc", intOf(&TFileInfo::GetBackground), "99"},
        {"RangeEmpty", "Range", "", intOf(&TFileInfo::GetRange), "999"},
        {"SatLevelMissing", "Sat_level", std::nullopt, intOf(&TFileInfo::GetSatLevel), "99999"},
        {"NumberExposuresMissing", "Number_exposures", std::nullopt, intOf(&TFileInfo::GetNumberExposures), "999"},
        {"EachExposureMissing", "Each_exposure", std::nullopt, intOf(&TFileInfo::GetEachExposure), "999"},
        {"PedestalMissing", "Pedestal", std::nullopt, intOf(&TFileInfo::GetPedestal), "999"},
        {"TrackTimeMissing", "Track_time", std::nullopt, intOf(&TFileInfo::GetTrackTime), "99"},
        {"ShiftimeMissing", "Shiftime", std::nullopt, floatOf(&TFileInfo::GetShiftime), "0"},
        {"ShiftimeBlank", "Shiftime", "  ", floatOf(&TFileInfo::GetShiftime), "0"},
        {"ShiftimeLetters", "Shiftime", "fast", floatOf(&TFileInfo::GetShiftime), NotNumber("Shiftime=fast")},
        {"FocalLengthEmpty", "Focal_length", "", floatOf(&TFileInfo::GetFocalLength), NotNumber("Focal_length=")},
        {"TemperatureReads", "Temperature", " -10.5 ", floatOf(&TFileInfo::GetTemperature), "-10.5"},
        {"EGainNan", "E_gain", "nan", floatOf(&TFileInfo::GetEGain), NotNumber("E_gain=nan")},
        {"DeclinationMissing", "Declination", std::nullopt, floatOf(&TFileInfo::GetDeclination), "1000"},
        {"RaEmpty", "Right_ascension", "", floatOf(&TFileInfo::GetRightAscension), "1000"},
        {"Ra370", "Right_ascension", "370", floatOf(&TFileInfo::GetRightAscension), "10"},
        {"RaMinus30", "Right_ascension", "-30", floatOf(&TFileInfo::GetRightAscension), "330"},
        {"Ra739.5", "Right_ascension", "739.5", floatOf(&TFileInfo::GetRightAscension), "19.5"},
        {"RaAHairBelowZeroIs0h", "Right_ascension", "-1e-15", floatOf(&TFileInfo::GetRightAscension), "0"},
        {"Ra740Stays", "Right_ascension", "740", floatOf(&TFileInfo::GetRightAscension), "740"},
        {"Ra1000Stays", "Right_ascension", "1000", floatOf(&TFileInfo::GetRightAscension), "1000"},
        {"RaHugeNegativeEnds", "Right_ascension", "-1e20",
         [](const TFileInfo& fi) {
             // At a size of 1e20 neighbouring doubles lie thousands of degrees apart, so no exact
             // angle can be expected. The row asks only that the getter returns and that its
             // result lies in the range.
             const double ra = fi.GetRightAscension();
             return ra >= 0 && ra < 360 ? "in range" : Num(ra);
         },
         "in range"},
        {"TimeObsFromTime", "TIME_OBS", std::nullopt, [](const TFileInfo& fi) { return fi.GetTimeObs(); },
         "21:12:01.00"},
        {"SecondsFromANoteWithAComma", "Note", "Sekunden je Reihe 0,17",
         [](const TFileInfo& fi) {
             // Shiftime has to be 0 before the seconds are looked for in Note. The copy also
             // carries FileName, which is why the expected message still names the file.
             TFileInfo noShiftime(fi);
             noShiftime.SetItem("Shiftime", "0");
             return Num(noShiftime.GetSecondsPerLine());
         },
         NotNumber("Note=Sekunden je Reihe 0,17")},
        {"NoteAsStored", "Note", "  free text ", [](const TFileInfo& fi) { return fi.GetNote(); }, "  free text "},
        {"AnyItem", "Filter", "R", [](const TFileInfo& fi) { return fi.GetItem("FILTER"); }, "R"},
    };
    for (const auto& c : cases) {
        // Adds the row's name to any failure inside the loop body, since the checks themselves are
        // the same for each row.
        SCOPED_TRACE(c.name);
        TFileInfo fi;
        // Assigned directly because the messages need only the name; no file is opened here.
        fi.FileName = kFile;
        // The object starts with the default header, so its own line for the key is removed first.
        // Otherwise a nullopt row would read the default value instead of a missing item.
        const int i = fi.Items.IndexOfName(c.key);
        if (i >= 0)
            fi.Items.Delete(i);
        // An empty string is a stored item without a value, which differs from nullopt. Inserting
        // at index 1 leaves the kind line at index 0, where the header keeps it.
        if (c.stored)
            fi.Items.Insert(1, std::string(c.key) + "=" + *c.stored);
        // Taken before the read to show that a getter leaves the header alone, even when it falls
        // back to a default or raises an error.
        const auto before = fi.Items.Lines();
        std::string got;
        // A raised message goes into the same string as a normal result, so a row that should fail
        // but returns a number is caught by the one comparison below.
        try {
            got = c.read(fi);
        } catch (const kp::EConvertError& e) {
            got = e.what();
        }
        EXPECT_EQ(got, c.expected);
        EXPECT_EQ(fi.Items.Lines(), before);
    }
}

// FITS items are kept in FitsItems and must not leak into Items, whose lines are what the SBIG
// header is made of. An absent CROTA value reads as 0, while one with letters raises a conversion
// error.
TEST(FileInfoItems, FitsOnlyItemsLiveInTheirOwnList)
{
    TFileInfo fi;
    EXPECT_EQ(fi.GetCrota1(), 0);
    EXPECT_EQ(fi.GetCrota2(), 0);
    // CROTA1 is written with twelve decimals, so reading it back gives the nearest double to
    // 90.009 and not the long double passed in.
    fi.SetCrota1(90.009L);
    fi.SetObject("M 31");
    fi.SetDriftScan("-Y");
    EXPECT_EQ(fi.FitsItems.Values("CROTA1"), "90.009000000000");
    EXPECT_DOUBLE_EQ(fi.GetCrota1(), 90.009);
    EXPECT_EQ(fi.GetObject(), "M 31");
    EXPECT_EQ(fi.GetDriftScan(), "-Y");
    // The lookup in the other list must fail, which shows that SetObject wrote to FitsItems alone.
    EXPECT_EQ(fi.Items.IndexOfName("Object"), -1);
    fi.FitsItems.SetValue("CROTA2", "x");
    EXPECT_THROW(fi.GetCrota2(), kp::EConvertError);
}

// A setter's written form: the item's line after the call.
struct WriteCase {
    // One row of the writing table: a single setter runs on a fresh default header, and the
    // resulting line is compared as a whole, decimals included.
    const char* name;
    std::function<void(TFileInfo&)> set;
    const char* key;
    std::string line; // "" when the item must be gone
};

// The number of decimals belongs to the item: three for Focal_length, four for Aperture and the
// pixel sizes, two for Temperature and E_gain. The last digit is rounded, so 1.23456 is written as
// 1.235 and -10.256 as -10.26.
TEST(FileInfoItems, SettersWriteTheirForm)
{
    const std::vector<WriteCase> cases = {
        {"FocalLength", [](TFileInfo& f) { f.SetFocalLength(-999); }, "Focal_length", "Focal_length=-999.000"},
        {"Aperture", [](TFileInfo& f) { f.SetAperture(12.5); }, "Aperture", "Aperture=12.5000"},
        {"ResponseFactor", [](TFileInfo& f) { f.SetResponseFactor(1.23456); }, "Response_factor",
         "Response_factor=1.235"},
        {"Temperature", [](TFileInfo& f) { f.SetTemperature(-10.256); }, "Temperature", "Temperature=-10.26"},
        {"XPixelSize", [](TFileInfo& f) { f.SetXPixelSize(0.009); }, "X_pixel_size", "X_pixel_size=0.0090"},
        {"YPixelSize", [](TFileInfo& f) { f.SetYPixelSize(0.0068); }, "Y_pixel_size", "Y_pixel_size=0.0068"},
        {"EGain", [](TFileInfo& f) { f.SetEGain(2.3456); }, "E_gain", "E_gain=2.35"},
        {"Declination", [](TFileInfo& f) { f.SetDeclination(1000); }, "Declination", "Declination=1000.0000000000"},
        // fixed(10, 10) keeps ten significant digits.
        {"DeclinationDigits", [](TFileInfo& f) { f.SetDeclination(123.4567890123); }, "Declination",
         "Declination=123.4567890000"},
        {"RaNormalised", [](TFileInfo& f) { f.SetRightAscension(-30); }, "Right_ascension",
         "Right_ascension=330.0000000000"},
        {"RaUnsetStays", [](TFileInfo& f) { f.SetRightAscension(1000); }, "Right_ascension",
         "Right_ascension=1000.0000000000"},
        {"Shiftime", [](TFileInfo& f) { f.SetShiftime(0.17140030555676); }, "Shiftime", "Shiftime=0.17140030555676"},
        {"ShiftimeNotIntoMissing",
         [](TFileInfo& f) {
             // Setting an empty value deletes the item. SetShiftime then leaves it deleted, unlike
             // SetPedestal in the next test, which puts a missing item back.
             f.SetItem("Shiftime", "");
             f.SetShiftime(0.5);
         },
         "Shiftime", ""},
        {"Exposure", [](TFileInfo& f) { f.SetExposure(-5); }, "Exposure", "Exposure=-5"},
        {"EmptyNoteDeletes", [](TFileInfo& f) { f.SetNote(""); }, "Note", ""},
        {"Text", [](TFileInfo& f) { f.SetObserver("A = B"); }, "Observer", "Observer=A = B"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TFileInfo fi;
        c.set(fi);
        // IndexOfName gives a negative index for a missing item, which is turned into the empty
        // expected line before Items is indexed.
        const int i = fi.Items.IndexOfName(c.key);
        EXPECT_EQ(i < 0 ? std::string() : fi.Items[i], c.line);
    }
}

// A setter that finds no line for its item adds one at the very end, behind "End". This differs
// from AddNewItems, which puts its lines in front of "End".
TEST(FileInfoItems, SetterAppendsAMissingItemAfterEnd)
{
    TFileInfo fi;
    fi.SetItem("Pedestal", "");
    fi.SetPedestal(3);
    EXPECT_EQ(fi.Items[fi.Items.Count() - 1], "Pedestal=3");
    EXPECT_EQ(fi.Items[fi.Items.Count() - 2], "End");
}

// Shiftime is used when it holds a time. At 0 the number behind "Sekunden je Reihe" in Note is
// taken instead, so both sources of the default header give the same 0.17140030555676.
TEST(FileInfoItems, SecondsPerLineComeFromShiftimeOrNote)
{
    TFileInfo fi;
    EXPECT_DOUBLE_EQ(fi.GetSecondsPerLine(), 0.17140030555676);
    fi.SetItem("Shiftime", "0");
    EXPECT_DOUBLE_EQ(fi.GetSecondsPerLine(), 0.17140030555676); // from Note
    fi.SetNote("Sekunden je Reihe");                            // ends before the number
    EXPECT_EQ(fi.GetSecondsPerLine(), 0);
    // Text that ends before the number counts as no time and gives 0, but a word in the number's
    // place is a conversion error.
    fi.SetNote("Sekunden je Reihe fast");
    EXPECT_THROW(fi.GetSecondsPerLine(), kp::EConvertError);

    // The setter writes both sources, so they agree afterwards: the plain number in Note and
    // fourteen decimals in Shiftime.
    fi.SetSecondsPerLine(0.5);
    EXPECT_EQ(fi.GetNote(), "Sekunden je Reihe 0.5");
    EXPECT_EQ(fi.Items.Values("Shiftime"), "0.50000000000000");
    // With Note deleted, a negative Shiftime is handed back as it stands and not replaced by 0.
    fi.SetItem("Shiftime", "-2");
    fi.SetNote("");
    EXPECT_EQ(fi.GetSecondsPerLine(), -2);
}

// Setting TIME_OBS also sets Time, rounded at half a second and carried through minutes and hours:
// 10:59:59.50 becomes 11:00:00. In the last second of the day the rounding is held back, because
// 24:00:00 would belong to the next date and Date is not changed here.
TEST(FileInfoItems, TimeObsSetsTimeRoundedToWholeSeconds)
{
    struct Case {
        const char* timeObs;
        const char* time;
    } cases[] = {
        {"21:12:01.49", "21:12:01"}, {"21:12:01.50", "21:12:02"}, {"10:59:59.50", "11:00:00"},
        {"23:59:59.50", "23:59:59"}, {"23:59:59.99", "23:59:59"},
    };
    for (const auto& c : cases) {
        TFileInfo fi;
        fi.SetTimeObs(c.timeObs);
        EXPECT_EQ(fi.GetTimeObs(), c.timeObs);
        EXPECT_EQ(fi.GetTime(), c.time) << c.timeObs;
        EXPECT_EQ(fi.GetDate(), "12/06/01");
    }
    TFileInfo fi;
    // The link runs one way only. Setting Time leaves TIME_OBS at the default header's value.
    fi.SetTime("01:02:03");
    EXPECT_EQ(fi.GetTimeObs(), "21:12:01.15");
}

// SetDate derives the year in User_4. Two digits up to 59 count from 2000 and from 60 on from
// 1900; three digits count from 1900, so 101 gives 2001; four digits are taken as they are. In
// "1/6/01" the year is not where the reader expects it, so a message appears and 2000 is written,
// yet the date itself is stored.
TEST(FileInfoItems, DateWritesTheFourDigitYear)
{
    struct Case {
        const char* date;
        const char* user4;
        bool message;
    } cases[] = {
        {"12/06/01", "Y2KYear=2001", false},   {"12/06/59", "Y2KYear=2059", false},
        {"12/06/60", "Y2KYear=1960", false},   {"12/06/99", "Y2KYear=1999", false},
        {"12/31/100", "Y2KYear=2000", false},  {"12/31/101", "Y2KYear=2001", false},
        {"12/31/2003", "Y2KYear=2003", false}, {" 12/06/98 ", "Y2KYear=1998", false},
        {"1/6/01", "Y2KYear=2000", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.date);
        kp::ScopedScriptedDialogs dlg;
        TFileInfo fi;
        fi.SetDate(c.date);
        // The text is stored as passed, blanks included; trimming applies only to finding the
        // year.
        EXPECT_EQ(fi.GetDate(), c.date);
        EXPECT_EQ(fi.GetUser4(), c.user4);
        EXPECT_EQ(dlg.Messages(),
                  c.message ? std::vector<std::string>{" Error reading Date "} : std::vector<std::string>{});
    }
    // User_4 is rewritten only while it holds a Y2KYear entry. Text that an observer put there
    // survives a change of date.
    TFileInfo plain;
    plain.SetUser4("-");
    plain.SetDate("12/06/60");
    EXPECT_EQ(plain.GetUser4(), "-");
    EXPECT_EQ(plain.GetDate(), "12/06/60");
}

// The camera name is what stands before " Image" or " Compressed Image" in the first line. A line
// without "Image" gives an empty name and counts as not compressed.
TEST(FileInfoItems, KindLineGivesCameraAndCompressedMark)
{
    struct Case {
        const char* kind;
        const char* camera;
        bool compressed;
    } cases[] = {
        {"SBIG ST-7 Image", "SBIG ST-7", false}, {"ST-7 Image", "ST-7", false}, {"ST-7 Compressed Image", "ST-7", true},
        {"PixCel255 Image", "PixCel255", false}, {"Unknown", "", false},        {"", "", false},
    };
    for (const auto& c : cases) {
        TFileInfo fi;
        fi.Items[0] = c.kind;
        EXPECT_EQ(fi.GetCameraType(), c.camera) << c.kind;
        EXPECT_EQ(fi.IsCompressed(), c.compressed) << c.kind;
    }

    TFileInfo fi;
    fi.SetCompressed(true);
    EXPECT_EQ(fi.Items[0], "SBIG ST-7 Compressed Image");
    // The second call must not add the word again.
    fi.SetCompressed(true);
    EXPECT_EQ(fi.Items[0], "SBIG ST-7 Compressed Image");
    fi.SetCompressed(false);
    EXPECT_EQ(fi.Items[0], "SBIG ST-7 Image");
    // The whole camera name is replaced, the "SBIG " in front of it included.
    fi.SetCameraType("ST-8");
    EXPECT_EQ(fi.Items[0], "ST-8 Image");
    // Without "Image" there is no place in front of which the mark could go, so it is put at the
    // start of the line.
    fi.Items[0] = "Unknown";
    fi.SetCompressed(true);
    EXPECT_EQ(fi.Items[0], "Compressed Unknown");
}

TEST(FileInfoItems, AddNewItemsCompletesAHeader)
{
    kp::ScopedScriptedDialogs dlg;
    TFileInfo fi;
    fi.Items.Clear();
    for (const char* l : {"ST-7 Image", "Note=Sekunden je Reihe 0.25", "Time=01:02:03", "User_2=", "End"})
        fi.Items.Add(l);
    fi.AddNewItems();
    const std::vector<std::string> expected = {"ST-7 Image",
                                               "Note=Sekunden je Reihe 0.25",
                                               "Time=01:02:03",
                                               "User_2=",
                                               "User_1=-",
                                               "User_2=-",
                                               "User_3=-",
                                               "User_4=-",
                                               "Track_time=0",
                                               "Sat_level=65535",
                                               "Shiftime=0.25000000000000",
                                               "An_other_note=An other note",
                                               "Declination=1000.0000000000",
                                               "Right_ascension=1000.0000000000",
                                               "TIME_OBS=01:02:03.00",
                                               "KindImg=AnImage",
                                               "CCDHeight=512",
                                               "RampStart=509",
                                               "RampEnd=0",
                                               "End"};
    EXPECT_EQ(fi.Items.Lines(), expected);
    // The first, empty User_2 line is the one that counts.
    EXPECT_EQ(fi.GetUser2(), "");
    EXPECT_TRUE(dlg.Messages().empty());

    // The lookup keeps finding the first, empty User_2 line, so each further run adds one more
    // "User_2=-" and nothing else.
    fi.AddNewItems();
    EXPECT_EQ(fi.Items.Lines().size(), expected.size() + 1); // User_2 is still empty
}

// A Note without the line-time text is no error and stays untouched. Shiftime then starts at 0,
// and without a Time item TIME_OBS starts at midnight.
TEST(FileInfoItems, AddNewItemsKeepsAnObserversNote)
{
    TFileInfo fi;
    fi.Items.Clear();
    for (const char* l : {"ST-7 Image", "Note=Guiding on Vega", "End"})
        fi.Items.Add(l);
    fi.AddNewItems();
    EXPECT_EQ(fi.GetNote(), "Guiding on Vega");
    EXPECT_EQ(fi.Items.Values("Shiftime"), "0.00000000000000");
    EXPECT_EQ(fi.Items.Values("TIME_OBS"), "00:00:00.00");
}

// A refused item does not end the run. Of the fifteen items to add, User_1 brings the written text
// to exactly 2000 bytes and the other fourteen are refused, with one message for each.
TEST(FileInfoItems, AddNewItemsNearTheLimitTriesEveryItem)
{
    kp::ScopedScriptedDialogs dlg;
    TFileInfo fi;
    fi.Items.Clear();
    fi.Items.Add("ST-7 Image");
    fi.Items.Add("Note=" + std::string(1962, 'n'));
    fi.Items.Add("End");
    fi.AddNewItems();
    // Written 12 + 1971 + 5 = 1988 bytes: only User_1=- (12) still fits.
    EXPECT_EQ(fi.Items[2], "User_1=-");
    EXPECT_EQ(fi.Items.Count(), 4);
    EXPECT_EQ(dlg.Messages(), std::vector<std::string>(14, " Can add an item, fileinfo must be < 2048 bytes "));
}

// The image size is 100 * 30 pixels at two bytes, or 6000. SetRaBegin stores the right ascension
// of the centre, so it needs Height and Shiftime set before it: 50 * 0.5 * 15.04108444 / 3600 adds
// about 0.10445 degrees to the 100.
TEST(FileInfoItems, ImageSizeAndRaOfTheFirstLine)
{
    TFileInfo fi;
    fi.SetHeight(100);
    fi.SetWidth(30);
    EXPECT_EQ(fi.GetImageSizeBytes(), 6000);
    fi.SetShiftime(0.5);
    fi.SetRaBegin(100);
    // Row 0 of an image whose centre is 50 rows later at 0.5 s and 15.04108444"/s.
    EXPECT_NEAR(fi.GetRaBegin(), 100, 1e-7);
    EXPECT_NEAR(fi.GetRightAscension(), 100 + 50 * 0.5 * 15.04108444 / 3600, 1e-7);
}

// File names: folder up to the last separator, extension from the last dot.
TEST(FileInfoItems, FileNameParts)
{
    struct Case {
        const char* file;
        const char* path;
        const char* nameExt;
        const char* name;
        const char* ext;
        const char* drive;
    } cases[] = {
        {"/data/m.st7x.st7", "/data/", "m.st7x.st7", "m.st7x", ".st7", ""},
        {"/data/st7.st7", "/data/", "st7.st7", "st7", ".st7", ""},
        {"/data/scan", "/data/", "scan", "scan", "", ""},
        {"/data.d/scan", "/data.d/", "scan", "scan", "", ""},
        {"/data/21:12:01.st7", "/data/", "21:12:01.st7", "21:12:01", ".st7", ""},
        {"C:\\obs\\a.fts", "C:\\obs\\", "a.fts", "a", ".fts", "C:"},
        {"C:a.fts", "C:", "a.fts", "a", ".fts", "C:"},
        {"", "", "", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        TFileInfo fi;
        fi.FileName = c.file;
        EXPECT_EQ(fi.GetPath(), c.path);
        EXPECT_EQ(fi.GetNameExt(), c.nameExt);
        EXPECT_EQ(fi.GetName(), c.name);
        EXPECT_EQ(fi.GetExt(), c.ext);
        EXPECT_EQ(fi.GetDrive(), c.drive);
    }

    // The setters below work on one object in turn, each replacing its own part of FileName, so
    // every expected name builds on the call before it.
    TFileInfo fi;
    fi.FileName = "/data/scan";
    fi.SetExt(".bin");
    EXPECT_EQ(fi.FileName, "/data/scan.bin");
    fi.SetName("b");
    EXPECT_EQ(fi.FileName, "/data/b.bin");
    fi.SetPath("/x/");
    EXPECT_EQ(fi.FileName, "/x/b.bin");
    fi.SetNameExt("c.fit");
    EXPECT_EQ(fi.FileName, "/x/c.fit");
    EXPECT_EQ(fi.IsFits, 0); // only SetFileName changes the kind
    // A name without a drive is left unchanged instead of getting one put in front.
    fi.SetDrive("D:");
    EXPECT_EQ(fi.FileName, "/x/c.fit");
    fi.FileName = "C:\\obs\\a.fts";
    fi.SetDrive("D:");
    EXPECT_EQ(fi.FileName, "D:\\obs\\a.fts");

    // SetFileName sets the kind along with the name. A FITS name gives a header size of 5760, two
    // FITS blocks of 2880 bytes, and a ".st7" name returns it to 2048 and clears both FITS flags.
    fi.SetFileName("/x/a.fts");
    EXPECT_EQ(fi.HeaderSize, 5760);
    EXPECT_EQ(fi.IsFits, 1);
    EXPECT_EQ(fi.FitsHeader->FitsDataFlag, 1);
    EXPECT_TRUE(fi.HasFitsExtension());
    fi.SetFileName("/x/a.st7");
    EXPECT_EQ(fi.HeaderSize, 2048);
    EXPECT_EQ(fi.IsFits, 0);
    EXPECT_EQ(fi.FitsHeader->FitsDataFlag, 0);
}

} // namespace
