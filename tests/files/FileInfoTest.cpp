// The header object and the SBIG ST-x header file: default header, reading,
// writing in place, limits, refusals of bad files, the default header file.
#include "files/FileInfo.h"
#include "files/FitsFileInfo.h"
#include "platform/NumText.h"
#include "platform/Paths.h"
#include "platform/ScriptedDialogs.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

// The blanks at both ends belong to the message, which is compared as a whole.
const std::string kNotValid = " TFileInfo is not a valid object ";

// The 2048 header bytes of the given text lines, each ended as `lineEnd`.
std::string HeaderBytes(const std::vector<std::string>& lines, const std::string& lineEnd = "\n\r")
{
    // The default ending is line feed before carriage return, the order this header format uses.
    // Callers pass another ending to see how the reader copes with it.
    std::string t;
    for (const auto& l : lines)
        t += l + lineEnd;
    // Fills up with zero bytes to the fixed header size. Text longer than that would be cut here,
    // so the lines passed in must fit.
    t.resize(TFileInfo::SbigHeaderSize, '\0');
    return t;
}

// The default header in the file's own form ("key = value"), with the
// given size and kind line.
std::vector<std::string> FileLines(int width = 4, int height = 3, const std::string& kind = "SBIG ST-7 Image")
{
    // Starting from a default object keeps these lines in step with the default header, so only
    // the size and the kind line differ.
    TFileInfo fi;
    fi.SetWidth(width);
    fi.SetHeight(height);
    fi.Items[0] = kind;
    std::vector<std::string> out;
    for (const std::string& l : fi.Items.Lines()) {
        std::string f;
        // Every equals sign gets its blanks, also one inside a value: "User_4=Y2KYear=2002"
        // becomes "User_4 = Y2KYear = 2002", just as the writer puts it.
        for (char c : l)
            f += c == '=' ? std::string(" = ") : std::string(1, c);
        out.push_back(f);
    }
    return out;
}

// The lines with the one starting with `key` replaced by `raw` (removed when empty).
std::vector<std::string> With(std::vector<std::string> lines, const std::string& key, const std::string& raw)
{
    // The blank after the key keeps "User_1" from matching a longer key that starts the same way.
    // The comparison with the whole line is for "End", which has no value.
    for (auto it = lines.begin(); it != lines.end(); ++it)
        if (it->rfind(key + " ", 0) == 0 || *it == key) {
            if (raw.empty())
                lines.erase(it);
            else
                *it = raw;
            // Only the first match is changed. Leaving the loop is also required after the erase,
            // which makes the iterator invalid.
            break;
        }
    return lines;
}

// Pixel bytes that hold every byte value, so a changed byte shows.
std::string PixelBytes(int width, int height)
{
    // The value is 256 * i + i + 3 cut to 16 bits, stored low byte first. Pixel 0 gives 3 and the
    // bytes 03 00, pixel 1 gives 260 and 04 01, and pixel 255 gives 65538, which wraps to 2.
    std::string p;
    for (int i = 0; i < width * height; ++i) {
        const uint16_t v = static_cast<uint16_t>(i * 257 + 3);
        p += static_cast<char>(v & 0xFF);
        p += static_cast<char>(v >> 8);
    }
    return p;
}

// Gives the lines as a copy, so a comparison or snapshot does not depend on later changes to the
// object.
std::vector<std::string> Lines(const TFileInfo& fi)
{
    return fi.Items.Lines();
}

// Later tests build on these positions and sizes: the kind line at 0, "End" at 41, and the
// estimate of 831. A changed default header therefore has to be followed through their worked
// numbers too.
TEST(FileInfo, NewObjectHoldsTheDefaultHeader)
{
    TFileInfo fi;
    ASSERT_EQ(fi.Items.Count(), 42);
    EXPECT_EQ(fi.Items[0], "SBIG ST-7 Image");
    EXPECT_EQ(fi.Items[7], "Note=Sekunden je Reihe 0.17140030555676");
    EXPECT_EQ(fi.Items[27], "User_4=Y2KYear=2002");
    EXPECT_EQ(fi.Items[41], "End");
    // The default header's size estimate, as the format's own figure.
    EXPECT_EQ(fi.GetItemsSize(), 831);
    EXPECT_TRUE(fi.IsValidQuiet());
    EXPECT_EQ(fi.HeaderSize, 2048);
    EXPECT_EQ(fi.IsFits, 0);
    EXPECT_EQ(fi.Instrument, "CCD");
    EXPECT_EQ(fi.ImageBytes, 0);
    EXPECT_TRUE(fi.FileName.empty());
    EXPECT_EQ(fi.FitsItems.Count(), 0);
}

// Follows the default header to disk and back. The file form differs from the one in memory, with
// blanks around each equals sign and zero bytes behind the text, so both the raw bytes and the
// lines read back are checked.
TEST(FileInfo, DefaultHeaderWritesAndReadsBack)
{
    kp::ScopedScriptedDialogs dlg;
    kt::TempDir dir;
    const std::string name = dir.file("new.st7");
    TFileInfo fi;
    // The second argument 0 asks before an existing file is overwritten; other tests pass 1 to
    // write without the question.
    ASSERT_EQ(fi.WriteFileInfo(name, 0), 0);
    EXPECT_TRUE(dlg.calls.empty()); // a new file asks nothing

    const std::string bytes = kt::ReadFile(name);
    ASSERT_EQ(bytes.size(), 2048u);
    EXPECT_EQ(bytes.find('\0'), 828u); // text length of the default header
    EXPECT_EQ(bytes.substr(0, 36), "SBIG ST-7 Image\n\rFile_version = 3\n\rD");
    EXPECT_NE(bytes.find("\n\rUser_4 = Y2KYear = 2002\n\r"), std::string::npos);
    // "End" and its line ending take the last five of the 828 text bytes, and from there on the
    // header holds only zero bytes.
    EXPECT_EQ(bytes.substr(828 - 5, 5), "End\n\r");
    EXPECT_EQ(bytes.find_first_not_of('\0', 828), std::string::npos);

    TFileInfo back;
    // Gives the object something to lose, so equal lines afterwards show that reading replaced the
    // header and did not merge into it.
    back.SetObserver("someone else");
    ASSERT_EQ(back.ReadFileInfo(name), 0);
    EXPECT_EQ(Lines(back), Lines(TFileInfo()));
    EXPECT_EQ(back.FileName, name);
    EXPECT_DOUBLE_EQ(back.ExposureSeconds, -9.99);
    EXPECT_DOUBLE_EQ(back.EachExposureSeconds, -9.99);
    // Computed from the header's dimensions at two bytes a pixel, 4383450 in all, and not from the
    // file, which ends after its 2048 header bytes.
    EXPECT_EQ(back.ImageBytes, 2865.0L * 765 * 2);
    EXPECT_TRUE(dlg.calls.empty());
}

// The pixels start at byte 2048, so saving a header has to overwrite the first block in place and
// must neither cut nor rebuild the rest of the file.
TEST(FileInfo, RewritingTheHeaderKeepsEveryPixelByte)
{
    kp::ScopedScriptedDialogs dlg;
    kt::TempDir dir;
    const std::string name = dir.file("image.st7");
    const std::string pixels = PixelBytes(40, 30);
    kt::WriteFile(name, HeaderBytes(FileLines(40, 30)) + pixels);

    TFileInfo fi;
    ASSERT_EQ(fi.ReadFileInfo(name), 0);
    // A longer observer and a deleted note move all the text behind them, yet the header block has
    // to keep its size.
    fi.SetObserver("A much longer observer name than before");
    fi.SetNote("");

    // Cancel at the overwrite question: nothing written, and the header does
    // not take the name it was not written to.
    TFileInfo other;
    // Cancel gives -2, which a caller can tell from the -1 of a failed write.
    dlg.boxAnswers = {kp::mrCancel};
    EXPECT_EQ(other.WriteFileInfo(name, 0), -2);
    ASSERT_EQ(dlg.calls.size(), 1u);
    EXPECT_EQ(dlg.calls[0].text, "File exists, overwrite? ");
    EXPECT_EQ(dlg.calls[0].caption, "Overwrite?");
    EXPECT_EQ(dlg.calls[0].buttons, kp::TButtons::OKCancel);
    EXPECT_TRUE(other.FileName.empty());
    EXPECT_EQ(kt::ReadFile(name).substr(2048), pixels);

    dlg.Reset();
    dlg.boxAnswers = {kp::mrOk};
    ASSERT_EQ(fi.WriteFileInfo(name, 0), 0);
    const std::string after = kt::ReadFile(name);
    // The length is checked first, since a truncated or extended file is the likeliest damage from
    // opening it in the wrong mode.
    ASSERT_EQ(after.size(), 2048 + pixels.size());
    EXPECT_EQ(after.substr(2048), pixels);

    TFileInfo back;
    ASSERT_EQ(back.ReadFileInfo(name), 0);
    EXPECT_EQ(back.GetObserver(), "A much longer observer name than before");
    EXPECT_EQ(Lines(back), Lines(fi));
}

// How the reader turns the file's bytes into lines.
struct ReaderCase {
    // Also serves as the file name, so each row reads a file of its own.
    const char* name;
    std::string bytes;
    // Runs only after a successful read and looks at the lines that the row is about.
    std::function<void(const TFileInfo&)> check;
    // The complete list of dialogs expected, so an empty one means the file is read in silence.
    std::vector<std::string> messages;
};

// The rows differ from a regular header in one detail each, and each of them must still be read
// with result 0, even the one that raises a question about the file type.
TEST(FileInfo, ReaderTurnsBytesIntoLines)
{
    auto lines = FileLines();
    auto withCtrlZ = lines;
    withCtrlZ.push_back("\x1A");
    // The reader expects line feed before carriage return, so the reverse order leaves an empty
    // line after each item. A blank in front of "=" makes it skip one byte behind the sign as
    // well: "Observer =Smith" loses its S, while "Observer= Smith" has no blank in front and keeps
    // the one behind.
    const std::vector<ReaderCase> cases = {
        {"CrLfGivesEmptyLines",
         HeaderBytes(lines, "\r\n"),
         [](const TFileInfo& fi) {
             EXPECT_EQ(std::vector<std::string>(fi.Items.Lines().begin(), fi.Items.Lines().begin() + 4),
                       (std::vector<std::string>{"SBIG ST-7 Image", "", "File_version=3", ""}));
         },
         {}},
        {"BlankOnlyBeforeEqualsLosesFirstValueByte",
         HeaderBytes(With(lines, "Observer", "Observer =Smith")),
         [](const TFileInfo& fi) { EXPECT_EQ(fi.GetObserver(), "mith"); },
         {}},
        {"BlankOnlyAfterEqualsStays",
         HeaderBytes(With(lines, "Observer", "Observer= Smith")),
         [](const TFileInfo& fi) { EXPECT_EQ(fi.GetObserver(), " Smith"); },
         {}},
        {"ValueWithEqualsSurvives",
         HeaderBytes(lines),
         [](const TFileInfo& fi) { EXPECT_EQ(fi.Items[27], "User_4=Y2KYear=2002"); },
         {}},
        // RampEnd comes before "End": only the line "End" counts.
        {"CtrlZAfterEndIsDropped",
         HeaderBytes(withCtrlZ),
         [](const TFileInfo& fi) {
             EXPECT_EQ(fi.Items.Count(), 42);
             EXPECT_EQ(fi.Items[41], "End");
         },
         {}},
        {"NoEndIsReadWithAMessage",
         HeaderBytes(With(lines, "End", "")),
         [](const TFileInfo& fi) {
             // Nothing else is missing from this header, so no item is inserted and "End" is not
             // added either.
             EXPECT_EQ(fi.Items.Count(), 41);
             EXPECT_EQ(fi.Items[40], "RampEnd=-999");
         },
         {" Is this realy a *.st? file (SBIG file format?) "}},
    };
    kt::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kp::ScopedScriptedDialogs dlg;
        const std::string name = dir.file(std::string(c.name) + ".st7");
        kt::WriteFile(name, c.bytes);
        TFileInfo fi;
        ASSERT_EQ(fi.ReadFileInfo(name), 0);
        c.check(fi);
        EXPECT_EQ(dlg.Messages(), c.messages);
    }
}

// Reading also completes the header. With both "End" and User_1 taken out, the new User_1 line
// needs an "End" to stand in front of, so one is added first.
TEST(FileInfo, HeaderWithoutEndGetsOneBeforeTheFirstNewItem)
{
    kp::ScopedScriptedDialogs dlg;
    kt::TempDir dir;
    const std::string name = dir.file("noend.st7");
    kt::WriteFile(name, HeaderBytes(With(With(FileLines(), "End", ""), "User_1", "")));
    TFileInfo fi;
    ASSERT_EQ(fi.ReadFileInfo(name), 0);
    EXPECT_EQ(fi.Items[fi.Items.Count() - 2], "User_1=-");
    EXPECT_EQ(fi.Items[fi.Items.Count() - 1], "End");
}

// A file that must be refused: the message, -1, the header as it was, the
// file untouched.
struct BadFile {
    // Names the file, and "Missing" is also the one name for which the loop creates no file.
    const char* name;
    std::string bytes;                 // empty: the file does not exist
    // Each "{file}" stands for the full path, which is known only once the temporary folder
    // exists.
    std::vector<std::string> messages; // empty: some clear message
};

// The generator's sequence is fixed by the C++ standard, so a given seed yields the same bytes on
// every platform and a failure can be repeated. Taking the low eight bits directly avoids the
// distributions, whose results may differ between libraries.
std::string Garbage(size_t n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    for (auto& c : s)
        c = static_cast<char>(gen() & 0xFF);
    return s;
}

// A refusal must leave the object as if the call had not been made. Each row therefore reads a
// good file first, then the bad one, and compares everything the first read had set.
TEST(FileInfo, BadFilesAreRefusedAndChangeNothing)
{
    const std::string size = " Not a possible image size in the File Info: Width ";
    // The short file has 2047 bytes, one less than a header. The absurd sizes still fit an int, so
    // it is the size check that stops them, while 99999999999 already fails as a number. The
    // all-zero file gets two messages, because the missing "End" only raises a question and the
    // missing Exposure is what ends the read.
    const std::vector<BadFile> cases = {
        {"Missing", "", {"Can not open File"}},
        {"Short", HeaderBytes(FileLines()).substr(0, 2047), {" Can not read File"}},
        {"Empty", std::string(), {" Can not read File"}},
        {"ZeroHeight", HeaderBytes(FileLines(4, 0)), {size + "4, Height 0 "}},
        {"NegativeWidth", HeaderBytes(FileLines(-5, 3)), {size + "-5, Height 3 "}},
        {"AbsurdWidth", HeaderBytes(FileLines(2000000000, 3)), {size + "2000000000, Height 3 "}},
        {"AbsurdSize", HeaderBytes(FileLines(1000000, 2000000000)), {size + "1000000, Height 2000000000 "}},
        {"HeightNotANumber",
         HeaderBytes({"ST-7 Image", "Exposure = 1", "Height = abc", "Width = 4", "End"}),
         {"Height=abc in {file} is not a whole number"}},
        {"HeightTooLargeForAnInt",
         HeaderBytes({"ST-7 Image", "Exposure = 1", "Height = 99999999999", "Width = 4", "End"}),
         {"Height=99999999999 in {file} is not a whole number"}},
        {"ExposureMissing",
         HeaderBytes({"ST-7 Image", "Height = 3", "Width = 4", "End"}),
         {"Exposure= in {file} is not a whole number"}},
        {"BinaryGarbage", Garbage(4096, 7), {}},
        {"AllZero",
         std::string(4096, '\0'),
         {" Is this realy a *.st? file (SBIG file format?) ", "Exposure= in {file} is not a whole number"}},
    };
    kt::TempDir dir;
    const std::string good = dir.file("good.st7");
    kt::WriteFile(good, HeaderBytes(FileLines(40, 30)) + PixelBytes(40, 30));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kp::ScopedScriptedDialogs dlg;
        TFileInfo fi;
        ASSERT_EQ(fi.ReadFileInfo(good), 0);
        // A full copy made after the good read, against which the lines, the image size and the
        // exposure are compared.
        const TFileInfo before = fi;
        const std::string name = dir.file(std::string(c.name) + ".st7");
        // Decided by the name and not by empty bytes, because the row "Empty" needs a file that
        // exists with a length of 0.
        const bool exists = std::string(c.name) != "Missing";
        if (exists)
            kt::WriteFile(name, c.bytes);
        // Drops whatever the good read may have recorded, so the messages below belong to the bad
        // file alone.
        dlg.Reset();

        EXPECT_EQ(fi.ReadFileInfo(name), -1);
        // For the garbage row the wording depends on the bytes, so it is enough that the user is
        // told something.
        if (c.messages.empty())
            EXPECT_FALSE(dlg.Messages().empty());
        else {
            std::vector<std::string> expected = c.messages;
            for (std::string& m : expected)
                if (const size_t at = m.find("{file}"); at != std::string::npos)
                    m.replace(at, 6, name);
            EXPECT_EQ(dlg.Messages(), expected);
        }
        EXPECT_EQ(Lines(fi), Lines(before));
        EXPECT_EQ(fi.FileName, good);
        EXPECT_EQ(fi.HeaderSize, 2048);
        EXPECT_EQ(fi.ImageBytes, before.ImageBytes);
        EXPECT_EQ(fi.ExposureSeconds, before.ExposureSeconds);
        // The file is compared too, since reading must not repair or create anything on disk.
        if (exists)
            EXPECT_EQ(kt::ReadFile(name), c.bytes);
        else
            EXPECT_FALSE(std::filesystem::exists(name));
    }
}

// The 10 bytes behind the header are fewer than the 24 that 4 by 3 plain pixels would take. The
// header read accepts them all the same and only reports the kind.
TEST(FileInfo, CompressedFileReadsAndSaysSo)
{
    kp::ScopedScriptedDialogs dlg;
    kt::TempDir dir;
    const std::string name = dir.file("packed.st7");
    const std::string bytes = HeaderBytes(FileLines(4, 3, "ST-7 Compressed Image")) + std::string(10, '\x55');
    kt::WriteFile(name, bytes);
    TFileInfo fi;
    ASSERT_EQ(fi.ReadFileInfo(name), 0);
    EXPECT_TRUE(fi.IsCompressed());
    EXPECT_EQ(kt::ReadFile(name), bytes);
}

// Two limits guard an insertion: the estimate must stay below 2048, and the text as written must
// not pass 2000 bytes. The two halves of this test each reach one limit while staying clear of the
// other.
TEST(FileInfo, InsertItemKeepsTheEstimateAndTheWriterLimit)
{
    kp::ScopedScriptedDialogs dlg;
    // Lines without '=' make the estimate the tighter limit: 35 lines of 51
    // characters and "End" estimate 1 + 35 * 55 + 7 = 1933 and write as
    // 35 * 53 + 5 = 1860 bytes.
    TFileInfo fi;
    fi.Items.Clear();
    for (int i = 0; i < 35; ++i)
        fi.Items.Add(std::string(51, 'a'));
    fi.Items.Add("End");
    ASSERT_EQ(fi.GetItemsSize(), 1933);
    // A line of 106 characters would be written as 108 bytes, giving 1968 in all, so here the
    // estimate alone decides.
    EXPECT_EQ(fi.InsertItem(std::string(106, 'b')), 1); // 1933 + 106 + 8 = 2047
    EXPECT_EQ(fi.Items[fi.Items.Count() - 2], std::string(106, 'b'));
    EXPECT_EQ(fi.Items[fi.Items.Count() - 1], "End");
    // Takes the accepted line out again, so the next call starts from the same estimate of 1933
    // and differs by one character only.
    fi.Items.Delete(fi.Items.Count() - 2);
    EXPECT_EQ(fi.InsertItem(std::string(107, 'b')), 0); // 2048
    EXPECT_EQ(fi.Items.Count(), 36);
    EXPECT_EQ(dlg.Messages(), std::vector<std::string>{" Can add an item, fileinfo must be < 2048 bytes "});

    // Values full of '=' make the writer's limit the tighter one: such an item
    // would have been accepted and then cut on saving.
    dlg.Reset();
    TFileInfo eq;
    const int before = eq.Items.Count();
    // Each "=" is written as three bytes. The line takes 4 + 401 * 3 + 2 = 1209 bytes, and with
    // the 828 of the default header that makes 2037.
    EXPECT_EQ(eq.InsertItem("Long=" + std::string(400, '=')), 0); // estimate 1244, written 2037
    EXPECT_EQ(eq.Items.Count(), before);
    EXPECT_EQ(dlg.Messages().size(), 1u);
}

// The writer checks the length before it touches the disk. A text of exactly 2000 bytes is
// written, and one of 2001 is refused as a whole instead of being cut.
TEST(FileInfo, WriterRefusesATextThatDoesNotFitWhole)
{
    kp::ScopedScriptedDialogs dlg;
    kt::TempDir dir;
    TFileInfo fi;
    // The default header writes 828 bytes, 43 of them its Note line; a Note
    // of n characters writes n + 9, so n = 1206 makes exactly 2000.
    fi.SetNote(std::string(1206, 'x'));
    const std::string exact = dir.file("exact.st7");
    // The exact case has to succeed first, because it also gives the object the file name that the
    // refused writes must leave in place.
    ASSERT_EQ(fi.WriteFileInfo(exact, 1), 0);
    EXPECT_EQ(kt::ReadFile(exact).find('\0'), 2000u);
    TFileInfo back;
    ASSERT_EQ(back.ReadFileInfo(exact), 0);
    EXPECT_EQ(Lines(back), Lines(fi));

    // One byte more: refused, nothing created, nothing changed in an existing file.
    fi.SetNote(fi.GetNote() + "x");
    const std::string image = dir.file("image.st7");
    // Complete with pixels, so a write that opened or truncated the file before checking the
    // length would show.
    const std::string original = HeaderBytes(FileLines()) + PixelBytes(4, 3);
    kt::WriteFile(image, original);
    dlg.Reset();
    EXPECT_EQ(fi.WriteFileInfo(dir.file("toolong.st7"), 1), -1);
    EXPECT_EQ(fi.WriteFileInfo(image, 1), -1);
    EXPECT_EQ(dlg.Messages(), std::vector<std::string>(2, " Can not write File, fileinfo must be < 2000 bytes "));
    EXPECT_FALSE(std::filesystem::exists(dir.file("toolong.st7")));
    EXPECT_EQ(kt::ReadFile(image), original);
    EXPECT_EQ(fi.FileName, exact);
}

// The writer does not create missing folders, and a failed write leaves the object without the
// name it could not use.
TEST(FileInfo, WriteToAnUnreachablePlaceFails)
{
    kp::ScopedScriptedDialogs dlg;
    kt::TempDir dir;
    TFileInfo fi;
    EXPECT_EQ(fi.WriteFileInfo(dir.file("no/such/folder/a.st7"), 1), -1);
    EXPECT_EQ(dlg.Messages(), std::vector<std::string>{"Can not open File (to write)"});
    EXPECT_TRUE(fi.FileName.empty());
}

// The result tells whether the default file could be read, not whether one exists afterwards. It
// is -1 even when the file has just been made, and only the next load returns 0.
TEST(FileInfo, DefaultHeaderFileIsMadeWhenMissing)
{
    kp::ScopedScriptedDialogs dlg;
    const std::string path = kp::ProgramFile("set/filest7.ini");
    // Removes the folder with its contents, so the test does not depend on what earlier tests or
    // runs left there.
    std::filesystem::remove_all(kp::ProgramFile("set"));

    // Without its folder the file cannot be made either.
    TFileInfo fi;
    // A changed item shows that the failed load really puts the object back to the default header,
    // as its message says.
    fi.SetObserver("changed");
    EXPECT_EQ(fi.LoadDefaultFileInfo(), -1);
    EXPECT_EQ(dlg.Messages(), (std::vector<std::string>{" Can not open file " + path + " Set all to default ",
                                                        "Can not open File (to write)"}));
    EXPECT_EQ(Lines(fi), Lines(TFileInfo()));

    // With the folder in place the second message disappears, because the file can now be written.
    ASSERT_TRUE(kp::ForceDirectories(kp::ProgramFile("set")));
    dlg.Reset();
    EXPECT_EQ(fi.LoadDefaultFileInfo(), -1);
    EXPECT_EQ(dlg.Messages(), std::vector<std::string>{" Can not open file " + path + " Set all to default "});
    EXPECT_EQ(kt::ReadFile(path).size(), 2048u);

    dlg.Reset();
    // A new object shows that the values come from the file just made and that FileName points to
    // it.
    TFileInfo second;
    EXPECT_EQ(second.LoadDefaultFileInfo(), 0);
    EXPECT_TRUE(dlg.Messages().empty());
    EXPECT_EQ(second.FileName, path);
    EXPECT_EQ(Lines(second), Lines(TFileInfo()));
}

// The result is 1 for both answers, so a caller cannot tell from it whether the file was written.
TEST(FileInfo, AskSaveWritesOnlyOnYes)
{
    kp::ScopedScriptedDialogs dlg;
    kt::TempDir dir;
    TFileInfo fi;
    // The name to save under is the object's own, and it is also the text shown in the question.
    fi.FileName = dir.file("ask.st7");
    dlg.boxAnswers = {kp::mrNo};
    EXPECT_EQ(fi.AskSaveFileInfo(1), 1);
    EXPECT_FALSE(std::filesystem::exists(fi.FileName));
    ASSERT_EQ(dlg.calls.size(), 1u);
    EXPECT_EQ(dlg.calls[0].text, fi.FileName);
    EXPECT_EQ(dlg.calls[0].caption, " Do you want to save the File Info ");
    EXPECT_EQ(dlg.calls[0].buttons, kp::TButtons::YesNo);
    dlg.boxAnswers = {kp::mrYes};
    EXPECT_EQ(fi.AskSaveFileInfo(1), 1);
    EXPECT_EQ(kt::ReadFile(fi.FileName).size(), 2048u);
}

// Assignment has to carry the plain fields, both item lists and the contents of the owned objects.
// CalcTime is the exception and keeps the target's own value.
TEST(FileInfo, CopyTakesEverythingButTheClock)
{
    TFileInfo src;
    src.SetObserver("Copied");
    src.SetObject("M 31");
    src.SetFileName("/data/scan.fts");
    // Set after SetFileName, which would put back 5760. The copy must take this number over and
    // not derive it from the name again.
    src.HeaderSize = 8640; // as read from a three-block FITS header
    src.MirroredFlag = 1;
    src.SourceFileName = "/data/big.st7";
    src.ExposureSeconds = 12.5;
    src.EachExposureSeconds = 2.5;
    src.ImageBytes = 1234;
    src.Instrument = "SBIG ST-8";
    src.Wcs->CRVAL1 = 42;
    src.FitsHeader->KeyValues.Add("OBJECT=M 31");
    src.CalcTime.MinutesAhead = 5;

    TFileInfo dst;
    dst = src;
    EXPECT_EQ(Lines(dst), Lines(src));
    EXPECT_EQ(dst.FitsItems.Lines(), src.FitsItems.Lines());
    EXPECT_EQ(dst.FileName, "/data/scan.fts");
    EXPECT_EQ(dst.IsFits, 1);
    EXPECT_EQ(dst.FitsHeader->FitsDataFlag, 1);
    EXPECT_EQ(dst.HeaderSize, 8640);
    EXPECT_EQ(dst.MirroredFlag, 1);
    EXPECT_EQ(dst.SourceFileName, "/data/big.st7");
    EXPECT_EQ(dst.ExposureSeconds, 12.5);
    EXPECT_EQ(dst.EachExposureSeconds, 2.5);
    EXPECT_EQ(dst.ImageBytes, 1234);
    EXPECT_EQ(dst.Instrument, "SBIG ST-8");
    EXPECT_EQ(dst.Wcs->CRVAL1, 42);
    EXPECT_EQ(dst.FitsHeader->KeyValues.Lines(), src.FitsHeader->KeyValues.Lines());
    EXPECT_EQ(dst.CalcTime.MinutesAhead, 0);
    EXPECT_TRUE(dst.IsValidQuiet());
    // The values are copied into a separate object. A shared one would let a change to the copy
    // reach the source.
    EXPECT_NE(dst.Wcs.get(), src.Wcs.get());

    const auto lines = Lines(src);
    // Assigning an object to itself must not clear the lists before they are copied.
    const TFileInfo& self = src;
    src = self;
    EXPECT_EQ(Lines(src), lines);
    EXPECT_TRUE(src.IsValidQuiet());
}

// A cleared ValidMark turns each checked call into one message and a fixed result. That result
// depends on the getter: mostly -1, but 0 for the CCD, ramp and rotation values and "Error" for
// text.
TEST(FileInfo, InvalidObjectRefusesWithItsMessage)
{
    kp::ScopedScriptedDialogs dlg;
    kt::TempDir dir;
    TFileInfo fi;
    fi.ValidMark = 0;
    const auto items = Lines(fi);
    // Each call shows the message once and gives the invalid result.
    EXPECT_EQ(fi.ReadFileInfo(dir.file("x.st7")), -1);
    EXPECT_EQ(fi.WriteFileInfo(dir.file("x.st7"), 1), -1);
    EXPECT_EQ(fi.LoadDefaultFileInfo(), -1);
    EXPECT_EQ(fi.GetHeight(), -1);
    EXPECT_EQ(fi.GetExposure(), -1);
    EXPECT_EQ(fi.GetBackground(), -1);
    EXPECT_EQ(fi.GetCCDHeight(), 0);
    EXPECT_EQ(fi.GetRampStart(), 0);
    EXPECT_EQ(fi.GetRampEnd(), 0);
    EXPECT_FALSE(fi.IsCompressed());
    EXPECT_EQ(fi.GetFocalLength(), -1);
    EXPECT_EQ(fi.GetRightAscension(), -1);
    EXPECT_EQ(fi.GetCrota1(), 0);
    EXPECT_EQ(fi.GetCrota2(), 0);
    EXPECT_EQ(fi.GetSecondsPerLine(), -1);
    EXPECT_EQ(fi.GetRaBegin(), -1);
    EXPECT_EQ(fi.GetImageSizeBytes(), -1);
    EXPECT_EQ(fi.GetNote(), "Error");
    EXPECT_EQ(fi.GetCameraType(), "Error");
    EXPECT_EQ(fi.GetTimeObs(), "Error");
    EXPECT_EQ(fi.GetItem("Height"), "Error");
    EXPECT_EQ(fi.GetObject(), "Error");
    fi.SetHeight(7);
    fi.SetItem("Width", "9");
    fi.SetCrota1(1);
    fi.SetCompressed(true);
    // One message for each of the 26 calls above. This also holds for getters that combine several
    // items, such as GetRaBegin, so they must check once and not again for each item they use.
    EXPECT_EQ(dlg.Messages(), std::vector<std::string>(26, kNotValid));
    EXPECT_EQ(Lines(fi), items);
    EXPECT_FALSE(std::filesystem::exists(dir.file("x.st7")));

    // These work on any object, silently.
    dlg.Reset();
    // These calls do not look at the mark, so they change the object even though it still counts
    // as invalid.
    fi.SetKindImg("Standard");
    fi.SetCCDHeight(512);
    fi.SetObject("M 31");
    fi.SetFileName("/a/b.st7");
    EXPECT_EQ(fi.InsertItem("New=1"), 1);
    EXPECT_EQ(fi.Items.Values("KindImg"), "Standard");
    EXPECT_EQ(fi.Items.Values("CCDHeight"), "512");
    EXPECT_EQ(fi.FitsItems.Values("Object"), "M 31");
    EXPECT_TRUE(dlg.Messages().empty());
}

// Each extension counts in three spellings: all lower case, all capitals, and a capital first
// letter. Mixed forms such as ".FiT" do not. Only the part behind the last dot of the file name
// matters, so "a.fit.st7" and a file in the folder "/x.fit/" are not FITS.
TEST(FileInfo, FitsExtensionIsCaseExact)
{
    struct Case {
        const char* name;
        bool fits;
    } cases[] = {
        {"a.fit", true},  {"a.FIT", true},      {"a.Fit", true},          {"a.fits", true}, {"a.FITS", true},
        {"a.Fits", true}, {"a.fts", true},      {"a.FTS", true},          {"a.Fts", true},  {"/d.fits/a.FiT", false},
        {"a.fIt", false}, {"a.fitz", false},    {"a.fitsx", false},       {"a", false},     {"/x.fit/a", false},
        {"a.st7", false}, {"a.fit.st7", false}, {"C:\\obs\\a.Fts", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsFitsExtension(c.name), c.fits) << c.name;
}

} // namespace
