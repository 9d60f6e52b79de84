/*
 * Checks the commands that load dark and flat lines, calibrate image files in place, read headers
 * and small text files and find the last image. Small SBIG files are written to a temporary
 * folder, the dialog answers are queued, the command runs, and then the messages, the file bytes
 * and the remembered folder are compared. Most tests call the commands directly through the
 * Commands bundle, and the last two start them from the frame's own menu and button. A batch needs
 * its lines loaded first, and the answers have to be queued in the order in which the questions
 * come.
 */
#include "FrameTestSupport.h"

#include "files/FileInfo.h"
#include "frame/FileInfoForm.h"
#include "frame/FormBildausschnitt.h"
#include "frame/FrameCommands.h"
#include "frame/FrameCommandsLogic.h"
#include "platform/File.h"
#include "platform/Paths.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QPushButton>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace {

using Pixel = std::function<uint16_t(int x, int y)>;

// An SBIG file of W x H pixels with the given RampStart item.
void WriteImage(const std::string& path, int W, int H, int rampStart, const Pixel& pixel, bool compressed = false)
{
    // A failed assertion in this helper returns from the helper alone; the calling test goes on
    // with whatever file is there.
    TFileInfo fi;
    fi.SetWidth(W);
    fi.SetHeight(H);
    fi.SetRampStart(rampStart);
    // Only the header is marked as compressed, the pixels below are written plain all the same.
    // The mark alone has to make the commands refuse the file.
    if (compressed)
        fi.SetCompressed(true);
    // The header goes first and creates the file; the pixels are then placed behind it at a fixed
    // offset.
    ASSERT_EQ(fi.WriteFileInfo(path, 1), 0);
    std::string bytes;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const uint16_t v = pixel(x, y);
            // Low byte first: 300 is 0x012C and is stored as 2C 01. PixelsOf puts the bytes
            // together in the same order.
            bytes += static_cast<char>(v & 0xFF);
            bytes += static_cast<char>(v >> 8);
        }
    kp::TFile f;
    ASSERT_TRUE(f.Open(path, kp::TFile::Mode::ReadWrite));
    ASSERT_TRUE(f.WriteExactAt(TFileInfo::SbigHeaderSize, bytes.data(), bytes.size()));
}

// The pixels of an SBIG file, row after row.
std::vector<uint16_t> PixelsOf(const std::string& path)
{
    // Cuts off the header. The file must be at least as long as the header, otherwise substr
    // throws.
    const std::string bytes = kt::ReadFile(path).substr(TFileInfo::SbigHeaderSize);
    std::vector<uint16_t> v(bytes.size() / 2);
    // The bytes pass through uint8_t because char may be signed, and a byte from 0x80 on would
    // then spoil the upper half of the value.
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = static_cast<uint16_t>(static_cast<uint8_t>(bytes[2 * i]) | static_cast<uint8_t>(bytes[2 * i + 1]) << 8);
    return v;
}

// The commands over a loader, lines and dialog of their own, as the frame has.
struct Commands {
    kp::ScopedScriptedDialogs dialogs;
    TBildN loader;
    TCalibrationLines lines;
    kp::FileDialogRequest dialog;
    std::string current;
    // Refers to the members above and holds no copies, so what a test sets in current or dialog
    // later on reaches the commands, and their changes can be read back from there.
    TFrameFiles files{loader, lines, dialog, current};

    int OpenCalls() const
    {
        // Counts the file open dialogs among the recorded calls; each comparison adds 0 or 1.
        int n = 0;
        for (const kp::DialogCall& c : dialogs.calls)
            n += c.kind == kp::DialogCall::Open;
        return n;
    }
    void Load(TLineKind kind, const std::string& path)
    {
        dialogs.fileAnswers.push_back({path});
        ASSERT_TRUE(LoadCalibrationLine(files, kind));
        // Forgets the " Ready " of the loading, so that a test sees just the messages of the
        // command it runs next.
        dialogs.Reset();
    }
    void Calibrate(const std::string& kind, const std::vector<std::string>& paths)
    {
        // The kind is asked in an input box and the files in one open dialog, so an answer for
        // each must be waiting before the command starts.
        dialogs.inputAnswers.push_back(kind);
        dialogs.fileAnswers.push_back(paths);
        CalibrateImageFiles(files);
    }
};

const std::vector<std::string> Ready{" Ready "};

// A dark line of 10 and a flat line of 100, 300, 100, 300 (mean 200), W = 4.
void LoadLines(Commands& c, const kt::TempDir& dir)
{
    const std::string dark = dir.file("dark.st7"), flat = dir.file("flat.st7");
    // A RampStart of -999 marks an image without a ramp; the batches below then correct its rows
    // from the first one on.
    WriteImage(dark, 4, 1, -999, [](int, int) { return uint16_t(10); });
    // The uneven columns give each its own factor: 200/100 doubles a value and 200/300 cuts it to
    // two thirds.
    WriteImage(flat, 4, 1, -999, [](int x, int) { return uint16_t(x % 2 ? 300 : 100); });
    c.Load(TLineKind::Dark, dark);
    c.Load(TLineKind::Flat, flat);
}

TEST(FrameCommands, LoadingAWideLineGrowsTheArrayAndKeepsEveryColumn)
{
    kt::TempDir dir;
    Commands c;
    const std::string path = dir.file("sub/dark.st7");
    kp::ForceDirectories(dir.file("sub"));
    // The second row holds 7 throughout, so a loader that took another row than the first, or
    // mixed the two, would fail the column check.
    WriteImage(path, 3000, 2, -999, [](int x, int y) { return uint16_t(y == 0 ? x + 1 : 7); });
    c.dialogs.fileAnswers.push_back({path});
    EXPECT_TRUE(LoadCalibrationLine(c.files, TLineKind::Dark));
    EXPECT_EQ(c.dialogs.Messages(), Ready);
    // The array is three entries longer than the 3000 columns in use.
    EXPECT_EQ(c.lines.DarkLineSize, 3003);
    EXPECT_EQ(c.lines.DarkLineWidth, 3000);
    for (int x = 0; x < 3000; ++x)
        ASSERT_EQ(c.lines.DarkLine[x], x + 1) << x;
    // Loading a dark line must leave the flat line alone.
    EXPECT_EQ(c.lines.FlatLineWidth, 0);
    // A successful load makes the file the current one and its folder the start of the next
    // dialog.
    EXPECT_EQ(c.current, path);
    EXPECT_EQ(c.dialog.initialDir, dir.file("sub/"));
    EXPECT_EQ(c.loader.FileIsOpen, 0);
}

TEST(FrameCommands, LoadingALineIsRefusedWithoutReady)
{
    kt::TempDir dir;
    const std::string compressed = dir.file("c.st7"), shortFile = dir.file("short.st7");
    WriteImage(
        compressed, 4, 1, -999, [](int, int) { return uint16_t(5); }, true);
    // Just 100 bytes, too few for a header, so the header reader gives up with a message of its
    // own.
    kt::WriteFile(shortFile, std::string(100, 'x'));
    struct Case {
        std::vector<std::string> answer;
        bool onlyCompressedMessage;
    };
    // Three ways to get no line: a cancelled dialog is silent, a compressed file gives exactly its
    // message, and an unreadable header gives one message. Each starts from fresh commands.
    for (const Case& k : {Case{{}, false}, Case{{compressed}, true}, Case{{shortFile}, false}}) {
        Commands c;
        // A folder that no file here lies in; finding it unchanged shows that a refused load does
        // not move the dialog.
        c.dialog.initialDir = "/keep/";
        c.dialogs.fileAnswers.push_back(k.answer);
        EXPECT_FALSE(LoadCalibrationLine(c.files, TLineKind::Flat));
        const auto messages = c.dialogs.Messages();
        if (k.onlyCompressedMessage)
            EXPECT_EQ(messages, std::vector<std::string>{CompressedImageMessage});
        else if (k.answer.empty())
            EXPECT_TRUE(messages.empty());
        else
            EXPECT_EQ(messages.size(), 1u); // the header reader's reason
        EXPECT_EQ(c.lines.FlatLineWidth, 0);
        EXPECT_EQ(c.dialog.initialDir, "/keep/");
    }
}

TEST(FrameCommands, FlatBatchCorrectsTheRowsAfterTheRampOfEveryFileInPlace)
{
    kt::TempDir dir;
    Commands c;
    LoadLines(c, dir);
    std::vector<std::string> paths;
    for (const char* name : {"a.st7", "b.st7", "c.st7"}) {
        paths.push_back(dir.file(name));
        WriteImage(paths.back(), 4, 5, 1, [](int, int) { return uint16_t(1000); });
    }
    // Taken before the run, as the correction in place must not change the length of a file.
    const int64_t size = kp::FileSize(paths[0]);
    c.Calibrate("2", paths);
    EXPECT_EQ(c.dialogs.Messages(), Ready);
    for (const std::string& p : paths) {
        // RampStart 1 protects rows 0 and 1. From row 2 on, 1000 * 200 / 100 is 2000 and 1000 *
        // 200 / 300 is 666.67, with the fraction cut off to 666.
        const std::vector<uint16_t> expected = {1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, // rows 0 and 1
                                                2000, 666,  2000, 666,  2000, 666,  2000, 666,  2000, 666, 2000, 666};
        EXPECT_EQ(PixelsOf(p), expected) << p;
        EXPECT_EQ(kp::FileSize(p), size);
        TFileInfo fi;
        // The header is read anew from the file, so size and ramp must have survived the batch on
        // disk.
        ASSERT_EQ(fi.ReadFileInfo(p), 0);
        EXPECT_EQ(fi.GetWidth(), 4);
        EXPECT_EQ(fi.GetHeight(), 5);
        EXPECT_EQ(fi.GetRampStart(), 1);
    }
    // After a finished batch the next dialog starts in the folder of these files.
    EXPECT_EQ(c.dialog.initialDir, dir.path() + "/");
}

TEST(FrameCommands, DarkAndCombinedBatchesWithoutARampCorrectEveryRow)
{
    kt::TempDir dir;
    struct Case {
        std::string kind;
        std::vector<uint16_t> row;
        bool headerKept;
    };
    // Each pixel is 1010. The dark line alone leaves 1010 - 10 = 1000. Both lines subtract first
    // and then scale, 1000 * 200 / 100 = 2000 and 1000 * 200 / 300 = 666.
    for (const Case& k : {Case{"1", {1000, 1000, 1000, 1000}, false}, Case{"3", {2000, 666, 2000, 666}, true},
                          Case{"\x1b", {2000, 666, 2000, 666}, true}}) { // a cancelled box means kind 3
        Commands c;
        LoadLines(c, dir);
        const std::string path = dir.file("img.st7");
        WriteImage(path, 4, 3, -999, [](int, int) { return uint16_t(1010); });
        // The header's raw bytes before the run, since reading it through TFileInfo would compare
        // just the items asked for.
        const std::string header = kt::ReadFile(path).substr(0, TFileInfo::SbigHeaderSize);
        c.Calibrate(k.kind, {path});
        EXPECT_EQ(c.dialogs.Messages(), Ready) << k.kind;
        std::vector<uint16_t> expected;
        for (int y = 0; y < 3; ++y)
            expected.insert(expected.end(), k.row.begin(), k.row.end());
        EXPECT_EQ(PixelsOf(path), expected) << k.kind;
        // The comparison byte for byte is made for the runs with both lines and left out for the
        // dark line alone.
        if (k.headerKept) {
            EXPECT_EQ(kt::ReadFile(path).substr(0, TFileInfo::SbigHeaderSize), header);
        }
    }
}

// The batch works through its files in order and stops at the compressed one: the file before it
// stays corrected, the one after it is not touched, and neither " Ready " nor a new folder
// follows.
TEST(FrameCommands, ACompressedFileStopsTheBatchWithoutReady)
{
    kt::TempDir dir;
    Commands c;
    LoadLines(c, dir);
    const std::string a = dir.file("a.st7"), b = dir.file("b.st7"), d = dir.file("d.st7");
    WriteImage(a, 4, 2, -999, [](int, int) { return uint16_t(1000); });
    WriteImage(
        b, 4, 2, -999, [](int, int) { return uint16_t(1000); }, true);
    WriteImage(d, 4, 2, -999, [](int, int) { return uint16_t(1000); });
    // Kept to prove that the file behind the stop keeps both header and pixels.
    const std::string before = kt::ReadFile(d);
    c.dialog.initialDir = "/keep/";
    c.Calibrate("2", {a, b, d});
    EXPECT_EQ(c.dialogs.Messages(), std::vector<std::string>{CompressedImageMessage});
    EXPECT_EQ(PixelsOf(a), (std::vector<uint16_t>{2000, 666, 2000, 666, 2000, 666, 2000, 666}));
    EXPECT_EQ(kt::ReadFile(d), before);
    EXPECT_EQ(c.dialog.initialDir, "/keep/");
}

TEST(FrameCommands, AFileWhoseHeaderCannotBeReadIsSkippedAndTheBatchGoesOn)
{
    kt::TempDir dir;
    Commands c;
    LoadLines(c, dir);
    const std::string a = dir.file("a.st7"), bad = dir.file("bad.st7"), d = dir.file("d.st7");
    WriteImage(a, 4, 2, -999, [](int, int) { return uint16_t(1000); });
    // Bytes that are no header. Unlike a compressed file, such a file costs one message and the
    // batch goes on with the next.
    kt::WriteFile(bad, std::string(1500, 'x'));
    WriteImage(d, 4, 2, -999, [](int, int) { return uint16_t(1000); });
    c.Calibrate("2", {a, bad, d});
    const auto messages = c.dialogs.Messages();
    // One message gives the reason for the bad file, the other is the closing " Ready ".
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages.back(), " Ready ");
    EXPECT_EQ(kt::ReadFile(bad), std::string(1500, 'x'));
    const std::vector<uint16_t> corrected{2000, 666, 2000, 666, 2000, 666, 2000, 666};
    EXPECT_EQ(PixelsOf(a), corrected);
    EXPECT_EQ(PixelsOf(d), corrected);
}

// An image without a matching line is not skipped: the batch ends there with a reason and a
// message that names the file, and nothing is written.
TEST(FrameCommands, ABatchWithoutAFittingLineLeavesTheFilesAsTheyWere)
{
    kt::TempDir dir;
    const std::string a = dir.file("a.st7"), wide = dir.file("wide.st7");
    WriteImage(a, 4, 2, -999, [](int, int) { return uint16_t(1000); });
    WriteImage(wide, 6, 2, -999, [](int, int) { return uint16_t(1000); });
    const std::string before = kt::ReadFile(a), beforeWide = kt::ReadFile(wide);
    {
        Commands none; // no line loaded or created yet
        none.Calibrate("1", {a});
        const auto messages = none.dialogs.Messages();
        // Checked with an assertion because the next line reads the second message, which would
        // otherwise be out of range.
        ASSERT_EQ(messages.size(), 2u);
        EXPECT_EQ(messages[1], " " + a + " is not calibrated, the calibration of the images is stopped ");
        EXPECT_EQ(kt::ReadFile(a), before);
    }
    {
        Commands narrow; // lines of 4 columns, an image of 6
        LoadLines(narrow, dir);
        // The image that does not fit comes first, so the 4-column image behind it would be
        // corrected if the batch went on.
        narrow.Calibrate("3", {wide, a});
        const auto messages = narrow.dialogs.Messages();
        ASSERT_EQ(messages.size(), 2u);
        EXPECT_NE(messages[0].find("4 columns, the image 6"), std::string::npos) << messages[0];
        EXPECT_EQ(kt::ReadFile(wide), beforeWide);
        EXPECT_EQ(kt::ReadFile(a), before); // the batch stopped before it
    }
}

TEST(FrameCommands, TheKindQuestion)
{
    // The answer must be exactly one of the digits 1 to 3; even "2.0" is refused, although its
    // value would be a valid kind.
    for (const char* bad : {"0", "4", "x", "9", "", "-1", "2.0"}) {
        Commands c;
        c.dialogs.inputAnswers.push_back(bad);
        CalibrateImageFiles(c.files);
        EXPECT_EQ(c.dialogs.Messages(), std::vector<std::string>{CalibrationKindMessage}) << bad;
        // A wrong kind ends the command before the user is asked for files.
        EXPECT_EQ(c.OpenCalls(), 0) << bad;
    }
    Commands c;
    c.dialog.initialDir = "/was/";
    c.Calibrate("1", {}); // the open dialog cancelled
    // The three calls are the kind box, the cancelled open dialog and " Ready ", which comes even
    // when no file was chosen.
    ASSERT_EQ(c.dialogs.calls.size(), 3u);
    EXPECT_EQ(c.dialogs.calls[0].caption, " Calibrate image(s) ");
    EXPECT_EQ(c.dialogs.calls[0].text, " Kind: 1 Darksub, 2 Flatcor, 3 both");
    // The box offers 3, the same kind that a cancelled box stands for.
    EXPECT_EQ(c.dialogs.calls[0].def, "3");
    EXPECT_EQ(c.dialogs.Messages(), Ready);
    EXPECT_EQ(c.dialog.initialDir, ""); // the folder of a CurrentFileName that was never set
    EXPECT_EQ(CalibrationKind("1"), 1);
    EXPECT_EQ(CalibrationKind("3"), 3);
}

TEST(FrameCommands, ReadingAHeaderForTheFileInformationWindow)
{
    kt::TempDir dir;
    const std::string good = dir.file("good.st7"), compressed = dir.file("c.st7"), bad = dir.file("bad.st7");
    WriteImage(good, 7, 3, -999, [](int, int) { return uint16_t(1); });
    WriteImage(
        compressed, 5, 3, -999, [](int, int) { return uint16_t(1); }, true);
    kt::WriteFile(bad, "short");
    struct Case {
        std::vector<std::string> answer;
        THeaderRead result;
        size_t messages;
        std::string initialDir;
    };
    const std::string folder = dir.path() + "/";
    // The folder tells the outcomes apart: a file that was read or failed moves the dialog to its
    // own folder, a cancelled dialog moves it to the folder of the current file, and a compressed
    // file leaves it as it was.
    for (const Case& k :
         {Case{{good}, THeaderRead::Read, 0, folder}, Case{{}, THeaderRead::Cancelled, 0, "/prev/"},
          Case{{compressed}, THeaderRead::Compressed, 1, "/keep/"}, Case{{bad}, THeaderRead::Failed, 1, folder}}) {
        Commands c;
        // The current file and the dialog start in different folders, so the result shows which of
        // them was used.
        c.current = "/prev/x.st7";
        c.dialog.initialDir = "/keep/";
        c.dialogs.fileAnswers.push_back(k.answer);
        EXPECT_EQ(ReadHeaderForFileInfo(c.files), k.result);
        EXPECT_EQ(c.dialogs.Messages().size(), k.messages);
        EXPECT_EQ(c.dialog.initialDir, k.initialDir);
        // Holds for all four outcomes: the loader must not keep the file open after a failure
        // either.
        EXPECT_EQ(c.loader.FileIsOpen, 0);
        if (k.result == THeaderRead::Read) {
            EXPECT_EQ(c.loader.FileInfo.GetWidth(), 7);
            EXPECT_EQ(c.loader.FileInfo.GetFileName(), good);
        }
        if (k.result == THeaderRead::Compressed) {
            EXPECT_EQ(c.dialogs.Messages()[0], CompressedImageMessage);
        }
    }
}

TEST(FrameCommands, ReadTextFileKeepsTheBytesUpToTheFirstZero)
{
    kt::TempDir dir;
    struct Case {
        std::string content;
        std::string expected;
    };
    // The length 10 keeps the zero byte and "junk" in the string, which a plain literal would end
    // at the zero. Line ends are returned as they are, and a text of 100000 bytes is cut to
    // MaxTextFileBytes.
    for (const Case& k : {Case{"/data/img.st7", "/data/img.st7"}, Case{std::string("/a b/\0junk", 10), "/a b/"},
                          Case{"/x.st7\r\n", "/x.st7\r\n"}, Case{"", ""},
                          Case{std::string(100000, 'p'), std::string(MaxTextFileBytes, 'p')}}) {
        kp::ScopedScriptedDialogs d;
        const std::string path = dir.file("t.ini");
        kt::WriteFile(path, k.content);
        EXPECT_EQ(ReadTextFile(path), k.expected);
        EXPECT_TRUE(d.Messages().empty());
    }
    kp::ScopedScriptedDialogs d;
    // A missing file and a folder both give an empty text, but each with its own message, in this
    // order.
    EXPECT_EQ(ReadTextFile(dir.file("none.ini")), "");
    EXPECT_EQ(ReadTextFile(dir.path()), ""); // a folder is no text file
    EXPECT_EQ(d.Messages(), (std::vector<std::string>{FileNotFoundMessage, kp::NotRegularFileMessage(dir.path())}));
}

TEST(FrameCommands, TheLastQuarnelImageIsFoundThroughTheSettingsOrTheFolderField)
{
    kt::TempDir dir;
    // Lies in the program's folder, outside the temporary one, so the test removes it before the
    // first case and again at the end.
    const std::string settings = kp::ProgramFile("set/settpathlastfilequarnel.ini");
    kp::ForceDirectories(kp::ExtractFileDir(settings));
    std::filesystem::remove(settings);
    // The file that names the last image. The cases differ only in the way its folder is found.
    kt::WriteFile(dir.file("lastfile.ini"), "/ccd/last.st7");
    struct Case {
        std::string quarnelPath;
        std::string settingsContent; // "-" no settings file
        std::string expected;
        std::vector<std::string> messages;
    };
    const std::vector<std::string> notFound{FileNotFoundMessage};
    const std::string folder = dir.path();
    // A filled folder field is used as it is, with or without a separator at its end. If it is
    // empty, the folder comes from the settings file, read up to the first zero byte, so the
    // "junk" behind it is ignored.
    for (const Case& k : {
             Case{folder + "/", "-", "/ccd/last.st7", {}},
             Case{folder, "-", "/ccd/last.st7", {}}, // no separator at the end of the field
             Case{"", folder + std::string(1, '\0') + "junk", "/ccd/last.st7", {}},
             Case{"", folder + "/", "/ccd/last.st7", {}}, Case{"", "-", "", notFound},
             Case{"", "", "", {}}, // an empty settings file ends silently
             Case{"", dir.file("nosuch"), "", notFound},
             Case{dir.file("nosuch/"), folder, "", notFound}, // the folder field wins over the settings
         }) {
        kp::ScopedScriptedDialogs d;
        // The settings file is set up anew for each case, as it would otherwise keep the content
        // of the one before.
        if (k.settingsContent == "-")
            std::filesystem::remove(settings);
        else
            kt::WriteFile(settings, k.settingsContent);
        EXPECT_EQ(LastQuarnelImage(k.quarnelPath), k.expected) << k.quarnelPath << " | " << k.settingsContent;
        EXPECT_EQ(d.Messages(), k.messages) << k.quarnelPath << " | " << k.settingsContent;
    }
    // An empty file is not a missing one: the result is empty too, but no message appears.
    kt::WriteFile(dir.file("lastfile.ini"), "");
    kp::ScopedScriptedDialogs d;
    EXPECT_EQ(LastQuarnelImage(folder), "");
    EXPECT_TRUE(d.Messages().empty());
    std::filesystem::remove(settings);
}

TEST(FrameCommands, TheFrameRunsTheCommandsFromItsMenuAndTheQRButton)
{
    kt::TempDir dir;
    ft::FrameFixture f;
    // Drops whatever was recorded while the frame was built, so that the messages below belong to
    // the commands alone.
    f.dialogs.Reset();
    for (const char* item : {"LoadDarkLine1", "LoadFlatLine1", "CalibrateImages1", "OpenlastimagefromQuarnel1"}) {
        // The items are looked up by object name, so renaming one in the frame makes this search
        // return null.
        auto* a = f.frame->findChild<QAction*>(item);
        ASSERT_NE(a, nullptr) << item;
        EXPECT_TRUE(a->isEnabled()) << item;
    }
    EXPECT_TRUE(f.frame->Button1->isEnabled());

    // A dark line loaded from the menu lands in the frame's lines.
    const std::string dark = dir.file("dark.st7");
    WriteImage(dark, 5, 1, -999, [](int x, int) { return uint16_t(x); });
    f.dialogs.fileAnswers.push_back({dark});
    f.frame->findChild<QAction*>("LoadDarkLine1")->trigger();
    EXPECT_EQ(f.dialogs.Messages(), Ready);
    EXPECT_EQ(f.frame->CalibrationLines.DarkLineWidth, 5);
    EXPECT_EQ(f.frame->CurrentFileName, dark);

    // "QR" with the folder field set: the dialog comes up with the last image
    // preselected, and confirming opens it.
    const std::string image = dir.file("last.st7");
    WriteImage(image, 12, 9, -999, [](int x, int y) { return uint16_t(100 + x + y); });
    // The QR button takes the image's path from here, through the folder set in QuarnelPath on the
    // next line.
    kt::WriteFile(dir.file("lastfile.ini"), image);
    f.frame->QuarnelPath = dir.path() + "/";
    f.dialogs.Reset();
    f.dialogs.fileAnswers.push_back({image});
    f.frame->Button1->click();
    ASSERT_GE(f.dialogs.calls.size(), 1u);
    EXPECT_EQ(f.dialogs.calls[0].kind, kp::DialogCall::Open);
    // The path found in lastfile.ini is handed to the dialog as its preset name; the scripted
    // answer then confirms the same file.
    EXPECT_EQ(f.dialogs.calls[0].def, image);
    ASSERT_EQ(f.Windows().size(), 1u);
    EXPECT_EQ(f.frame->History.front(), image);

    f.dialogs.Reset();
    // A wrong kind is enough to show that the menu item reaches the command, and no image file is
    // touched.
    f.dialogs.inputAnswers.push_back("x");
    f.frame->findChild<QAction*>("CalibrateImages1")->trigger();
    EXPECT_EQ(f.dialogs.Messages(), std::vector<std::string>{CalibrationKindMessage});
}

TEST(FrameCommands, ShowFileInfoShowsTheWindowOnlyForAHeaderItCouldRead)
{
    kt::TempDir dir;
    ft::FrameFixture f;
    ASSERT_NE(f.frame->FileInfoForm, nullptr);
    auto* item = f.frame->findChild<QAction*>("ShowFileInfo1");
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isEnabled());
    // The compressed file comes first, while the form is still hidden; after a successful read its
    // visibility would prove nothing.
    const std::string compressed = dir.file("c.st7"), good = dir.file("good.st7");
    WriteImage(
        compressed, 5, 3, -999, [](int, int) { return uint16_t(1); }, true);
    WriteImage(good, 7, 3, -999, [](int, int) { return uint16_t(1); });

    f.dialogs.Reset();
    f.dialogs.fileAnswers.push_back({compressed});
    item->trigger();
    EXPECT_EQ(f.dialogs.Messages(), std::vector<std::string>{CompressedImageMessage});
    EXPECT_FALSE(f.frame->FileInfoForm->isVisible());

    f.dialogs.Reset();
    f.dialogs.fileAnswers.push_back({good});
    item->trigger();
    EXPECT_TRUE(f.frame->FileInfoForm->isVisible());
    // The next line uses this pointer, so the test has to end here if no header was handed over.
    ASSERT_NE(f.frame->FileInfoForm->WorkFileInfo, nullptr);
    EXPECT_EQ(f.frame->FileInfoForm->WorkFileInfo->GetWidth(), 7);
    // On this way the original is the header of the frame's loader, not that of an image window.
    EXPECT_EQ(f.frame->FileInfoForm->OriginalFileInfo, &f.frame->LoaderImage->FileInfo);
}

} // namespace
