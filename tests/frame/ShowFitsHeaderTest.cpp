/*
 * Builds small FITS and SBIG files in temporary folders and checks how a header is sized, read,
 * checked and stored, first through plain functions, then through the viewer form and the image
 * windows. Byte builders supply the files, and the pixel bytes are compared after a save because a
 * header that changes its block count moves the data. The form tests click real buttons while
 * scripted dialogs supply the file names and record the messages. Tests that check a header
 * through the form first copy the check lists into the program's own `set/` folder.
 */
#include "frame/ShowFitsHeader.h"
#include "frame/FileInfoLogic.h"
#include "frame/FormBildausschnitt.h"
#include "frame/FrameTestSupport.h"
#include "platform/Paths.h"
#include "platform/qt/Latin1.h"
#include "support/TestSupport.h"
#include "synthetic/CatalogueFixtures.h"

#include <QAction>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using kf::CardText;

// A FITS file of 16-bit W x H pixels with `cards` header cards (END included),
// the data bytes numbered so that a move shows.
std::string FitsBytes(int cards, int W, int H, std::string* data = nullptr)
{
    // Five fixed cards, so the filler loop counts from 5. With 31 cards it adds 25 comments, and
    // END makes 31.
    std::string h = kf::Card("SIMPLE", "T") + kf::Card("BITPIX", "16") + kf::Card("NAXIS", "2") +
                    kf::Card("NAXIS1", std::to_string(W)) + kf::Card("NAXIS2", std::to_string(H));
    for (int i = 5; i < cards - 1; ++i)
        h += CardText("COMMENT card " + std::to_string(i));
    h += CardText("END");
    // Blanks fill the header to whole blocks: 31 cards are 2480 bytes and get 400 blanks.
    h.resize(static_cast<size_t>(FitsHeaderBytes(cards)), ' ');
    // The cast comes first so that the whole product is computed in size_t.
    std::string d(static_cast<size_t>(W) * H * 2, '\0');
    // The pattern repeats every 256 bytes, and 2880 is no multiple of 256, so data displaced by
    // one header block differ in every byte.
    for (size_t i = 0; i < d.size(); ++i)
        d[i] = static_cast<char>(i * 7 + 1);
    // Copied before the padding, so callers compare pixel bytes only.
    if (data)
        *data = d;
    // Rounds up to whole blocks: 2400 bytes become 2880, while an exact multiple stays as it is.
    d.resize((d.size() + 2879) / 2880 * 2880, '\0');
    return h + d;
}

// Cuts a header into its 80-character cards. The END card is kept as the last element and the
// blank padding behind it is dropped; a rest shorter than 80 characters is ignored.
std::vector<std::string> Lines(const std::string& header)
{
    std::vector<std::string> l;
    for (size_t p = 0; p + 80 <= header.size(); p += 80) {
        l.push_back(header.substr(p, 80));
        if (l.back().compare(0, 3, "END") == 0)
            break;
    }
    return l;
}

// Check lists of our own for the header-check cases.
std::string ListFolder(const kt::TempDir& dir)
{
    // NAXIS1 stands in two lists: this one makes the card required, int1.fit has its value checked
    // as an integer. The keys of the other two lists may be absent without a message.
    kt::WriteFile(dir.file("min.fit"), "NAXIS1   width\n");
    // The entry reaches to the opening quote in column 11, the last of the characters 9-11 that
    // the quote message compares.
    kt::WriteFile(dir.file("strings1.fit"), "OBJECT  = ' object\n");
    kt::WriteFile(dir.file("int1.fit"), "NAXIS1   width\n");
    kt::WriteFile(dir.file("float1.fit"), "CDELT1   step\n");
    // The closing slash gives the folder the same form as the `set/` path used with the shipped
    // lists.
    return dir.path() + "/";
}

TEST(FitsViewerLogic, HeaderBytesCountWholeBlocks)
{
    // 31 cards need 2480 bytes and 36 fill the 2880 exactly; the 37th card opens a second block.
    EXPECT_EQ(FitsHeaderBytes(31), 2880);
    EXPECT_EQ(FitsHeaderBytes(36), 2880);
    EXPECT_EQ(FitsHeaderBytes(37), 5760);
}

// One header and the exact text the check must return for it. Messages are joined in the order
// they arise, and an empty text means the header passed.
struct HeaderCase {
    const char* name;
    std::vector<std::string> lines;
    std::string expected;
};

class HeaderCheck : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(HeaderCheck, Messages)
{
    kt::TempDir dir;
    EXPECT_EQ(CheckFitsHeaderLines(GetParam().lines, ListFolder(dir)), GetParam().expected);
}

// These cards pass their checks, so a case can add one wrong card and see only that card's
// message.
const std::string Simple = kf::Card("SIMPLE", "T");
const std::string Naxis1 = kf::Card("NAXIS1", "512");
const std::string Cdelt = kf::Card("CDELT1", "-0.0083");
// Two cases hang on columns. In SimpleTInColumn11 the T is not in column 30, where Card puts it.
// In KeyEndingInEquals the equals sign is in column 8, so the eight-character key is no longer
// NAXIS1 with two blanks and counts as missing. The generated names must be unique and free of
// blanks, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(
    FitsViewer, HeaderCheck,
    ::testing::Values(
        HeaderCase{"AllGood", {Simple, Naxis1, Cdelt, CardText("OBJECT  = 'M31'")}, ""},
        HeaderCase{"SimpleTInColumn11", {CardText("SIMPLE  = T"), Naxis1}, "Line 1, SIMPLE, must be \"T\" or \"F\" \n\n"},
        HeaderCase{"EmptyMemo", {}, "missing:\"NAXIS1  \"\n\nLine 1, SIMPLE, must be \"T\" or \"F\" \n\n"},
        HeaderCase{"IntegerLeftAligned",
                   {Simple, CardText("NAXIS1  = 512")},
                   "Should be an integer value: \n" + CardText("NAXIS1  = 512") + "\n\n"},
        HeaderCase{"KeyEndingInEquals", {Simple, CardText("NAXIS1 =                  512")}, "missing:\"NAXIS1  \"\n\n"},
        HeaderCase{"FloatWithoutSeparator",
                   {Simple, Naxis1, kf::Card("CDELT1", "90")},
                   "Should be a floating point value with a decimal separator \".\" \n" + kf::Card("CDELT1", "90") +
                       "\n\n"},
        HeaderCase{"FloatWithComma",
                   {Simple, Naxis1, kf::Card("CDELT1", "0,0083")},
                   "Should be a floating point value: \n" + kf::Card("CDELT1", "0,0083") + "\n\n"},
        HeaderCase{"StringQuoteMissing",
                   {Simple, Naxis1, CardText("OBJECT  = M31")},
                   "String:chars 9-11 differ, should be:\"OBJECT  = '\" are:\"OBJECT  = M\"\n\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FitsViewerLogic, MissingListIsTheFileError)
{
    kt::TempDir dir;
    // The folder is empty. A list that cannot be opened is an exception, not one of the returned
    // messages.
    EXPECT_THROW(CheckFitsHeaderLines({Simple}, dir.path() + "/"), kp::EFOpenError);
}

TEST(FitsViewerLogic, FileCheckSizesAnd64BitProduct)
{
    kt::TempDir dir;
    const std::string path = dir.file("a.fit");
    // One header block, one block for the 200 pixel bytes and one block too many, hence 8640
    // against the expected 5760.
    kt::WriteFile(path, FitsBytes(6, 10, 10) + std::string(2880, '\0')); // 8640 bytes
    bool opened = false;
    EXPECT_EQ(CheckFitsFileBytes(path, 10, 10, 16, 2880, 6, opened),
              " File size  larger :8640  then it should be 5760   \n\n");
    EXPECT_TRUE(opened);
    // A long drift scan whose pixel count passes 2^31 bytes: no overflow, a plain "smaler".
    const std::string msg = CheckFitsFileBytes(path, 2048, 1 << 20, 16, 2880, 6, opened);
    // 2048 x 2^20 x 2 is 2^32, which 32 bits would cut to 0; the file would then look too large
    // instead of too small.
    EXPECT_EQ(msg.substr(0, 27), " File size  smaler :8640 th");
    // E = ((2048 x 2^20 x 2 + 2880 - 1) div 2880 + 1) x 2880, by hand.
    EXPECT_NE(msg.find("then it should be 4294972800 "), std::string::npos) << msg;
    // The flag is still true from the calls above, so this shows that a failed open resets it.
    CheckFitsFileBytes(dir.file("none.fit"), 1, 1, 16, 2880, 1, opened);
    EXPECT_FALSE(opened);
}

// `before` and `after` count cards with END included; `dataBefore` and `dataAfter` are the padded
// header sizes, which are also the offsets of the first pixel byte.
struct MoveCase {
    const char* name;
    int before, after;
    int64_t dataBefore, dataAfter;
};
class SaveMovesData : public ::testing::TestWithParam<MoveCase> {};

TEST_P(SaveMovesData, DataFollowTheNewHeader)
{
    const MoveCase& c = GetParam();
    kt::TempDir dir;
    const std::string path = dir.file("a.fit");
    std::string data;
    const std::string file = FitsBytes(c.before, 40, 30, &data);
    kt::WriteFile(path, file);
    std::vector<std::string> lines = Lines(file.substr(0, static_cast<size_t>(c.dataBefore)));
    // END comes off so that the list can be lengthened or cut. Grow36To40 goes from 35 lines to 39
    // in the loop, Shrink40To30 from 39 to 29 in the resize, and the new END completes the count.
    lines.pop_back();
    while (static_cast<int>(lines.size()) < c.after - 1)
        lines.push_back(CardText("HISTORY grown"));
    lines.resize(static_cast<size_t>(c.after - 1));
    lines.push_back(CardText("END"));
    // A line behind END must not reach the file; the search for AFTER below proves it.
    lines.push_back(CardText("AFTER   = 'not written'"));
    std::string message;
    // Source and target are the same file, so the data must survive being moved in place. The
    // result counts 80-byte lines with the padding included: 5760 / 80 = 72.
    EXPECT_EQ(SaveFitsHeader(path, path, lines, c.dataBefore, message), c.dataAfter / 80);
    const std::string out = kt::ReadFile(path);
    // Only the header may change the file's length; the padded data block keeps its size.
    ASSERT_EQ(static_cast<int64_t>(out.size()), c.dataAfter + static_cast<int64_t>(file.size()) - c.dataBefore);
    EXPECT_EQ(out.substr(static_cast<size_t>(c.dataAfter), data.size()), data);
    EXPECT_EQ(out.find("AFTER"), std::string::npos);
    std::string err;
    // Needs the fitsverify tool at this path; exit code 0 means it accepts the file.
    EXPECT_EQ(kt::RunTool("/usr/bin/fitsverify", {"-q", path}, &err), 0) << err;
}

// The cases cover one block becoming two, two becoming one, and an edit from 31 to 33 cards that
// stays within its block.
INSTANTIATE_TEST_SUITE_P(FitsViewer, SaveMovesData,
                         ::testing::Values(MoveCase{"Grow36To40", 36, 40, 2880, 5760},
                                           MoveCase{"Shrink40To30", 40, 30, 5760, 2880},
                                           MoveCase{"Same", 31, 33, 2880, 2880}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FitsViewerLogic, SaveRefusesWhatWouldLoseData)
{
    kt::TempDir dir;
    const std::string sbig = dir.file("a.st7");
    ft::WriteSbig(sbig, 8, 6, [](int x, int) { return static_cast<uint16_t>(x); });
    const std::string original = kt::ReadFile(sbig);
    TFitsCards cards;
    ASSERT_TRUE(ReadFitsCards(sbig, cards));
    std::string message;
    // An SBIG file's header can be read as cards, but storing it is refused with -1 and the file
    // stays byte for byte the same.
    EXPECT_EQ(SaveFitsHeader(sbig, sbig, cards.Lines, FitsHeaderBytes(static_cast<int>(cards.Lines.size())), message),
              -1);
    EXPECT_EQ(kt::ReadFile(sbig), original);

    const std::string fits = dir.file("b.fit");
    const std::string bytes = FitsBytes(6, 4, 4);
    kt::WriteFile(fits, bytes);
    std::vector<std::string> noEnd = Lines(bytes);
    noEnd.pop_back();
    EXPECT_EQ(SaveFitsHeader(fits, fits, noEnd, 2880, message), -1);
    EXPECT_EQ(message, " The header has no END line, nothing is stored ");
    EXPECT_EQ(kt::ReadFile(fits), bytes);
    // A target that cannot be written leaves the file read as it was.
    EXPECT_EQ(SaveFitsHeader(fits, dir.file("no/such/dir.fit"), Lines(bytes), 2880, message), -1);
    EXPECT_EQ(kt::ReadFile(fits), bytes);
}

TEST(FitsViewerLogic, ReadStopsAtEndOrAtTheShortLastCard)
{
    kt::TempDir dir;
    const std::string path = dir.file("a.fit");
    // The card behind END must not be read. The file is 320 bytes long, so reading does not depend
    // on whole blocks.
    std::string h = kf::Card("SIMPLE", "T") + kf::Card("NAXIS1", "12") + CardText("END") + CardText("X");
    kt::WriteFile(path, h);
    TFitsCards cards;
    ASSERT_TRUE(ReadFitsCards(path, cards));
    EXPECT_EQ(cards.Lines.size(), 3u);
    EXPECT_EQ(cards.Naxis1, 12);
    // There is no NAXIS2 card, and the value is then 0.
    EXPECT_EQ(cards.Naxis2, 0);
    kt::WriteFile(path, kf::Card("SIMPLE", "T") + "BITPIX");
    ASSERT_TRUE(ReadFitsCards(path, cards));
    // The same object is filled again: two lines show that a new read replaces the old cards. The
    // short last card keeps its six characters without padding.
    ASSERT_EQ(cards.Lines.size(), 2u);
    EXPECT_EQ(cards.Lines[1], "BITPIX");
}

// ---------------------------------------------------------------- the form

void InstallCheckLists()
{
    // Copies the shipped lists from the source tree to where the program looks for them. Several
    // tests call this, so existing copies are overwritten; otherwise copy_file would fail on the
    // second call.
    const std::string set = kp::ProgramFile("set/");
    std::filesystem::create_directories(set);
    for (const char* f : {"min.fit", "strings1.fit", "int1.fit", "float1.fit"})
        std::filesystem::copy_file(std::string(KESTRAVA_SOURCE_DIR) + "/data/set/" + f, set + f,
                                   std::filesystem::copy_options::overwrite_existing);
}

TEST(ShowFitsForm, OpenChecksAndSavesTwice)
{
    // Qt needs its application object before the first widget is made.
    ft::EnsureApplication();
    InstallCheckLists();
    kp::ScopedScriptedDialogs d;
    kt::TempDir dir;
    const std::string path = dir.file("a.fit");
    std::string data;
    kt::WriteFile(path, FitsBytes(31, 20, 10, &data));
    TShowFitsForm form;
    EXPECT_TRUE(form.Button2->isHidden());
    // Preparing only sets the dialog's start folder and the label colour; the file is read on the
    // Button1 click, which changes the colour.
    PrepareShowFits(form, path);
    EXPECT_EQ(form.Label5Color(), 0xFF0000u);
    EXPECT_EQ(form.OpenDialog1.initialDir, dir.path() + "/");

    d.fileAnswers = {{path}};
    form.Button1->click();
    EXPECT_EQ(form.Label5Color(), 0x808080u);
    EXPECT_EQ(kp::FromQ(form.Label1->text()), " lines: 31");
    EXPECT_EQ(kp::FromQ(form.Label3->text()), " Header Size 2880");
    EXPECT_EQ(d.Messages(), (std::vector<std::string>{" Header ok ", " Fits file ok "}));
    EXPECT_TRUE(form.Button2->isVisible() || !form.isVisible());

    // Grow the header past one block, save, then shrink it and save again
    // without a new Open: the second save starts from the new header.
    std::vector<std::string> lines = form.MemoLines();
    // 30 lines, 10 added and END make 41, or 3280 bytes, which take two blocks: 72 lines stored
    // and data from byte 5760.
    lines.pop_back();
    for (int i = 0; i < 10; ++i)
        lines.push_back(CardText("HISTORY more"));
    lines.push_back(CardText("END"));
    std::string text;
    for (const auto& l : lines)
        text += l + "\n";
    form.Memo1->setPlainText(kp::ToQ(text));
    form.Button2->click();
    EXPECT_EQ(d.Messages().back(), "Lines Stored 72");
    EXPECT_EQ(kt::ReadFile(path).substr(5760, data.size()), data);
    // Keeps the first 30 lines, dropping the added ones and the old END. With a new END that is 31
    // again: one block, 36 lines stored.
    lines.resize(30);
    lines.push_back(CardText("END"));
    text.clear();
    for (const auto& l : lines)
        text += l + "\n";
    form.Memo1->setPlainText(kp::ToQ(text));
    form.Button2->click();
    EXPECT_EQ(d.Messages().back(), "Lines Stored 36");
    EXPECT_EQ(kt::ReadFile(path).substr(2880, data.size()), data);
    form.Button5->click();
    EXPECT_EQ(d.Messages().back(), " Fits file ok ");

    // The text export: trimmed lines up to END, CR LF.
    const std::string txt = dir.file("h.txt");
    d.fileAnswers = {{txt}};
    form.Button7->click();
    // The export counts real lines, so 31 here where the save into the FITS file reported 36 with
    // padding.
    EXPECT_EQ(d.Messages().back(), "Lines Stored 31");
    const std::string t = kt::ReadFile(txt);
    // The T is in column 30, followed by three blanks and CR LF: 30 + 3 + 2 + 4 = 39 characters.
    EXPECT_EQ(t.substr(0, 39), "SIMPLE  =                    T   \r\nBITP");
    EXPECT_EQ(t.substr(t.size() - 8), "END   \r\n");
}

TEST(ShowFitsForm, UnreadableFileAndCaretReadOut)
{
    ft::EnsureApplication();
    kp::ScopedScriptedDialogs d;
    TShowFitsForm form;
    d.fileAnswers = {{"/no/such/file.fit"}};
    form.Button1->click();
    EXPECT_EQ(d.Messages().back(), "Can not read file /no/such/file.fit");
    EXPECT_EQ(form.FileLoaded, 0);
    form.Button7->click(); // nothing before a file is read
    form.Button2->click();
    // The two calls are the file dialog and the failure message; the two clicks above added none.
    EXPECT_EQ(d.calls.size(), 2u);
    form.Memo1->setPlainText("abc\ndefgh");
    QTextCursor c = form.Memo1->textCursor();
    // Position 7 is three characters into the second line, which starts at 4. The read-out counts
    // x from 0 and y from 1. textCursor() returns a copy, so the moved cursor must be set back.
    c.setPosition(7);
    form.Memo1->setTextCursor(c);
    EXPECT_EQ(kp::FromQ(form.Label2->text()), " x 3 y 2");
}

} // namespace

namespace {

// The lists we ship must pass the FITS files this program writes itself.
TEST(ShowFitsForm, ShippedListsPassOurOwnFitsFiles)
{
    InstallCheckLists();
    kt::TempDir dir;
    const std::string src = dir.file("scan.st7");
    ft::WriteSbig(src, 12, 8, [](int x, int y) { return static_cast<uint16_t>(100 * y + x); });
    ft::FrameFixture fx;
    fx.Open({src});
    ASSERT_EQ(fx.Windows().size(), 1u);
    const std::string fit = dir.file("part.fit");
    // The image is 8 rows high, so this writes all of it; 0 means success.
    ASSERT_EQ(fx.Windows().front()->Bild->WritePartOfImage(0, 8, fit), 0);
    TFitsCards cards;
    ASSERT_TRUE(ReadFitsCards(fit, cards));
    EXPECT_EQ(CheckFitsHeaderLines(cards.Lines, kp::ProgramFile("set/")), "");
    bool opened = false;
    EXPECT_EQ(CheckFitsFileBytes(fit, cards.Naxis1, cards.Naxis2, cards.Bitpix,
                                 FitsHeaderBytes(static_cast<int>(cards.Lines.size())),
                                 static_cast<int>(cards.Lines.size()), opened),
              "");

    // "Show File Info - only FITS": the store question, then the viewer
    // prepared for the image's file; nothing is read yet.
    QAction* only = fx.Windows().front()->findChild<QAction*>("ShowFileInfoonlyFits1");
    ASSERT_TRUE(only && only->isEnabled());
    // Clears the recorded calls so that the first one below is the store question.
    fx.dialogs.Reset();
    only->trigger();
    ASSERT_FALSE(fx.dialogs.calls.empty());
    EXPECT_EQ(fx.dialogs.calls[0].text, " Store file info ? (FITS viewer reads header from the disk) ");
    TShowFitsForm* form = fx.frame->ShowFitsForm;
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->OpenDialog1.fileName, src);
    EXPECT_EQ(form->Label5Color(), 0xFF0000u);
    EXPECT_EQ(form->FileLoaded, 0);
}

} // namespace

namespace {

// An unsigned 16-bit FITS image of W x H pixels, pixel (x, y) = 100 + (37 x + 11 y) mod 800
// with `cards` header cards (END included).
uint16_t Pixel(int x, int y)
{
    // The largest value for the 60 x 40 image is 1000 + 37 x 59 + 11 x 39 = 3612, well within 16
    // bits.
    return static_cast<uint16_t>(1000 + 37 * x + 11 * y);
}

std::string UnsignedFits(int cards, int W, int H)
{
    std::string h = kf::Card("SIMPLE", "T") + kf::Card("BITPIX", "16") + kf::Card("NAXIS", "2") +
                    kf::Card("NAXIS1", std::to_string(W)) + kf::Card("NAXIS2", std::to_string(H)) +
                    kf::Card("BZERO", "32768");
    // BZERO is a sixth fixed card, so the filler starts at 6.
    for (int i = 6; i < cards - 1; ++i)
        h += CardText("COMMENT card " + std::to_string(i));
    h += CardText("END");
    h.resize(static_cast<size_t>(FitsHeaderBytes(cards)), ' ');
    std::string d;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // FITS stores signed words, high byte first, and BZERO adds 32768 on reading. Pixel
            // (0, 0) is 1000, stored as -31768, the bytes 83 E8.
            const uint16_t w = static_cast<uint16_t>(Pixel(x, y) - 32768);
            d += static_cast<char>(w >> 8);
            d += static_cast<char>(w & 0xFF);
        }
    d.resize((d.size() + 2879) / 2880 * 2880, '\0');
    return h + d;
}

// The viewer grows the header of an image that is open in a window: the
// window's band and a part written from it still hold the file's pixels.
TEST(ShowFitsForm, GrowingTheHeaderOfAnOpenImageKeepsItsPixels)
{
    InstallCheckLists();
    kt::TempDir dir;
    const std::string path = dir.file("scan.fit");
    const int W = 60, H = 40;
    // 34 cards take one block; the four lines added later make 38, so the save must move the
    // pixels 2880 bytes while the window still has the image open.
    kt::WriteFile(path, UnsignedFits(34, W, H));
    ft::FrameFixture fx;
    fx.Open({path});
    ASSERT_EQ(fx.Windows().size(), 1u);
    TFormBildausschnitt* w = fx.Windows().front();

    fx.dialogs.boxAnswers = {kp::mrNo}; // do not store the window's header first
    w->findChild<QAction*>("ShowFileInfoonlyFits1")->trigger();
    TShowFitsForm* form = fx.frame->ShowFitsForm;
    ASSERT_TRUE(form);
    fx.dialogs.fileAnswers = {{path}};
    form->Button1->click();
    std::vector<std::string> lines = form->MemoLines();
    ASSERT_EQ(lines.size(), 34u);
    lines.pop_back();
    for (int i = 0; i < 4; ++i)
        lines.push_back(CardText("HISTORY added " + std::to_string(i)));
    lines.push_back(CardText("END"));
    std::string text;
    for (const auto& l : lines)
        text += l + "\n";
    form->Memo1->setPlainText(kp::ToQ(text));
    form->Button2->click();
    ASSERT_EQ(fx.dialogs.Messages().back(), "Lines Stored 72");

    // Forgets the earlier messages, so the empty list below speaks for this click alone.
    fx.dialogs.Reset();
    w->BitBtn1->click();
    ASSERT_EQ(fx.dialogs.Messages(), std::vector<std::string>{});
    const TBildN& bild = *w->Bild;
    // The band must hold the whole image, or the index y * W + x would not fit it.
    ASSERT_EQ(bild.BandFirst, 0);
    ASSERT_EQ(bild.BandPixels, int64_t(W) * H);
    // Counting the mismatches gives one failure with a number instead of up to 2400 separate ones.
    int wrong = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            wrong += bild.Pixels[static_cast<size_t>(y * W + x)] != Pixel(x, y);
    EXPECT_EQ(wrong, 0);
    // Its picture is that of a window opened on the file as it is now.
    fx.Open({path});
    ASSERT_EQ(fx.Windows().size(), 2u);
    w->BitBtn1->click();
    EXPECT_TRUE(w->DisplayBitmap == fx.Windows()[1]->DisplayBitmap);

    const std::string part = dir.file("part.fit");
    // Right and bottom are exclusive: columns 10 to 29 and rows 5 to 24 give 20 x 20 pixels.
    ASSERT_EQ(w->Bild->WritePartOfImageRect(TRect(10, 5, 30, 25), part), 0);
    TBildN read;
    ASSERT_EQ(read.FileInfo.ReadFileInfo(part), 0);
    ASSERT_EQ(read.ReadPixels(0, 20 * 20), TBildN::ReadOk);
    wrong = 0;
    // Pixel (x, y) of the part is pixel (10 + x, 5 + y) of the image, so a part cut with the old
    // data offset would show here.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            wrong += read.Pixels[static_cast<size_t>(y * 20 + x)] != Pixel(10 + x, 5 + y);
    EXPECT_EQ(wrong, 0);
}

} // namespace
