// Header lines from the details, reading them back, sorting a loaded report
// and saving it.
#include "report/ReportTexts.h"

#include "platform/ScriptedDialogs.h"
#include "report/ReportFiles.h"
#include "support/ReportSample.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// Every field filled, as a start from which the tests empty what they need. The two blanks before
// the measurer's name are part of the value: they must appear after the keyword and its own blank,
// and survive reading back.
MPCDetais Filled()
{
    MPCDetais d;
    d.COD = "500";
    d.CON1 = "A. Observer, Somewhere";
    d.CON2 = "[observer@example.org]";
    d.OBS = "A. Observer";
    d.MEA = "  B. Measurer";
    d.TEL = "0.5-m reflector + CCD";
    d.NET = "GSC-1.1";
    d.ACK = "Created 18.12.2026 20:00:00";
    d.AC2 = "second@example.org";
    return d;
}

TEST(DetaisText, AllFieldsFilled)
{
    // Takes the place of the message boxes while it is in scope and records each call. An empty
    // record at the end proves that no message was shown.
    kp::ScopedScriptedDialogs dialogs;
    EXPECT_EQ(BuildDetaisText(Filled()).Lines(),
              (Lines{"COD 500", "CON A. Observer, Somewhere", "CON [observer@example.org]", "OBS A. Observer",
                     "MEA   B. Measurer", "TEL 0.5-m reflector + CCD", "NET GSC-1.1", "ACK Created 18.12.2026 20:00:00",
                     "AC2 second@example.org"}));
    EXPECT_TRUE(dialogs.calls.empty());
}

TEST(DetaisText, OptionalFieldsLeftOutSilently)
{
    kp::ScopedScriptedDialogs dialogs;
    MPCDetais d = Filled();
    // These five may be empty: each then drops its own line, and no line with a bare keyword is
    // left behind.
    d.CON2 = d.MEA = d.TEL = d.NET = d.AC2 = "";
    EXPECT_EQ(BuildDetaisText(d).Lines(),
              (Lines{"COD 500", "CON A. Observer, Somewhere", "OBS A. Observer", "ACK Created 18.12.2026 20:00:00"}));
    EXPECT_TRUE(dialogs.calls.empty());
}

TEST(DetaisText, MissingRequiredFieldsAreNamedInOrder)
{
    kp::ScopedScriptedDialogs dialogs;
    MPCDetais d = Filled();
    // A missing required field drops its line and shows one message, but does not stop the
    // building. The other lines still come out, and the messages follow the order of the fields.
    d.COD = d.OBS = d.ACK = "";
    EXPECT_EQ(BuildDetaisText(d).Lines(),
              (Lines{"CON A. Observer, Somewhere", "CON [observer@example.org]", "MEA   B. Measurer",
                     "TEL 0.5-m reflector + CCD", "NET GSC-1.1", "AC2 second@example.org"}));
    EXPECT_EQ(dialogs.Messages(), (Lines{"observatory code must be filled in ", "Observers must be filled in ",
                                         "acknowledge must be filled in "}));
}

// The cases below address this sample by position, counted from 0: 3 is the CON line that fills
// the first contact field, 5 is MEA, 6 is TEL, and 10 is the place for AC2. A change to the
// sample's order must be followed there.
const Lines kHeader = kt::SampleReportHeader();

kp::TStringList ListOf(const Lines& lines)
{
    kp::TStringList l;
    for (const std::string& s : lines)
        l.Add(s);
    return l;
}

TEST(DetaisText, BuiltOnTheCurrentTextChangesOnlyTheFieldsLines)
{
    struct Case {
        const char* name;
        std::function<void(MPCDetais&)> edit;
        Lines expected;
    };
    // The list is taken by value in this and the next two helpers, so each works on a copy and
    // kHeader stays as it is for the following cases.
    auto with = [](Lines l, size_t at, const std::string& line) {
        l[at] = line;
        return l;
    };
    auto without = [](Lines l, size_t at) {
        l.erase(l.begin() + static_cast<long>(at));
        return l;
    };
    auto inserted = [](Lines l, size_t at, const std::string& line) {
        l.insert(l.begin() + static_cast<long>(at), line);
        return l;
    };
    // A changed field replaces its line where it stands, an emptied one removes it, and a new one
    // is inserted at its place in the order. The first case shows that header lines which no field
    // holds come through unchanged.
    const Case cases[] = {
        {"nothing edited", [](MPCDetais&) {}, kHeader},
        {"telescope", [](MPCDetais& d) { d.TEL = "0.5-m"; }, with(kHeader, 6, "TEL 0.5-m")},
        // The first contact field was read from the third CON line, as reading does.
        {"first contact", [](MPCDetais& d) { d.CON1 = "[new@example.org]"; },
         with(kHeader, 3, "CON [new@example.org]")},
        {"measurer emptied", [](MPCDetais& d) { d.MEA.clear(); }, without(kHeader, 5)},
        {"second address added after ACK", [](MPCDetais& d) { d.AC2 = "two@example.org"; },
         inserted(kHeader, 10, "AC2 two@example.org")},
    };
    for (const Case& c : cases) {
        kp::ScopedScriptedDialogs dialogs;
        MPCDetais d;
        // The fields are read from the same header that is then passed to BuildDetaisText. This
        // way a difference between the fields and the text can only come from the edit.
        GetEditFieldsFromReport(ListOf(kHeader), d);
        c.edit(d);
        EXPECT_EQ(BuildDetaisText(d, ListOf(kHeader)).Lines(), c.expected) << c.name;
        EXPECT_TRUE(dialogs.calls.empty()) << c.name;
    }

    // Only lines the fields do not hold: the fields' lines come first, in order.
    kp::ScopedScriptedDialogs dialogs;
    // There is no existing line to replace here, so all the fields' lines are new. The COM line
    // and the empty line behind it must both be kept.
    MPCDetais d = Filled();
    d.CON2 = d.MEA = d.TEL = d.NET = d.AC2 = "";
    EXPECT_EQ(BuildDetaisText(d, ListOf({"COM kept", ""})).Lines(),
              (Lines{"COD 500", "CON A. Observer, Somewhere", "OBS A. Observer", "ACK Created 18.12.2026 20:00:00",
                     "COM kept", ""}));
}

TEST(DetaisText, FieldsReadBack)
{
    kp::ScopedScriptedDialogs dialogs;
    // Reading has to undo the building field by field. The two CON lines are told apart only by
    // their order, so the first must return to CON1 and the second to CON2.
    const MPCDetais written = Filled();
    MPCDetais read;
    GetEditFieldsFromReport(BuildDetaisText(written), read);
    EXPECT_EQ(read.COD, written.COD);
    EXPECT_EQ(read.CON1, written.CON1);
    EXPECT_EQ(read.CON2, written.CON2);
    EXPECT_EQ(read.OBS, written.OBS);
    EXPECT_EQ(read.MEA, written.MEA);
    EXPECT_EQ(read.TEL, written.TEL);
    EXPECT_EQ(read.NET, written.NET);
    EXPECT_EQ(read.ACK, written.ACK);
    EXPECT_EQ(read.AC2, written.AC2);
}

TEST(DetaisText, ReadBackEdgeCases)
{
    kp::TStringList text;
    // One CON line goes to the first contact field; a bare keyword reads empty;
    // a lower-case keyword is no header line; fields without a line keep their text.
    text.SetText("\r\nCON only contact\r\nOBS\r\ntel small\r\nCOD 500\r\n");
    MPCDetais d;
    // Old texts in the fields tell two outcomes apart: OBS has a line without text and is emptied,
    // while CON2 and TEL have no valid line and keep what they had.
    d.CON2 = "kept";
    d.OBS = "old";
    d.TEL = "old telescope";
    GetEditFieldsFromReport(text, d);
    EXPECT_EQ(d.CON1, "only contact");
    EXPECT_EQ(d.CON2, "kept");
    EXPECT_EQ(d.OBS, "");
    EXPECT_EQ(d.TEL, "old telescope");
    EXPECT_EQ(d.COD, "500");
}

TEST(ReportLines, SortedIntoHeaderAndObservations)
{
    struct Row {
        bool detais;
        const char* line;
    };
    // A header line is three capitals followed by a blank or by the end of the line, whether the
    // keyword is known or not; blank lines count as well. CODE has a fourth letter and Cod has
    // small ones, so both fail. Observations can begin with capitals too, as J013S and C3456 do,
    // but a digit follows the first one.
    const Row rows[] = {
        {true, "COD 500"},
        {true, "CON A. Observer"},
        {true, "COM Long-exposure trail"},
        {true, "AC2"},
        {true, ""},
        {true, "   "},
        {false, "CODE 5"},
        {true, "XYZ a header line typed by hand"},
        {false, "Cod 500"},
        //                1         2         3         4         5         6         7         8
        //       12345678901234567890123456789012345678901234567890123456789012345678901234567890
        {false, "00500         C2000 03 26.12345618 20 29.630+45 07 24.44         16.30R      500"},
        {false, "     A00001   C2000 03 26.12345618 20 29.63 +45 07 24.4          16.3 R      500"},
        {false, "0001P         C2000 03 26.12345618 20 29.630+45 07 24.44         16.30T      500"},
        {false, "J013S         C2000 03 26.12345618 20 29.630+45 07 24.44         16.30R      500"},
        {false, "C3456         C2000 03 26.12345618 20 29.630+45 07 24.44         16.30R      500"},
    };
    kp::TStringList report, detais, objects;
    for (const Row& r : rows) {
        EXPECT_EQ(IsDetaisLine(r.line), r.detais) << "'" << r.line << "'";
        report.Add(r.line);
    }
    // The header ends at the first line that is none: what follows stays in
    // its place among the observations, header line or not.
    SortReportLines(report, detais, objects);
    EXPECT_EQ(detais.Count(), 6);
    EXPECT_EQ(objects.Count(), 8);
    EXPECT_EQ(objects[0], "CODE 5");
    EXPECT_EQ(JoinReport(detais, objects).Lines(), report.Lines());
}

TEST(ReportLines, SavedReportLoadsBackWithEveryObservation)
{
    kp::ScopedScriptedDialogs dialogs;
    kt::TempDir dir;
    const kp::TStringList detais = BuildDetaisText(Filled());
    kp::TStringList objects;
    //                    1         2         3         4         5         6         7         8
    //           12345678901234567890123456789012345678901234567890123456789012345678901234567890
    objects.Add("00500         C2000 03 26.12345618 20 29.630+45 07 24.44         16.30R      500");
    objects.Add("0001P         C2000 03 26.12345618 20 29.630+45 07 24.44         16.30T      500");
    objects.Add("J013S         C2000 03 26.12345618 20 29.630+45 07 24.44         16.30R      500");
    const std::string path = dir.file("report.txt");
    // One line for each kind of object goes through the file, since a satellite's line starts with
    // a letter and must not be taken for a header line on the way back.
    SaveReportFile(JoinReport(detais, objects), path);
    const std::string bytes = kt::ReadFile(path);
    EXPECT_EQ(bytes.substr(0, 9), "COD 500\r\n");
    // The last line is closed with CR LF too, and reading must not turn that into an extra empty
    // line.
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");

    kp::TStringList loaded, detaisBack, objectsBack;
    loaded.LoadFromFile(path);
    SortReportLines(loaded, detaisBack, objectsBack);
    EXPECT_EQ(detaisBack.Lines(), detais.Lines());
    EXPECT_EQ(objectsBack.Lines(), objects.Lines());
}

TEST(ReportLines, AppendSkipsAnEqualLine)
{
    kp::TStringList objects;
    // The whole text is compared and case matters, so 00500 A is a new line beside 00500 a. The
    // result tells whether the line was added.
    EXPECT_TRUE(AppendObservationLine(objects, "00500 a"));
    EXPECT_FALSE(AppendObservationLine(objects, "00500 a"));
    EXPECT_TRUE(AppendObservationLine(objects, "00500 A"));
    EXPECT_EQ(objects.Lines(), (Lines{"00500 a", "00500 A"}));
}

TEST(ReportFile, OverwriteQuestion)
{
    kt::TempDir dir;
    {
        kp::ScopedScriptedDialogs dialogs;
        // Without an existing file there is nothing to overwrite, so the answer is true and no
        // question is asked.
        EXPECT_TRUE(ConfirmOverwriteReport(dir.file("new.txt")));
        EXPECT_TRUE(dialogs.calls.empty());
    }
    kt::WriteFile(dir.file("old.txt"), "old report\r\n");
    struct Answer {
        int answer;
        bool go;
    };
    // Only Yes lets the save go on. No and Cancel have the same effect, and both are followed by a
    // second message.
    for (const Answer a : {Answer{kp::mrYes, true}, {kp::mrNo, false}, {kp::mrCancel, false}}) {
        kp::ScopedScriptedDialogs dialogs;
        // The answer has to be queued before the call, because the question is answered from this
        // list while ConfirmOverwriteReport runs.
        dialogs.boxAnswers.push_back(a.answer);
        EXPECT_EQ(ConfirmOverwriteReport(dir.file("old.txt")), a.go);
        ASSERT_FALSE(dialogs.calls.empty());
        EXPECT_EQ(dialogs.calls[0].text, " File exists, overwrite ? ");
        EXPECT_EQ(dialogs.calls[0].buttons, kp::TButtons::YesNoCancel);
        const Lines expected =
            a.go ? Lines{" File exists, overwrite ? "} : Lines{" File exists, overwrite ? ", " Stoped "};
        EXPECT_EQ(dialogs.Messages(), expected);
    }
    // Even after a Yes the old text is still there: the function only asks, and writing is left to
    // SaveReportFile.
    EXPECT_EQ(kt::ReadFile(dir.file("old.txt")), "old report\r\n");
}

TEST(ReportFile, FailedSaveRaises)
{
    kt::TempDir dir;
    // A plain file used as if it were a directory makes it impossible to create r.txt below it,
    // whatever rights the test runs with. The failure must reach the caller as an exception.
    kt::WriteFile(dir.file("blocker"), "x");
    kp::TStringList report;
    report.Add("COD 500");
    EXPECT_THROW(SaveReportFile(report, dir.file("blocker") + "/r.txt"), EFCreateError);
}

} // namespace
