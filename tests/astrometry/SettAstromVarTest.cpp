// The astrometry settings: the record and its three default sets, writing and
// reading the settings list, set/settast.ini and per-image .in1 files, and the
// copies to and from the attached record.
#include "astrometry/SettAstromVar.h"
#include "platform/NumText.h"
#include "platform/Paths.h"
#include "platform/ScriptedDialogs.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// Order and spelling both count. Missing keys are appended in this order, and tests change lines
// by index. The magnitudes stand here as "9.0" and "16.0" while the writer gives two decimals,
// "9.00", so the text shows whether a line was rewritten.
const Lines kDefaultLines = {
    "valid=123456",
    "MinMagGSC=9.0",
    "MaxMagGSC=16.0",
    "MaxPosError=0.4",
    "MaxPixelValue=64000",
    "NeverUsePlateConstants=0",
    "BoxSizeCentroid=11",
    "UseGSC_ACT=1",
    "AlgorithmToMesure=0",
    "KindOfFit=1",
    "MaxNumberRefStars=10000",
    "ReadTycho=0",
    "ReadGSC=1",
    "SqAperture=7",
    "SqApertureAnnulus=4",
    "MesureMag=1",
    "FirstLineImage=510",
    "LastLineImage=1000000000",
    "MidExByRa=0",
};

// The last line gets its CR LF as well, as the saved files have it, so the result can be compared
// byte for byte with a written file.
std::string Crlf(const Lines& lines)
{
    std::string out;
    for (const std::string& l : lines)
        out += l + "\r\n";
    return out;
}

// Fills the list without reading it: the working values stay as they were until
// StringListToVariables is called.
void SetList(TSettAstromModel& m, const Lines& lines)
{
    m.List.Clear();
    for (const std::string& l : lines)
        m.List.Add(l);
}

// The working values read from the default lines (not the working-value
// defaults): magnitudes 9 to 16, position error 0.4, saturation 64000, box 11,
// fit order 1, 10000 stars, method 0, square-aperture photometry on.
void ExpectDefaultLinesValues(const TSettAstromVar& w)
{
    EXPECT_EQ(w.MinMagGSC, 9);
    EXPECT_EQ(w.MaxMagGSC, 16);
    // The L matters: 0.4 as a double is another number than 0.4 as an 80-bit long double, and the
    // comparison is exact.
    EXPECT_EQ(w.MaxPosError, 0.4L);
    EXPECT_EQ(w.MaxPixelValue, 64000);
    EXPECT_EQ(w.BoxSizeCentroid, 11);
    EXPECT_EQ(w.KindOfFit, 1);
    EXPECT_EQ(w.MaxNumberRefStars, 10000);
    EXPECT_EQ(w.AlgorithmToMesure, 0);
    EXPECT_EQ(w.MesureMag, 1);
}

// What the form does at start with set/settast.ini.
void StartAsTheForm(TSettAstromModel& m)
{
    // The order counts. Loading fills the list, reading it sets the working values, and the image
    // lines then replace the file's 510 by 0. KeepFileSettings comes last so that this replacement
    // belongs to the starting state and SaveChangedSettings does not write it as a change.
    m.LoadStringList();
    m.StringListToVariables();
    m.SetImageLinesToDefault();
    m.KeepFileSettings();
}

// The program-wide file, removed at the end of the scope.
struct ProgramSettingsFile {
    std::string path = kp::ProgramFile("set/settast.ini");
    // A file left by an aborted run is removed too, so a test that writes none really starts
    // without one.
    ProgramSettingsFile() { kp::DeleteFile(path); }
    ~ProgramSettingsFile() { kp::DeleteFile(path); }
    void Write(const std::string& bytes) const
    {
        kp::ForceDirectories(kp::ExtractFileDir(path));
        kt::WriteFile(path, bytes);
    }
};

} // namespace

// The record's own defaults, the working defaults and the default lines are separate sets with
// different values: the smallest magnitude is 10, 11 and 9, the fit order 3, 4 and 1, the star
// limit 50000, 70000 and 10000. Changing one does not change the others.
TEST(SettAstromVar, TheThreeDefaultSets)
{
    const TSettAstromVar r;
    EXPECT_EQ(r.valid, 123456);
    EXPECT_EQ(r.MinMagGSC, 10);
    EXPECT_EQ(r.MaxMagGSC, 18);
    EXPECT_EQ(r.KindOfFit, 3);
    EXPECT_EQ(r.MaxNumberRefStars, 50000);
    EXPECT_EQ(r.AlgorithmToMesure, 1);
    EXPECT_EQ(r.LastLineImage, 1000000000);

    const TSettAstromVar w = TSettAstromModel::WorkingDefaults();
    EXPECT_EQ(w.MinMagGSC, 11);
    EXPECT_EQ(w.MaxMagGSC, 14);
    EXPECT_EQ(w.KindOfFit, 4);
    EXPECT_EQ(w.MaxNumberRefStars, 70000);
    EXPECT_EQ(w.AlgorithmToMesure, 0);

    TSettAstromModel m;
    m.List.Add("Other=1");
    m.SetStringListToDefault();
    EXPECT_EQ(m.List.Lines(), kDefaultLines);

    // Resetting keeps UsePlateConstants, which no list line carries.
    m.Working.UsePlateConstants = 1;
    m.Working.BoxSizeCentroid = 33;
    m.SetVariablesToDefault();
    EXPECT_EQ(m.Working.UsePlateConstants, 1);
    EXPECT_EQ(m.Working.BoxSizeCentroid, 7);
}

TEST(SettAstromVar, WriterFormatsAndKeepsTheListsOrder)
{
    kp::ScopedScriptedDialogs dlg;
    TSettAstromModel m;
    // Another order, a foreign line, a key in other letter case, keys missing.
    SetList(m, {"MaxMagGSC=1", "Comment=kept here", "minmaggsc=2", "valid=123456"});
    m.Working.MinMagGSC = 9.5L;
    m.Working.MaxMagGSC = 10;
    m.Working.MaxPosError = 0.9L;
    m.Working.MaxPixelValue = 65000;
    m.Working.AlgorithmToMesure = -3;
    m.Working.UsePlateConstants = 1;
    // Known keys are rewritten in place, found without regard to letter case and put back in their
    // standard spelling. Foreign lines stay, and missing keys follow at the end in the default
    // order. UsePlateConstants is 1 here and still gets no line.
    m.VariablesToStringList();
    const Lines expected = {
        "MaxMagGSC=10.00",
        "Comment=kept here",
        "MinMagGSC=9.50",
        "valid=123456",
        "MaxPosError=0.90",
        "MaxPixelValue=65000",
        "NeverUsePlateConstants=0",
        "BoxSizeCentroid=7",
        "UseGSC_ACT=1",
        "AlgorithmToMesure=-3",
        "KindOfFit=4",
        "MaxNumberRefStars=70000",
        "ReadTycho=0",
        "ReadGSC=1",
        "SqAperture=7",
        "SqApertureAnnulus=4",
        "MesureMag=0",
        "FirstLineImage=0",
        "LastLineImage=1000000000",
        "MidExByRa=0",
    };
    EXPECT_EQ(m.List.Lines(), expected);
    EXPECT_TRUE(dlg.calls.empty());

    // Four significant digits, then two decimals.
    m.Working.MinMagGSC = 12.3456L;
    m.Working.MaxMagGSC = 123.456L;
    m.VariablesToStringList();
    // 12.3456 becomes 12.35 and stays so; 123.456 becomes 123.5 first and then prints as 123.50,
    // not 123.46.
    EXPECT_EQ(m.List.Values("MinMagGSC"), "12.35");
    EXPECT_EQ(m.List.Values("MaxMagGSC"), "123.50");
}

TEST(SettAstromVar, WrongWorkingMarkerResetsToTwoDifferentDefaults)
{
    kp::ScopedScriptedDialogs dlg;
    TSettAstromModel m;
    m.Working.valid = 999;
    m.Working.UsePlateConstants = 1;
    // The writer checks the marker before it writes. With 999 in it no working value reaches the
    // list: the list gets the default lines, the working values their own defaults, and one
    // message is shown.
    m.VariablesToStringList();
    EXPECT_EQ(dlg.Messages(),
              Lines{" Error asigning Variables to string list in  TFormSettAstrom::VariablesToStringList() "});
    EXPECT_EQ(m.List.Lines(), kDefaultLines);
    EXPECT_EQ(m.Working.MinMagGSC, 11); // against "MinMagGSC=9.0" in the list
    EXPECT_EQ(m.Working.valid, 123456);
    EXPECT_EQ(m.Working.UsePlateConstants, 1);
}

// A bad or missing key is replaced alone and named in a message. The box falls back to 11, as in
// the default lines, not to the working default 7; the first image line falls back to 0, not to
// the default line's 510. The method is cut to a signed byte without a message: 300 - 256 = 44,
// 200 - 256 = -56.
TEST(SettAstromVar, ReaderFallbacksAndLimits)
{
    struct Case {
        const char* name;
        const char* line; // replaces the key's default line; "" drops it
        const char* key;
        int expected;
        const char* message; // after "<line> in the settings list"; "" none
    } const cases[] = {
        {"no box line", "", "BoxSizeCentroid", 11,
         "BoxSizeCentroid is missing in the settings list; the default 11 is used"},
        {"box no integer", "BoxSizeCentroid=7.5", "BoxSizeCentroid", 11,
         " is not a whole number; the default 11 is used"},
        {"box negative", "BoxSizeCentroid=-5", "BoxSizeCentroid", 11, " is outside 1 to 555; the default 11 is used"},
        {"box at its limit", "BoxSizeCentroid=555", "BoxSizeCentroid", 555, ""},
        {"order 0", "KindOfFit=0", "KindOfFit", 1, " is outside 1 to 30; the default 1 is used"},
        {"order 30", "KindOfFit=30", "KindOfFit", 30, ""},
        {"star count overflowing the row capacity", "MaxNumberRefStars=2147483647", "MaxNumberRefStars", 10000,
         " is outside 3 to 400000; the default 10000 is used"},
        {"star count 3", "MaxNumberRefStars=3", "MaxNumberRefStars", 3, ""},
        {"aperture 66", "SqAperture=66", "SqAperture", 7, " is outside 1 to 65; the default 7 is used"},
        {"annulus 0", "SqApertureAnnulus=0", "SqApertureAnnulus", 4, " is outside 1 to 65; the default 4 is used"},
        {"no valid line", "", "valid", 123456, "valid is missing in the settings list; the default 123456 is used"},
        {"wrong marker", "valid=1", "valid", 123456, " is not 123456; the default 123456 is used"},
        {"no photometry line", "", "MesureMag", 1, "MesureMag is missing in the settings list; the default 1 is used"},
        {"first line negative", "FirstLineImage=-1", "FirstLineImage", 0,
         " is outside 0 to 1000000000; the default 0 is used"},
        {"switch other than 0 and 1", "ReadTycho=7", "ReadTycho", 7, ""},
        {"method 300 keeps its low 8 bits", "AlgorithmToMesure=300", "AlgorithmToMesure", 44, ""},
        {"method 200 as a signed byte", "AlgorithmToMesure=200", "AlgorithmToMesure", -56, ""},
        {"method no integer", "AlgorithmToMesure=x", "AlgorithmToMesure", 0,
         " is not a whole number; the default 0 is used"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kp::ScopedScriptedDialogs dlg;
        TSettAstromModel m;
        m.SetStringListToDefault();
        const int i = m.List.IndexOfName(c.key);
        ASSERT_GE(i, 0);
        if (*c.line)
            m.List[i] = c.line;
        else
            m.List.Delete(i);
        m.StringListToVariables();
        const TSettAstromVar& w = m.Working;
        const std::string key = c.key;
        // The last branch has no test of its own, so a case for a key not named here would be
        // compared with AlgorithmToMesure; a new key needs its own branch.
        const int got = key == "BoxSizeCentroid"     ? w.BoxSizeCentroid
                        : key == "KindOfFit"         ? w.KindOfFit
                        : key == "MaxNumberRefStars" ? w.MaxNumberRefStars
                        : key == "SqAperture"        ? w.SqAperture
                        : key == "SqApertureAnnulus" ? w.SqApertureAnnulus
                        : key == "valid"             ? w.valid
                        : key == "MesureMag"         ? w.MesureMag
                        : key == "FirstLineImage"    ? w.FirstLineImage
                        : key == "ReadTycho"         ? w.ReadTycho
                                                     : w.AlgorithmToMesure;
        EXPECT_EQ(got, c.expected);
        // For a replaced line the expected text is put together, as in "KindOfFit=0 in the
        // settings list is outside 1 to 30; the default 1 is used"; for a removed line the table
        // holds the whole text. An empty result means no dialog at all.
        const std::string message =
            *c.line && *c.message ? std::string(c.line) + " in the settings list" + c.message : std::string(c.message);
        EXPECT_EQ(dlg.Messages(), message.empty() ? Lines{} : Lines{message});
        EXPECT_EQ(w.MinMagGSC, 9); // the other keys keep the list's values
        EXPECT_EQ(w.MaxPixelValue, 64000);
    }
}

// Text that does not parse and a value out of range get different messages. 1e5000 is beyond what
// an 80-bit long double can hold and counts as no number, while 1e30 is read and then fails the
// limit of 1000000.
TEST(SettAstromVar, BadRealsTakeTheirDefaultAndTheOtherKeysTheirValues)
{
    struct Case {
        const char* line; // replaces the key's line; a bare key drops it
        long double TSettAstromVar::*field;
        long double expected;
        const char* message;
    } const cases[] = {
        {"MinMagGSC", &TSettAstromVar::MinMagGSC, 9, "MinMagGSC is missing in /s.ini; the default 9.00 is used"},
        {"MinMagGSC=abc", &TSettAstromVar::MinMagGSC, 9,
         "MinMagGSC=abc in /s.ini is not a number; the default 9.00 is used"},
        {"MaxMagGSC=", &TSettAstromVar::MaxMagGSC, 16,
         "MaxMagGSC= in /s.ini is not a number; the default 16.00 is used"},
        {"MaxPosError=1e5000", &TSettAstromVar::MaxPosError, 0.4L,
         "MaxPosError=1e5000 in /s.ini is not a number; the default 0.40 is used"},
        {"MaxPosError=0", &TSettAstromVar::MaxPosError, 0.4L,
         "MaxPosError=0 in /s.ini is outside 0.01 to 4; the default 0.40 is used"},
        {"MaxPixelValue=1e30", &TSettAstromVar::MaxPixelValue, 64000,
         "MaxPixelValue=1e30 in /s.ini is outside 100 to 1000000; the default 64000 is used"},
        {"MaxPixelValue=99", &TSettAstromVar::MaxPixelValue, 64000,
         "MaxPixelValue=99 in /s.ini is outside 100 to 1000000; the default 64000 is used"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        kp::ScopedScriptedDialogs dlg;
        TSettAstromModel m;
        m.SetStringListToDefault();
        // ListSource takes the place of "the settings list" in the messages.
        m.ListSource = "/s.ini";
        // The wrong marker gives each case a second bad key: both complaints must come in one
        // dialog, joined by a line break, the marker first.
        m.List[0] = "valid=77";
        m.List.SetValue("MaxMagGSC", "17.5");
        m.List.SetValue("BoxSizeCentroid", "33");
        const std::string line = c.line;
        const int i = m.List.IndexOfName(line.substr(0, line.find('=')));
        if (line.find('=') == std::string::npos)
            m.List.Delete(i);
        else
            m.List[i] = line;
        m.StringListToVariables();
        EXPECT_EQ(m.Working.*c.field, c.expected);
        EXPECT_EQ(m.Working.valid, 123456);
        EXPECT_EQ(m.Working.BoxSizeCentroid, 33);
        // The MaxMagGSC case has overwritten the 17.5 set above, so there is nothing to compare.
        if (c.field != &TSettAstromVar::MaxMagGSC) {
            EXPECT_EQ(m.Working.MaxMagGSC, 17.5L);
        }
        // Each new image window reads the file again: one message all the same.
        m.StringListToVariables();
        EXPECT_EQ(dlg.Messages(),
                  Lines{"valid=77 in /s.ini is not 123456; the default 123456 is used\n" + std::string(c.message)});
    }
}

TEST(SettAstromVar, ProgramFileKeepsWhatTheSessionDidNotChange)
{
    kp::ScopedScriptedDialogs dlg;
    const ProgramSettingsFile file;
    Lines lines = kDefaultLines;
    lines[1] = "MinMagGSC=abc";
    // Here and in the pixel limit the number is the default in another spelling: 16 for 16.0 and
    // 64000.0 for 64000. A file rewritten from the working values would lose both spellings.
    lines[2] = "MaxMagGSC=16";
    lines[4] = "MaxPixelValue=64000.0";
    lines.insert(lines.begin() + 5, "Comment=mine");
    lines.pop_back(); // no MidExByRa
    file.Write(Crlf(lines));
    TSettAstromModel m;
    StartAsTheForm(m);
    EXPECT_EQ(dlg.Messages(), (Lines{"MinMagGSC=abc in " + file.path +
                                     " is not a number; the default 9.00 is used\nMidExByRa is missing in " +
                                     file.path + "; the default 0 is used"}));

    // The session changes one value; image lines 0 to 1000000000 are the
    // program's own, not the user's.
    m.Working.MaxPosError = 0.7L;
    // Lines whose value is the same as at the start keep their text, even the unreadable abc,
    // whose working value is still the fallback 9. The changed key is rewritten in place, and the
    // missing MidExByRa is appended with its default.
    m.SaveChangedSettings();
    Lines written = lines;
    written[3] = "MaxPosError=0.70";
    written.push_back("MidExByRa=0");
    EXPECT_EQ(kt::ReadFile(file.path), Crlf(written));

    // A value the user sets over the bad text replaces it.
    m.Working.MinMagGSC = 9.5L;
    m.SaveChangedSettings();
    written[1] = "MinMagGSC=9.50";
    EXPECT_EQ(kt::ReadFile(file.path), Crlf(written));
}

TEST(SettAstromVar, FirstStartWithoutTheProgramFile)
{
    kp::ScopedScriptedDialogs dlg;
    const ProgramSettingsFile file;
    TSettAstromModel m;
    // No list line carries this value, so the 1 shows that reading the defaults leaves it alone.
    m.Working.UsePlateConstants = 1;
    // What the form does at start.
    m.LoadStringList();
    m.StringListToVariables();
    m.SetImageLinesToDefault();
    // The missing file is reported once; no message follows about single keys, since the list then
    // holds the complete default lines.
    EXPECT_EQ(dlg.Messages(), Lines{" Can not open " + file.path + " - using defaults for Settings "});
    const TSettAstromVar& w = m.Working;
    ExpectDefaultLinesValues(w);
    EXPECT_EQ(w.FirstLineImage, 0); // not 510
    EXPECT_EQ(w.LastLineImage, 1000000000);
    EXPECT_EQ(w.UsePlateConstants, 1);

    // What the form does at the end: the file gets the list, CR LF each line.
    m.VariablesToStringList();
    m.SaveStringList();
    m.StringListToVariables();
    // The full write is used here, not SaveChangedSettings, so the three reals come out with two
    // decimals and the image line as the working 0, though the session changed none of them.
    Lines written = kDefaultLines;
    written[1] = "MinMagGSC=9.00";
    written[2] = "MaxMagGSC=16.00";
    written[3] = "MaxPosError=0.40";
    written[16] = "FirstLineImage=0";
    EXPECT_EQ(kt::ReadFile(file.path), Crlf(written));
}

// The marker is one key among others: without it, or with a wrong one, the
// file's values are the session's, and the end of the program writes only
// the marker, where it is missing.
TEST(SettAstromVar, ProgramFileWithoutItsMarkerKeepsItsValues)
{
    struct Case {
        const char* name;
        const char* marker; // the file's first line; "" none
        const char* message;
    } const cases[] = {
        {"no marker", "", "valid is missing in "},
        {"marker 1", "valid=1", "valid=1 in "},
        {"marker 999", "valid=999", "valid=999 in "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kp::ScopedScriptedDialogs dlg;
        const ProgramSettingsFile file;
        Lines lines = kDefaultLines;
        if (*c.marker)
            lines[0] = c.marker;
        else
            lines.erase(lines.begin());
        file.Write(Crlf(lines));
        TSettAstromModel m;
        StartAsTheForm(m);
        const std::string said = *c.marker ? " is not 123456" : "";
        EXPECT_EQ(dlg.Messages(), Lines{c.message + file.path + said + "; the default 123456 is used"});
        // The read corrects the working marker alone; the list still holds the file's lines, a
        // wrong marker included.
        EXPECT_EQ(m.List.Lines(), lines);
        EXPECT_EQ(m.Working.valid, 123456);
        ExpectDefaultLinesValues(m.Working);

        // What the form does at the end.
        dlg.Reset();
        m.SaveChangedSettings();
        EXPECT_EQ(dlg.Messages(), Lines{});
        // A wrong marker stays in the file: the working 123456 came from the read and is no change
        // of the session. A missing key is appended, which puts the marker last.
        if (!*c.marker)
            lines.push_back("valid=123456");
        EXPECT_EQ(kt::ReadFile(file.path), Crlf(lines));
    }
}

TEST(SettAstromVar, ImageFilesRoundTripInTheirOwnOrder)
{
    kp::ScopedScriptedDialogs dlg;
    kt::TempDir dir;
    const std::string in1 = dir.file("m42.in1");
    // LF line ends, another order, a foreign line.
    kt::WriteFile(in1, "KindOfFit=5\nUser note=x=y\nvalid=123456\nMinMagGSC=8.25\nMaxMagGSC=15\n"
                       "MaxPosError=0.5\nMaxPixelValue=60000\nBoxSizeCentroid=9\n");
    TSettAstromModel m;
    m.LoadStringList(in1);
    m.StringListToVariables();
    EXPECT_EQ(m.Working.KindOfFit, 5);
    EXPECT_EQ(m.Working.MinMagGSC, 8.25L);
    EXPECT_EQ(m.Working.BoxSizeCentroid, 9);
    EXPECT_EQ(m.Working.SqAperture, 7); // fallback of a missing key
    m.Working.SqAperture = 12;
    m.VariablesToStringList();
    const std::string out = dir.file("copy.in1");
    m.SaveStringList(out);
    const std::string text = kt::ReadFile(out);
    const std::string head =
        "KindOfFit=5\r\nUser note=x=y\r\nvalid=123456\r\nMinMagGSC=8.25\r\nMaxMagGSC=15.00\r\n"
        "MaxPosError=0.50\r\nMaxPixelValue=60000\r\nBoxSizeCentroid=9\r\nNeverUsePlateConstants=0\r\n";
    // The file's eight lines come first in their own order, the note with its second = intact, and
    // LF has become CR LF. The missing keys follow, starting with NeverUsePlateConstants, the
    // first default key the file lacks.
    EXPECT_EQ(text.substr(0, head.size()), head);
    EXPECT_NE(text.find("\r\nSqAperture=12\r\n"), std::string::npos);
    ASSERT_EQ(dlg.Messages().size(), 1u);
    EXPECT_NE(dlg.Messages()[0].find("SqAperture is missing in " + in1 + "; the default 7 is used"), std::string::npos);
    dlg.Reset();

    // A marker of 999: the read names it with the other bad keys, the file's
    // values are taken and the next write keeps them.
    kt::WriteFile(in1, "valid=999\r\nMinMagGSC=9\r\nMaxMagGSC=15\r\nMaxPosError=0.5\r\nMaxPixelValue=60000\r\n");
    m.LoadStringList(in1);
    m.StringListToVariables();
    EXPECT_EQ(m.Working.valid, 123456);
    // The read has already put 123456 into the working marker, so the writer goes ahead; with 999
    // still there it would reset everything to defaults.
    m.VariablesToStringList();
    const Lines messages = dlg.Messages();
    ASSERT_EQ(messages.size(), 1u);
    const std::string said = "valid=999 in " + in1 + " is not 123456; the default 123456 is used\nNeverUse";
    // The prefix ends in the first letters of the next complaint, which shows that the marker and
    // the missing keys share one dialog.
    EXPECT_EQ(messages[0].substr(0, said.size()), said);
    EXPECT_EQ(m.List.Values("MaxMagGSC"), "15.00");
    EXPECT_EQ(m.List.Values("MaxPosError"), "0.50");
}

TEST(SettAstromVar, MissingAndUnwritableFiles)
{
    kp::ScopedScriptedDialogs dlg;
    kt::TempDir dir;
    TSettAstromModel m;
    m.Working.BoxSizeCentroid = 33;
    m.Working.UsePlateConstants = 1;
    m.List.Add("x=1");
    const std::string missing = dir.file("none.in1");
    // A named file that cannot be opened resets both sides at once: the list to the default lines,
    // the working values to their own defaults. The box is therefore 7 without a read of the list,
    // where the list says 11.
    m.LoadStringList(missing);
    EXPECT_EQ(dlg.Messages(),
              Lines{" Can not open " + missing +
                    " - using defaults for Settings  - TFormSettAstrom::LoadStringList(AnsiString FileName)"});
    EXPECT_EQ(m.List.Lines(), kDefaultLines);
    EXPECT_EQ(m.Working.BoxSizeCentroid, 7);
    EXPECT_EQ(m.Working.UsePlateConstants, 1);

    const std::string old = dir.file("old.in1");
    kt::WriteFile(old, "valid=1\r\n");
    const std::string blocked = dir.file("old.in1/inside.in1"); // below a file: cannot be created
    EXPECT_THROW(m.SaveStringList(blocked), std::runtime_error);
    EXPECT_EQ(kt::ReadFile(old), "valid=1\r\n");
}

TEST(SettAstromVar, CopiesToAndFromTheAttachedRecord)
{
    kp::ScopedScriptedDialogs dlg;
    TSettAstromModel m;
    m.GetVariablesFromSettAstromVar();
    m.SetVariablesInSettAstromVar();
    const std::string none = " Can not store Settings Astrometry , TFormSettAstrom sav=NULL";
    EXPECT_EQ(dlg.Messages(), (Lines{none, none}));

    dlg.Reset();
    TSettAstromVar first, second;
    first.valid = 5; // copied all the same, valid included
    first.BoxSizeCentroid = 21;
    first.UsePlateConstants = 1;
    // The model keeps a pointer, not a copy: the later change of first.valid is seen by the next
    // call without attaching again.
    m.SetSettAstromVar(&first);
    m.GetVariablesFromSettAstromVar();
    EXPECT_EQ(m.Working.valid, 123456); // the list write has reset the wrong marker
    // The copy complains about the marker and still goes on; writing the list then finds the 5 and
    // complains too. The order of the two messages follows from that.
    EXPECT_EQ(dlg.Messages(),
              (Lines{" Error in TFormSettAstrom::GetVariablesFromSettAstromVar() ",
                     " Error asigning Variables to string list in  TFormSettAstrom::VariablesToStringList() "}));

    dlg.Reset();
    first.valid = 123456;
    m.GetVariablesFromSettAstromVar();
    EXPECT_EQ(m.Working.BoxSizeCentroid, 21);
    EXPECT_EQ(m.Working.UsePlateConstants, 1);
    EXPECT_EQ(m.List.Values("BoxSizeCentroid"), "21");
    m.SetSettAstromVar(&second);
    m.Working.valid = 42;
    m.SetVariablesInSettAstromVar();
    EXPECT_EQ(dlg.Messages(), Lines{" Error in TFormSettAstrom::SetVariablesInSettAstromVar() "});
    EXPECT_EQ(second.valid, 42);
    // The 21 went from the first record through the working values into the second, and the wrong
    // marker did not stop it.
    EXPECT_EQ(second.BoxSizeCentroid, 21);

    // Closing a window whose record is not the last attached changes nothing;
    // closing the one attached last clears both references.
    m.ReleaseSettAstromVar(&first);
    // The release compares addresses, so a late close of an older window cannot detach the current
    // one.
    EXPECT_EQ(m.Attached, &second);
    m.ReleaseSettAstromVar(&second);
    EXPECT_EQ(m.Attached, nullptr);
    EXPECT_EQ(m.AttachedLast, nullptr);
}
