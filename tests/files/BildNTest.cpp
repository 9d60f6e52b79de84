// The pixel image: bands read from SBIG and FITS files, and parts, rectangles
// and text tables written from them.
#include "files/BildN.h"
#include "files/BildNFixtures.h"
#include "files/FitsFileInfo.h"

#include "platform/Paths.h"
#include "platform/ScriptedDialogs.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace {

using fixture::FilesIn;
using fixture::Pattern;

// The text is compared whole, so the two blanks in front and the blank before the comma belong to
// what the writer must say.
const char* const kHeightMessage =
    "  Error in WritePartOfImage , trying to read after end of file Height >start+height";

// Gives each test a temporary directory of its own with one SBIG file in it, and an image opened
// on that file. px holds the pixels the file was written from, so a test compares bands and
// derived files with px and not with a second read.
class BildNTest : public ::testing::Test {
protected:
    // Width and height differ, so a mix-up of rows and columns shows in the pixels. The image has
    // 13 x 11 = 143 pixels.
    static constexpr int W = 13, H = 11;
    kp::ScopedScriptedDialogs dlg;
    kt::TempDir dir;
    // Initialised from dir, so it must stay declared after it: members are set up in the order of
    // their declaration.
    std::string src = dir.file("scan.st7");
    std::vector<uint16_t> px = Pattern(W, H);
    TBildN image;

    void SetUp() override
    {
        fixture::WriteSbig(src, W, H, px);
        fixture::Open(image, src);
        // Drops whatever writing and opening the file said, so that the messages a test finds come
        // from its own calls.
        dlg.Reset();
    }
};

TEST(BildN, NewImageHasThePartsSizes)
{
    TBildN b;
    EXPECT_EQ(b.bufsize, 14000);
    EXPECT_EQ(b.PixelCapacity, 1000000);
    // The buffer is longer than PixelCapacity admits, here by at least 6000 elements, so
    // Pixels.size() must not be taken for the capacity.
    EXPECT_GE(b.Pixels.size(), 1006000u);
    EXPECT_EQ(b.LastWrittenIsDrift, 1);
    EXPECT_EQ(b.FileIsOpen, 0);
    // Compared with a fresh TFileInfo and not with a number: the image must leave the default of
    // its header as it is.
    EXPECT_EQ(b.FileInfo.GetCameraType(), TFileInfo().GetCameraType());

    // Growth rules: the band buffer to n + 18000 (capacity n + 2500), rows to 2 x ww.
    ASSERT_TRUE(b.Speicherz(2000000));
    // 2000000 + 2500 gives the capacity and 2000000 + 18000 the vector, which leaves 15500
    // elements behind the capacity.
    EXPECT_EQ(b.PixelCapacity, 2002500);
    EXPECT_EQ(b.Pixels.size(), 2018000u);
    ASSERT_TRUE(b.Speicherz(10));
    EXPECT_EQ(b.PixelCapacity, 2002500) << "never shrinks";
    // 2 x 9000 = 18000 is more than the 14000 at the start, so bufsize grows. The two row arrays
    // get one element more than the width asked for.
    ASSERT_TRUE(b.GetMemBuf(9000));
    EXPECT_EQ(b.bufsize, 18000);
    EXPECT_EQ(b.DarkRow.size(), 9001u);
    EXPECT_EQ(b.ColumnSums.size(), 9001u);
}

TEST_F(BildNTest, BandsAreTheFileRows)
{
    struct Case {
        const char* name;
        int64_t first, count;
        int64_t expectFirst; // image pixel of band pixel 0
        int64_t expectRead;  // pixels that come from the file
    };
    // In numbers: the third case asks for 65 + 183 pixels of an image of 143, so the start is
    // dropped and 40 zeros follow the image. The last one starts at 117 and asks for 52; only 143
    // - 117 = 26 are in the file, and the start is kept.
    const Case cases[] = {
        {"rows 3 to 6", 3 * W, 4 * W, 3 * W, 4 * W},
        {"whole image", 0, W * H, 0, W * H},
        {"more than the image: whole image from pixel 0", 5 * W, W * H + 40, 0, W * H},
        {"runs past the end: zeros behind", 9 * W, 4 * W, 9 * W, 2 * W},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A value other than 0 fills the buffer first, so zeros behind the file's pixels must come
        // from this read and not from an earlier state.
        std::fill(image.Pixels.begin(), image.Pixels.end(), uint16_t(0xBEEF));
        ASSERT_EQ(image.ReadPixels(c.first, c.count), TBildN::ReadOk);
        EXPECT_EQ(image.BandFirst, c.expectFirst);
        EXPECT_EQ(image.BandPixels, c.expectRead);
        // Runs over the count asked for and not over the count read, which takes in the zeros
        // behind the end of the file.
        for (int64_t i = 0; i < c.count; ++i) {
            const uint16_t want = i < c.expectRead ? px[c.expectFirst + i] : 0;
            ASSERT_EQ(image.Pixels[i], want) << "band pixel " << i;
        }
        // A band read does not keep the file open, whether or not it ran past the end.
        EXPECT_EQ(image.FileIsOpen, 0);
    }
}

TEST_F(BildNTest, DisplayValuesComeFromTheHeaderAtEveryRead)
{
    struct Case {
        int background, range;
        long double wantBackground, wantRange;
    };
    // A header value of 0 stands for no setting: the image then takes 400 and 1000. Values other
    // than 0 go through as they are.
    for (const Case& c : {Case{0, 0, 400, 1000}, Case{120, 3000, 120, 3000}}) {
        image.FileInfo.SetBackground(c.background);
        image.FileInfo.SetRange(c.range);
        // No case expects -5, so a read that left these fields alone would fail below.
        image.Background = image.Range = -5;
        ASSERT_EQ(image.ReadPixels(0, W), TBildN::ReadOk);
        EXPECT_EQ(image.Background, c.wantBackground);
        EXPECT_EQ(image.Range, c.wantRange);
    }
}

TEST_F(BildNTest, GoneOrShrunkFileIsReportedNotShownAsTheOldBand)
{
    // A full read fills the buffer with good pixels first. Without it the later checks could not
    // tell zeros written by a failed read from a buffer that was never used.
    ASSERT_EQ(image.ReadPixels(0, W * H), TBildN::ReadOk);

    // Shrunk to its header and three rows and a half.
    std::filesystem::resize_file(src, 2048 + 2 * (3 * W + W / 2));
    // The file now holds 3 x 13 + 6 = 45 pixels. The band starts at 26 and asks for 39, so 19 come
    // from the file and the 20 behind them must be 0.
    EXPECT_EQ(image.ReadPixels(2 * W, 3 * W), TBildN::ReadShort);
    EXPECT_EQ(image.BandPixels, W + W / 2);
    for (int i = 0; i < 3 * W; ++i)
        ASSERT_EQ(image.Pixels[i], i < W + W / 2 ? px[2 * W + i] : 0) << i;
    // The failure text must name the file, since the caller shows it without further context.
    EXPECT_NE(image.ReadFailureText(TBildN::ReadShort).find(src), std::string::npos);

    std::filesystem::remove(src);
    // A missing file has a result of its own, apart from a short one, and still clears the whole
    // band asked for.
    EXPECT_EQ(image.ReadPixels(0, W * H), TBildN::ReadNoFile);
    EXPECT_EQ(image.BandPixels, 0);
    for (int i = 0; i < W * H; ++i)
        ASSERT_EQ(image.Pixels[i], 0);
    // The zeros in the buffer are filling and not pixels: with BandPixels at 0 not even pixel 0
    // counts as present.
    EXPECT_FALSE(image.HasBandPixel(0));
    EXPECT_TRUE(dlg.Messages().empty()) << "band reads leave the message to the caller";
}

TEST(BildN, FitsBandHoldsHostValues)
{
    kp::ScopedScriptedDialogs dlg;
    kt::TempDir dir;
    const std::string name = dir.file("scan.fit");
    // The values take both ends of the 16-bit range and the two sides of 32768, where a wrong sign
    // or offset shows. 12345 is 0x3039, so swapped bytes show as well.
    const std::vector<uint16_t> px = {0, 65535, 1, 32768, 32767, 12345};
    fixture::WriteFits(name, 3, 2, px);
    TBildN b;
    fixture::Open(b, name);
    ASSERT_EQ(b.ReadPixels(0, 6), TBildN::ReadOk);
    EXPECT_EQ(std::vector<uint16_t>(b.Pixels.begin(), b.Pixels.begin() + 6), px);
    // A band past the end: zeros, not BZERO.
    ASSERT_EQ(b.ReadPixels(3, 6), TBildN::ReadOk);
    // Six pixels are not more than the image has, so the band keeps its start at 3: places 0 to 2
    // come from the file, 3 to 5 lie behind it.
    EXPECT_EQ(b.Pixels[3], 0);
    EXPECT_EQ(b.Pixels[5], 0);
}

// Another image of the same file saves its header, which needs more blocks
// than the file had: this image's bands and parts follow the pixels.
TEST(BildN, HeaderGrownThroughAnotherImageOfTheFile)
{
    kp::ScopedScriptedDialogs dlg;
    kt::TempDir dir;
    const std::string name = dir.file("scan.fit");
    const int W = 9, H = 7;
    const std::vector<uint16_t> px = Pattern(W, H);
    fixture::WriteFits(name, W, H, px);
    // Both images read the header while it is one block long. What shown remembers about the file
    // is out of date once other has saved.
    TBildN shown, other;
    fixture::Open(shown, name);
    fixture::Open(other, name);
    ASSERT_EQ(shown.FileInfo.HeaderSize, 2880);
    fixture::GrowFitsHeader(other.FileInfo);
    ASSERT_EQ(other.FileInfo.WriteFileInfo(name, 1), 0);
    // The second block moves the pixels 2880 bytes back. A read at the offset shown knew before
    // would take header text for pixels.
    ASSERT_EQ(other.FileInfo.HeaderSize, 5760);

    ASSERT_EQ(shown.ReadPixels(0, W * H), TBildN::ReadOk);
    EXPECT_EQ(std::vector<uint16_t>(shown.Pixels.begin(), shown.Pixels.begin() + W * H), px);
    const std::string part = dir.file("part.fit");
    // The writer of parts reads the source by itself, so it has to find the moved pixels too, and
    // not just the band read above.
    ASSERT_EQ(shown.WritePartOfImage(0, H, part), 0);
    EXPECT_EQ(fixture::AllPixels(part), px);
}

// Signed 16-bit data (no BZERO): a pixel below 0 is 0 in the band and in
// every file written from it, and the count is said once per file. The width
// takes the rows through the wide loop and its tail.
TEST(BildN, SignedFitsPixelsBelowZeroAreZeroAndSaidOnce)
{
    kp::ScopedScriptedDialogs dlg;
    kt::TempDir dir;
    // Must agree with the NAXIS1 and NAXIS2 cards below, which are written out as text.
    constexpr int W = 37, H = 9;
    std::string h;
    for (const std::string& c : {std::string("SIMPLE  =                    T"),
                                 std::string("BITPIX  =                   16"),
                                 std::string("NAXIS   =                    2"),
                                 std::string("NAXIS1  =                   37"),
                                 std::string("NAXIS2  =                    9"),
                                 std::string("DATE-OBS= '2002-07-30T21:15:00'"), std::string("END")})
        h += fixture::Card(c);
    // A FITS header fills whole blocks of 2880 bytes and is padded with blanks. The seven cards
    // take 560 bytes.
    h.resize(2880, ' ');
    std::vector<uint16_t> want;
    int below = 0;
    for (int r = 0; r < H; ++r)
        for (int c = 0; c < W; ++c) {
            // One pixel gets the lowest value 16 bits can hold. For the others the shift by 2000
            // takes small remainders below zero: a remainder of 500 gives -1500, for which 0 is
            // wanted.
            const int v = (r == 4 && c == 5) ? -32768 : fixture::PatternValue(r, c) % 30000 - 2000;
            below += v < 0;
            want.push_back(static_cast<uint16_t>(std::max(v, 0)));
            // The cast keeps the two's complement bits: -1 becomes 0xFFFF and -32768 becomes
            // 0x8000. FITS stores the high byte first.
            const uint16_t raw = static_cast<uint16_t>(v);
            h += static_cast<char>(raw >> 8);
            h += static_cast<char>(raw & 0xFF);
        }
    // Rounds up to whole blocks: 2880 + 37 x 9 x 2 = 3546 bytes become 5760. Data is padded with
    // zero bytes, unlike the header.
    h.resize((h.size() + 2879) / 2880 * 2880, '\0');
    const std::string name = dir.file("signed.fits");
    kt::WriteFile(name, h);
    // Guards the test itself: without enough pixels below zero in the pattern, the comparisons
    // below would prove little.
    ASSERT_GT(below, 10);
    // One message is expected, with the count over the whole image.
    const std::vector<std::string> said = {" " + std::to_string(below) + " pixels of " + name +
                                           " are below 0 (signed 16-bit FITS data) and are taken as 0 "};

    TBildN b;
    fixture::Open(b, name);
    ASSERT_EQ(b.ReadPixels(0, W * H), TBildN::ReadOk);
    EXPECT_EQ(std::vector<uint16_t>(b.Pixels.begin(), b.Pixels.begin() + W * H), want);
    // A second band, rows 1 and 2, repeats the replacement of values below 0 but must not repeat
    // the message.
    ASSERT_EQ(b.ReadPixels(W, 2 * W), TBildN::ReadOk);
    EXPECT_EQ(std::vector<uint16_t>(b.Pixels.begin(), b.Pixels.begin() + 2 * W), fixture::Sub(want, W, 0, 1, W, 3));
    ASSERT_EQ(b.WritePartOfImage(2, 5, dir.file("part.fit")), 0);
    ASSERT_EQ(b.WritePartOfImageRect(TRect(3, 1, 30, 8), dir.file("rect.st7")), 0);
    // Checked after two band reads and two derived files, so the single message has to hold across
    // both ways of reading the source.
    EXPECT_EQ(dlg.Messages(), said);
    EXPECT_EQ(fixture::AllPixels(dir.file("part.fit")), fixture::Sub(want, W, 0, 2, W, 7));
    EXPECT_EQ(fixture::AllPixels(dir.file("rect.st7")), fixture::Sub(want, W, 3, 1, 30, 8));
    // The part holds the program's unsigned values.
    TFileInfo part;
    ASSERT_EQ(part.ReadFileInfo(dir.file("part.fit")), 0);
    // With this offset the stored 16-bit values stand for 0 to 65535, so the part is read without
    // values below zero.
    EXPECT_EQ(part.FitsHeader->Bzero, 32768);

    // A part written first says it as well, once.
    dlg.Reset();
    // A new image on the same file has said nothing yet, so the message is due again, this time
    // from the writer, and the band read after it stays silent.
    TBildN first;
    fixture::Open(first, name);
    ASSERT_EQ(first.WritePartOfImage(0, H, dir.file("whole.fit")), 0);
    ASSERT_EQ(first.ReadPixels(0, W * H), TBildN::ReadOk);
    EXPECT_EQ(dlg.Messages(), said);
    EXPECT_EQ(fixture::AllPixels(dir.file("whole.fit")), want);
}

// A damaged or doubled card of a name the header writer sets: the derived
// FITS file holds that card once, as a value card, and reads back as the
// source reads.
TEST(BildN, DamagedCardsOfTheWriterDoNotShadowItsOwn)
{
    // cards go between the five cards needed for the image and END, in the order given, so a case
    // can put a damaged card before or after a good one.
    struct Case {
        const char* name;
        std::vector<std::string> cards;
        double bzero;     // as the source is read
        const char* kept; // the damaged card as written, "" none
    } const cases[] = {
        {"'=' in column 8", {"BZERO  =                 32768"}, 0, "COMMENT BZERO  =                 32768"},
        {"no value indicator", {"BZERO                   32768"}, 32768, ""},
        {"a second BZERO", {"BZERO   =                32768", "BZERO   =                    0"}, 32768, ""},
        {"'=' in column 8 before the real one",
         {"BSCALE =                    2", "BSCALE  =                    1", "BZERO   =                32768"},
         32768,
         "COMMENT BSCALE =                    2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Dialogs and directory are made anew for each case, so neither messages nor files pass
        // from one to the next.
        kp::ScopedScriptedDialogs dlg;
        kt::TempDir dir;
        constexpr int W = 7, H = 5;
        std::string h;
        for (const char* card :
             {"SIMPLE  =                    T", "BITPIX  =                   16", "NAXIS   =                    2",
              "NAXIS1  =                    7", "NAXIS2  =                    5"})
            h += fixture::Card(card);
        for (const std::string& card : c.cards)
            h += fixture::Card(card);
        h += fixture::Card("END");
        h.resize(2880, ' ');
        for (int i = 0; i < W * H; ++i) {
            // Values below 30000 stay inside 16 bits with either offset: 29999 + 32768 is 62767.
            const uint16_t raw = static_cast<uint16_t>(fixture::PatternValue(i / W, i % W) % 30000);
            h += static_cast<char>(raw >> 8);
            h += static_cast<char>(raw & 0xFF);
        }
        h.resize((h.size() + 2879) / 2880 * 2880, '\0');
        const std::string source = dir.file("source.fits");
        kt::WriteFile(source, h);

        TBildN b;
        fixture::Open(b, source);
        // A '=' in column 8 makes no value card for BZERO, so the offset stays 0 there. The card
        // without an indicator still counts, and of two cards the first one wins.
        EXPECT_EQ(b.FileInfo.FitsHeader->Bzero, c.bzero);
        // The source as it is read is the reference here, so the test holds whichever offset the
        // case leads to.
        const std::vector<uint16_t> want = fixture::AllPixels(source);
        ASSERT_EQ(b.WritePartOfImage(1, 3, dir.file("part.fits")), 0);
        ASSERT_EQ(b.WritePartOfImage(1, 3, dir.file("part.st7")), 0);
        EXPECT_EQ(fixture::AllPixels(dir.file("part.fits")), fixture::Sub(want, W, 0, 1, W, 4));
        EXPECT_EQ(fixture::AllPixels(dir.file("part.st7")), fixture::Sub(want, W, 0, 1, W, 4));

        const std::string written = kt::ReadFile(dir.file("part.fits"));
        std::vector<std::string> bzero, bscale;
        bool kept = false;
        // Walks the file in cards of 80 bytes through at most two blocks. The second bound keeps
        // the last substr inside a shorter file.
        for (size_t at = 0; at + 80 <= 2880 * 2 && at + 80 <= written.size(); at += 80) {
            const std::string card = written.substr(at, 80);
            // Matches the start of the card, so a COMMENT card that quotes the name is not
            // counted. The ten characters kept include the place of '=': a card with it in column
            // 8 would give a different text and fail the comparison.
            if (card.rfind("BZERO", 0) == 0)
                bzero.push_back(card.substr(0, 10));
            if (card.rfind("BSCALE", 0) == 0)
                bscale.push_back(card.substr(0, 10));
            // Compares the whole card with its padding, so the damaged text must come through
            // unchanged behind COMMENT.
            kept = kept || (*c.kept && card == fixture::Card(c.kept));
        }
        // One entry with '=' in column 9 proves both points at once: the writer's card is there,
        // and no second one of the same name.
        EXPECT_EQ(bzero, std::vector<std::string>{"BZERO   = "});
        EXPECT_EQ(bscale, std::vector<std::string>{"BSCALE  = "});
        EXPECT_EQ(kept, *c.kept != 0);
    }
}

TEST_F(BildNTest, CopyClosesTheSourceAndKeepsItsOwnLastWritten)
{
    ASSERT_EQ(image.ReadPixels(W, 2 * W), TBildN::ReadOk);
    image.FirstLine = 1;
    image.MirroredFlag = 1;
    // Set by hand, so that the assignment below meets a source marked as open.
    image.FileIsOpen = 1;
    TBildN copy;
    copy.LastWrittenFileName = "mine";
    copy = image;
    // Assigning changes the source as well: its file is closed, so the two images never both count
    // as holding it open.
    EXPECT_EQ(image.FileIsOpen, 0);
    EXPECT_EQ(copy.FileIsOpen, 0);
    // The name of the last file written belongs to the target and survives the assignment, while
    // flags, header and pixels are taken over.
    EXPECT_EQ(copy.LastWrittenFileName, "mine");
    EXPECT_EQ(copy.FirstLine, 1);
    EXPECT_EQ(copy.MirroredFlag, 1);
    EXPECT_EQ(copy.FileInfo.GetFileName(), src);
    EXPECT_EQ(copy.Pixels[0], px[W]);
    // Assigning an image to itself must not lose the pixels it copies from.
    copy = copy;
    EXPECT_EQ(copy.Pixels[0], px[W]);
}

TEST_F(BildNTest, PartIsTheRowsWithTheirHeader)
{
    // The part starts at row 2, so a ramp start of 5 has to become 5 - 2 = 3 in its header, which
    // is checked further down.
    image.FileInfo.SetRampStart(5);
    const std::string part = dir.file("part.st7");
    // An older, longer file of that name leaves no tail behind.
    kt::WriteFile(part, std::string(100000, 'x'));
    // Rows 2 to 10. 2 + 9 = 11 is just the height, the largest sum that is still accepted.
    ASSERT_EQ(image.WritePartOfImage(2, 9, part), 0);
    const std::string bytes = kt::ReadFile(part);
    // 2048 bytes of header and 2 x 13 x 9 = 234 bytes of pixels make 2282, so nothing of the
    // 100000 old bytes is left.
    ASSERT_EQ(bytes.size(), 2048u + 2 * W * 9);
    EXPECT_EQ(fixture::FromLittleEndian(bytes, 2048), fixture::Sub(px, W, 0, 2, W, 11));

    TFileInfo written;
    ASSERT_EQ(written.ReadFileInfo(part), 0);
    EXPECT_EQ(written.GetHeight(), 9);
    EXPECT_EQ(written.GetWidth(), W);
    EXPECT_EQ(written.GetRampStart(), 3);
    EXPECT_EQ(image.LastWrittenFileName, part);
    EXPECT_EQ(image.LastWrittenIsFits, 0);
    EXPECT_TRUE(dlg.Messages().empty());
    // The directory list also shows that no temporary file stays behind after a good write.
    EXPECT_EQ(FilesIn(dir.path()), (std::vector<std::string>{"part.st7", "scan.st7"}));
}

TEST_F(BildNTest, PartPastTheLastRowOrOntoItsSourceIsRefused)
{
    const std::string before = kt::ReadFile(src);
    // 2 + 10 = 12 is one row past the height of 11. The refusal comes before a file of the new
    // name exists.
    EXPECT_EQ(image.WritePartOfImage(2, 10, dir.file("p.st7")), -1);
    EXPECT_EQ(dlg.Messages(), (std::vector<std::string>{kHeightMessage}));
    EXPECT_FALSE(kp::FileExists(dir.file("p.st7")));

    dlg.Reset();
    EXPECT_EQ(image.WritePartOfImage(0, 3, src), -1);
    ASSERT_EQ(dlg.Messages().size(), 1u);
    EXPECT_NE(dlg.Messages()[0].find("image file itself"), std::string::npos);
    // The same file under another spelling: comparing the two paths as plain text would miss that
    // source and target are one.
    EXPECT_EQ(image.WritePartOfImageRect(TRect(0, 0, 3, 3), dir.path() + "/./scan.st7"), -1);
    EXPECT_EQ(kt::ReadFile(src), before);
    // A refused write leaves no trace in the image either: the name of the last written file stays
    // empty.
    EXPECT_EQ(image.LastWrittenFileName, "");
    EXPECT_EQ(FilesIn(dir.path()), (std::vector<std::string>{"scan.st7"}));
}

TEST_F(BildNTest, FailedHeaderLeavesNoFileBehind)
{
    // A header text longer than an SBIG header can hold is refused by the
    // header writer: the new file must not appear, nor its temporary file.
    for (int i = 0; i < 40; ++i)
        image.FileInfo.SetItem("Long_" + std::to_string(i), std::string(60, 'a'));
    // Forty texts of 60 characters make 2400, more than the 2048 bytes in front of the pixels of
    // an SBIG file.
    const std::string part = dir.file("part.st7");
    // An older file of the target name has to outlive the failure, so the target may be replaced
    // only after the new file is complete.
    kt::WriteFile(part, "old");
    EXPECT_EQ(image.WritePartOfImage(0, 3, part), -1);
    EXPECT_EQ(kt::ReadFile(part), "old");
    EXPECT_EQ(FilesIn(dir.path()), (std::vector<std::string>{"part.st7", "scan.st7"}));
    EXPECT_FALSE(dlg.Messages().empty());
}

// Every writer of a derived file, with a target of its own, on an image of at
// least 4 x 5 pixels.
struct DerivedWriter {
    const char* name;
    // The extension picks the format of the derived file, so the list covers SBIG and FITS
    // targets.
    const char* target;
    // One signature for all, so a test can loop over the list. The calibration lines are used by
    // the two dark writers and ignored by the rest.
    std::function<int(TBildN&, const std::string&, TCalibrationLines&)> write;
};

const std::vector<DerivedWriter>& DerivedWriters()
{
    // Built on the first call and kept until the program ends, so the reference handed out stays
    // valid.
    static const std::vector<DerivedWriter> writers = {
        {"part", "p.st7",
         [](TBildN& b, const std::string& t, TCalibrationLines&) { return b.WritePartOfImage(1, 3, t); }},
        {"part as FITS", "p.fit",
         [](TBildN& b, const std::string& t, TCalibrationLines&) { return b.WritePartOfImage(0, 3, t); }},
        {"rectangle", "r.fit",
         [](TBildN& b, const std::string& t, TCalibrationLines&) {
             // Right and bottom are exclusive: columns 1 to 3 and rows 1 to 3, which is why the
             // image needs at least four of each.
             return b.WritePartOfImageRect(TRect(1, 1, 4, 4), t);
         }},
        {"dark line", "d.st7",
         [](TBildN& b, const std::string& t, TCalibrationLines& l) { return b.CreateDarkLine(t, l); }},
        {"dark correction", "c.st7",
         [](TBildN& b, const std::string& t, TCalibrationLines& l) { return b.DarkLineCorrect(t, l, 0); }},
        {"enlarged", "e.st7", [](TBildN& b, const std::string& t, TCalibrationLines&) { return b.Enlarge3times(t); }},
    };
    return writers;
}

// Runs the writer on the image src of the width given, with a dark line as
// wide and 0 as the answer to a question for the ramp; the answers come after
// whatever the open of src said.
int RunWriter(const DerivedWriter& w, const std::string& src, int width, const std::string& target,
              kp::ScopedScriptedDialogs& dlg)
{
    TBildN image;
    // EXPECT and not ASSERT, since the fatal form returns without a value and cannot stand in a
    // function that returns int.
    EXPECT_EQ(image.FileInfo.ReadFileInfo(src), 0);
    TCalibrationLines lines;
    lines.GrowDarkLine(width);
    lines.DarkLineWidth = width;
    // Comes after reading the header, so that the messages left at the end are those of the
    // writer.
    dlg.Reset();
    dlg.inputAnswers = {"0"};
    return w.write(image, target, lines);
}

// A line time that no number gives (a decimal comma in the Note, no
// Shiftime): every derived file says which item of which file, returns -1 and
// leaves no file behind.
TEST(BildN, WritersStopOnAHeaderItemThatIsNoNumber)
{
    kt::TempDir dir;
    const std::string src = dir.file("scan.st7");
    const int W = 6, H = 5;
    // Shiftime 0 gives no line time, which sends the reader on to the Note, and there 0,17 is no
    // number with its comma.
    fixture::WriteSbig(src, W, H, Pattern(W, H), [](TFileInfo& fi) {
        fi.SetItem("Shiftime", "0");
        fi.SetNote("Sekunden je Reihe 0,17");
    });
    for (const DerivedWriter& r : DerivedWriters()) {
        SCOPED_TRACE(r.name);
        kp::ScopedScriptedDialogs dlg;
        EXPECT_EQ(RunWriter(r, src, W, dir.file(r.target), dlg), -1);
        EXPECT_EQ(dlg.Messages(),
                  std::vector<std::string>{"Note=Sekunden je Reihe 0,17 in " + src + " is not a number"});
        // Checked after each writer on the same directory, so a file left by one of them is found
        // at once and under its name.
        EXPECT_EQ(FilesIn(dir.path()), std::vector<std::string>{"scan.st7"});
    }
}

TEST(BildN, DateThatIsNoDateIsCarriedAsItIs)
{
    // Read through the calendar, 07/3O/02 would be 06/30/02, 13/45/24 02/14/25,
    // 02/30/24 03/01/24 and 06/31/02 07/01/02.
    const int W = 6, H = 5;
    // Each text has the form of a date but names no day of the calendar. The first has a letter O
    // in place of a zero.
    for (const std::string date : {"07/3O/02", "13/45/24", "02/30/24", "06/31/02"}) {
        kt::TempDir dir;
        const std::string src = dir.file("scan.st7");
        fixture::WriteSbig(src, W, H, Pattern(W, H), [&date](TFileInfo& fi) {
            fi.SetDate(date);
            fi.SetTimeObs("23:59:59.60");
            fi.SetShiftime(0.5);
        });
        for (const DerivedWriter& r : DerivedWriters()) {
            SCOPED_TRACE(date + " " + r.name);
            kp::ScopedScriptedDialogs dlg;
            ASSERT_EQ(RunWriter(r, src, W, dir.file(r.target), dlg), 0);
            const std::string out = kt::ReadFile(dir.file(r.target));
            // The two formats part here: FITS leaves the date out with a message, while SBIG
            // carries the text on.
            if (kp::ExtractFileExt(r.target) == ".fit") {
                // A FITS date must be one: the cards are left out, as the open said.
                for (size_t at = 0; at < 2880 && at < out.size(); at += 80)
                    EXPECT_NE(out.compare(at, 4, "DATE"), 0) << out.substr(at, 80);
                EXPECT_EQ(dlg.Messages(), std::vector<std::string>{" Can not convert the Date " + date +
                                                                   " , DATE and DATE-OBS are left out "});
                continue;
            }
            TFileInfo written;
            ASSERT_EQ(written.ReadFileInfo(dir.file(r.target)), 0);
            EXPECT_EQ(written.GetDate(), date);
            // The time still moves, past midnight too (the part starts at row 1).
            EXPECT_EQ(written.GetTimeObs(), std::string(r.name) == "part" ? "00:00:00.10" : "23:59:59.60");
        }
    }
}

TEST_F(BildNTest, RectanglesAreOrderedAndMustLieInsideTheImage)
{
    struct Case {
        const char* name;
        TRect rect;
        bool ok;
    };
    // The three accepted rectangles are one and the same with sides swapped, so they share one
    // expected result. Right and bottom are exclusive, which makes W and H the largest values
    // allowed; W + 1 and H + 1 are one too many.
    const Case cases[] = {
        {"ordered", TRect(2, 3, 9, 8), true},
        {"bottom above top", TRect(2, 8, 9, 3), true},
        {"right left of left", TRect(9, 3, 2, 8), true},
        {"right beyond the width", TRect(2, 3, W + 1, 8), false},
        {"left before column 0", TRect(-1, 3, 4, 8), false},
        {"empty", TRect(4, 3, 4, 8), false},
        {"bottom beyond the height", TRect(2, 3, 9, H + 1), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dlg.Reset();
        // c is a reference into the array, so the difference of addresses is the index of the case
        // and gives each one a file name of its own.
        const std::string out = dir.file(std::string("r") + std::to_string(&c - cases) + ".st7");
        const int rc = image.WritePartOfImageRect(c.rect, out);
        if (!c.ok) {
            EXPECT_EQ(rc, -1);
            // One refusal is one message, even though several sides could be checked.
            EXPECT_EQ(dlg.Messages().size(), 1u);
            EXPECT_FALSE(kp::FileExists(out));
            continue;
        }
        ASSERT_EQ(rc, 0);
        int w = 0, h = 0;
        EXPECT_EQ(fixture::AllPixels(out, &w, &h), fixture::Sub(px, W, 2, 3, 9, 8));
        // 9 - 2 = 7 columns and 8 - 3 = 5 rows, also when the sides were given in reverse.
        EXPECT_EQ(w, 7);
        EXPECT_EQ(h, 5);
        TFileInfo written;
        ASSERT_EQ(written.ReadFileInfo(out), 0);
        EXPECT_EQ(written.SourceFileName.empty(), true) << "an SBIG header does not carry it";
    }
}

TEST_F(BildNTest, MirroredRectangleHasItsRowsReversed)
{
    image.MirroredFlag = 1;
    const std::string out = dir.file("m.st7");
    ASSERT_EQ(image.WritePartOfImageRect(TRect(1, 2, 6, 10), out), 0);
    std::vector<uint16_t> want;
    // Rows 9 down to 2, as the bottom 10 is exclusive. The columns keep their order: mirroring
    // turns the rows round and not the pixels within them.
    for (int r = 9; r >= 2; --r)
        for (int c = 1; c < 6; ++c)
            want.push_back(px[r * W + c]);
    EXPECT_EQ(fixture::AllPixels(out), want);
}

TEST_F(BildNTest, RectangleAsFitsFromSbigAndBack)
{
    const std::string fits = dir.file("cut.fit");
    // The cut is 9 columns by 6 rows. It serves as source for the second half, whose coordinates
    // count from the cut and not from the first image.
    ASSERT_EQ(image.WritePartOfImageRect(TRect(3, 1, 12, 7), fits), 0);
    EXPECT_EQ(std::filesystem::file_size(fits) % 2880, 0u);
    const auto cut = fixture::Sub(px, W, 3, 1, 12, 7);
    EXPECT_EQ(fixture::AllPixels(fits), cut);
    EXPECT_EQ(image.LastWrittenIsFits, 1);

    // FITS source to SBIG and to FITS again.
    TBildN f;
    fixture::Open(f, fits);
    ASSERT_EQ(f.WritePartOfImageRect(TRect(1, 1, 8, 5), dir.file("back.st7")), 0);
    // The part takes rows 1 to 4 of the cut in full width, where the rectangle before it also
    // drops columns on both sides.
    ASSERT_EQ(f.WritePartOfImage(1, 4, dir.file("again.fits")), 0);
    const auto inner = fixture::Sub(cut, 9, 1, 1, 8, 5);
    EXPECT_EQ(fixture::AllPixels(dir.file("back.st7")), inner);
    EXPECT_EQ(fixture::AllPixels(dir.file("again.fits")), fixture::Sub(cut, 9, 0, 1, 9, 5));
}

TEST_F(BildNTest, TextTableBytes)
{
    // Values 0, 65535 and 17 in one row.
    TBildN t;
    const std::string name = dir.file("three.st7");
    fixture::WriteSbig(name, 3, 2, {0, 65535, 17, 1, 2, 3});
    fixture::Open(t, name);
    t.MirroredFlag = 1; // a table is never reversed
    dlg.inputAnswers = {";"};
    // The extension selects the text table, here in capitals, so its case must not matter.
    const std::string table = dir.file("t.TXT");
    ASSERT_EQ(t.WritePartOfImageRect(TRect(0, 0, 3, 2), table), 0);
    //                      |      0;|  65535;|     17;|
    EXPECT_EQ(kt::ReadFile(table), "      0;  65535;     17;\r\n      1;      2;      3;\r\n");
    // The separator is asked for once per table and not once per row. With an answer given, the
    // default "tab" is offered but not used.
    ASSERT_EQ(dlg.calls.size(), 1u);
    EXPECT_EQ(dlg.calls[0].def, "tab");
    EXPECT_EQ(dlg.calls[0].caption, " Column Separator for the textfile like:  \"tab\" ,\"no\", \";\" , \",\" ...");
    EXPECT_EQ(dlg.calls[0].text, "Fill in \"tab\" or \"no\" or a char like \";\", \",\" ... ");
}

TEST(BildN, ColumnSeparatorAnswers)
{
    struct Case {
        const char* answer;
        char separator;
    };
    // Quotes around the answer are taken off and the words tab and no are looked up; otherwise the
    // first character counts, so abc gives a. An empty answer means a blank, which differs from
    // cancelling.
    const Case cases[] = {{"tab", '\t'},   {"Tab", '\t'}, {"\"tab\"", '\t'}, {"\"Tab\"", '\t'}, {"no", ' '},
                          {"\"no\"", ' '}, {"No", ' '},   {"", ' '},         {"\";\"", ';'},    {"abc", 'a'},
                          {",", ','},      {"\x1b", '\t'} /* cancelled: the default */};
    for (const Case& c : cases) {
        kp::ScopedScriptedDialogs dlg;
        dlg.inputAnswers = {c.answer};
        EXPECT_EQ(AskColumnSeparator(), c.separator) << "answer '" << c.answer << "'";
    }
}

TEST(BildN, TextRowNeedsRoomForItsCells)
{
    const uint16_t v[2] = {5, 6};
    char cells[32];
    // Starts at a value no call should leave, so a length of 0 below has been set by the function
    // and is not left over.
    int length = -1;
    // Two cells need 8 x 2 + 3 = 19 places, so 18 is refused with length 0 and not filled in part.
    FormatTextRow(v, cells, 2, length, 2, 18, ',');
    EXPECT_EQ(length, 0) << "capacity below 8 x count + 3";
    FormatTextRow(v, cells, 2, length, 1, 19, ',');
    EXPECT_EQ(length, 0) << "buffer smaller than count";
    FormatTextRow(v, cells, 2, length, 2, 19, ',');
    // Each cell is the number right-aligned in seven places and the separator, then the line end:
    // 2 x 8 + 2 = 18 characters. The nineteenth place asked for is not part of the length.
    EXPECT_EQ(std::string(cells, static_cast<size_t>(length)), "      5,      6,\r\n");
}

} // namespace
