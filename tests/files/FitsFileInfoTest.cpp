// The FITS header object: reading cards, writing them, refusing what the
// program cannot show, never writing a header over pixels, and the pixel
// conversions.
#include "files/FitsFileInfo.h"

#include "platform/ScriptedDialogs.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include <sys/resource.h>

namespace {

// Resizing both fills and cuts: "END" gets 77 blanks behind it, and text past 80 characters is
// dropped. The expected bytes in the write tests go through here too, so they compare whole cards,
// trailing blanks included.
std::string Card(const std::string& text)
{
    std::string c = text;
    c.resize(80, ' ');
    return c;
}

// Cards, then END, blank-filled to whole blocks.
std::string Header(const std::vector<std::string>& cards)
{
    std::string h;
    for (const auto& c : cards)
        h += Card(c);
    h += Card("END");
    // Rounds up to whole blocks of 2880 bytes, which is 36 cards. Five image cards and END are 480
    // bytes and become 2880; 36 cards with END stay at 2880, and a 37th makes it 5760.
    h.resize((h.size() + 2879) / 2880 * 2880, ' ');
    return h;
}

// Unlike Card this never cuts: a string longer than n comes back unchanged.
std::string Pad(std::string s, size_t n)
{
    s.resize(std::max(s.size(), n), ' ');
    return s;
}

// A fixed-format value card: the value ends in column 30.
std::string Fixed(const std::string& key, const std::string& value)
{
    // The key takes columns 1 to 8, "= " columns 9 and 10, and the value is pushed right within
    // the next 20. The value must be no longer than 20 characters, because the subtraction is
    // unsigned and would wrap to a huge count.
    return Pad(key, 8) + "= " + std::string(20 - value.size(), ' ') + value;
}

// The smallest header the loader accepts: five cards, 400 bytes. A card added behind them
// therefore starts at byte 400, which is where the write tests look for it. The defaults describe
// 4 x 3 pixels of 16 bits, the 24 bytes that Data() supplies.
std::vector<std::string> ImageCards(int bitpix = 16, int naxis = 2)
{
    return {Fixed("SIMPLE", "T"), Fixed("BITPIX", std::to_string(bitpix)), Fixed("NAXIS", std::to_string(naxis)),
            Fixed("NAXIS1", "4"), Fixed("NAXIS2", "3")};
}

// 4 x 3 pixels in FITS form, every byte distinct, padded to a block.
std::string Data()
{
    std::string d;
    for (int i = 0; i < 24; ++i)
        d += static_cast<char>(0x10 + i);
    // The 24 pixel bytes run from 0x10 to 0x27, so none of them is zero and the fill behind them
    // can be told from pixels.
    d.resize(2880, '\0');
    return d;
}

// One header block of cards without END.
std::string NoEndBlock()
{
    std::string h;
    for (const auto& c : ImageCards())
        h += Card(c);
    // The five image cards take 400 bytes and 31 comment cards fill the rest. Since 2880 is a
    // multiple of 80 the loop ends on exactly one block, and whatever is appended next starts on a
    // block boundary.
    while (h.size() < 2880)
        h += Card("COMMENT no end yet");
    return h;
}

// Two blocks of pixel bytes with an END card at byte `at`.
std::string PixelsWithEndAt(size_t at)
{
    // `at` must leave room for 80 bytes. The END card replaces as many bytes as it has, so the
    // length stays at two blocks. With `at` a multiple of 80 the card sits just where a reader
    // stepping card by card would look.
    std::string d(2 * 2880, '\0');
    for (size_t i = 0; i < d.size(); ++i)
        d[i] = static_cast<char>(i * 7 + 1);
    d.replace(at, 80, Card("END"));
    return d;
}

// The first list is taken by value, so the caller's cards stay as they are and the extended copy
// is returned. The order is kept: the cards of b follow those of a.
std::vector<std::string> With(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// One card and what parsing it must give. `listName` can differ from the keyword on the card,
// since commentary cards get a number: COMMENT is listed as COMMENT1.
struct CardRow {
    const char* name;
    std::string card;
    const char* listName;
    std::string value;
    const char* comment;
};

// GoogleTest finds this overload through the type of its argument and uses it to show a parameter.
// Without it a failing row would be printed as raw bytes.
void PrintTo(const CardRow& r, std::ostream* os) { *os << r.name; }

class CardTable : public testing::TestWithParam<CardRow> {};

// The card is parsed with no END behind it, so a buffer that simply runs out must still give its
// card. The size is asserted, not just expected, because the lines below index the first element.
TEST_P(CardTable, ReadsNameValueAndComment)
{
    const CardRow& row = GetParam();
    const std::string c = Card(row.card);
    const auto cards = TFitsFileInfo::ParseCards(c.data(), c.size());
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_EQ(cards[0].name, row.listName);
    EXPECT_EQ(cards[0].value, row.value);
    EXPECT_EQ(cards[0].comment, row.comment);
}

// The trailing lambda turns the row name into the test name. GoogleTest takes only letters, digits
// and underscores there and needs each name to be unique, so a new row must follow that. The blank
// OBSERVER row expects 70 blanks: the 80 columns less the 10 for keyword and value indicator.
INSTANTIATE_TEST_SUITE_P(
    Fits, CardTable,
    testing::Values(
        //                  1         2         3         4
        //         1234567890123456789012345678901234567890
        CardRow{"FixedWithComment", "NAXIS1  =                  512 / width", "NAXIS1", "512", "width"},
        CardRow{"SlashInsideQuotes", "DATE    = '30/07/02'           / date of file", "DATE", "30/07/02",
                "date of file"},
        CardRow{"TrailingBlanksKept", "OBJECT  = 'M 42    '", "OBJECT", "M 42    ", ""},
        CardRow{"BlankValueStaysBlank", "OBSERVER=", "OBSERVER", std::string(70, ' '), ""},
        CardRow{"DoubledQuote", "OBSERVER= 'O''Neil'          / who", "OBSERVER", "O'Neil", "who"},
        CardRow{"FreeFormatComment", "GAIN    = 100 / gain", "GAIN", "100", "gain"},
        CardRow{"ValueIndicatorBehindAShortKeyword", "BZERO= 32768 / offset", "BZERO", "32768", "offset"},
        // Without the blank behind it no reader agrees on the value: commentary.
        CardRow{"ValueIndicatorWithoutBlankBehindAShortKeyword", "BZERO=32768", "COMMENT1", "BZERO=32768", ""},
        CardRow{"LongQuotedWithSlash", "OBJECT  = 'M 42 / Orion Nebula region' / what", "OBJECT",
                "M 42 / Orion Nebula region", "what"},
        CardRow{"CommentKeepsItsSlash", "COMMENT a / b", "COMMENT1", "a / b", ""},
        CardRow{"PathInComment", "COMMENT /home/observer/scans/m42.st7", "COMMENT1",
                "/home/observer/scans/m42.st7", ""},
        CardRow{"History", "HISTORY made by hand", "HISTORY1", "made by hand", ""},
        CardRow{"BlankKeyword", "        xyz", "BLank1", "xyz", ""},
        CardRow{"NoValueIndicator", "HIERARCH ESO DET CHIP = 'x'", "HIERARCH", "ESO DET CHIP = 'x'", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Numbers and letters count separately: a COMMENT whose text starts with a comma takes the next
// letter, so "three" is still COMMENT3 after COMMENTA. The lower-case keyword matches no
// commentary kind and stays unnumbered. END is listed itself and stops the parsing, so ten cards
// give nine names.
TEST(FitsCards, CommentaryCardsAreNumberedByKind)
{
    const std::string h = Card("COMMENT one") + Card("COMMENT two") + Card("COMMENT ,lettered") +
                          Card("HISTORY h") + Card("COMMENT three") + Card("COMMENT ,again") + Card("        b") +
                          Card("comment lower") + Card("END") + Card("COMMENT after end");
    const auto cards = TFitsFileInfo::ParseCards(h.data(), h.size());
    std::vector<std::string> names;
    for (const auto& c : cards)
        names.push_back(c.name);
    EXPECT_EQ(names, (std::vector<std::string>{"COMMENT1", "COMMENT2", "COMMENTA", "HISTORY1", "COMMENT3", "COMMENTB",
                                               "BLank1", "comment", "END"}));
}

// The & at the end of a piece is dropped and the next piece joined directly, so the blanks inside
// the quotes decide the spacing: "goes on " + "and on" + " to the end". The comment comes from the
// last piece. `raw` keeps the three source cards, 3 * 80 = 240 bytes, and the list holds just
// OBJECT and END.
TEST(FitsCards, ContinuedStringReadsAsOneValue)
{
    //                  1         2         3
    //         1234567890123456789012345678901234567890
    const std::string h = Card("OBJECT  = 'a long name that goes on &'") + Card("CONTINUE  'and on&'") +
                          Card("CONTINUE  ' to the end' / the object") + Card("END");
    const auto cards = TFitsFileInfo::ParseCards(h.data(), h.size());
    ASSERT_EQ(cards.size(), 2u);
    EXPECT_EQ(cards[0].value, "a long name that goes on and on to the end");
    EXPECT_EQ(cards[0].comment, "the object");
    EXPECT_EQ(cards[0].raw.size(), 240u);
}

// GoogleTest builds a new fixture for each test, so every test starts with its own folder and an
// empty message list. The scripted dialogs collect what the program would show, which lets the
// tests compare the exact texts.
class FitsFile : public testing::Test {
protected:
    kt::TempDir dir;
    kp::ScopedScriptedDialogs dialogs;
    std::string Write(const std::string& name, const std::string& bytes)
    {
        const std::string path = dir.file(name);
        kt::WriteFile(path, bytes);
        return path;
    }
};

TEST_F(FitsFile, ReadsAOneBlockHeader)
{
    const std::string path = Write("a.fits", Header(With(ImageCards(), {"BZERO   =                32768",
                                                                       "OBJECT  = 'M 42'  / target"})) +
                                                 Data());
    TFitsFileInfo f;
    ASSERT_EQ(f.LoadFileInfo(path), 0);
    EXPECT_EQ(f.HeaderSize, 2880);
    EXPECT_EQ(f.HeaderState, 3);
    EXPECT_EQ(f.Bzero, 32768);
    // The header has no BSCALE card, so 1 is the value that stands when the card is absent.
    EXPECT_EQ(f.Bscale, 1);
    EXPECT_EQ(f.Simple, 1);
    EXPECT_EQ(f.KeyValues.Values("OBJECT"), "M 42");
    EXPECT_EQ(f.KeyComments.Values("OBJECT"), "target");
    // Five image cards, BZERO, OBJECT and END: the END card counts as an entry of the list.
    EXPECT_EQ(f.KeyValues.Count(), 8);
    EXPECT_TRUE(dialogs.Messages().empty());
}

// Each refusal names what was wrong, leaves a new empty header and keeps
// nothing of the file read before.
TEST_F(FitsFile, RefusesWhatItCannotShow)
{
    struct Row {
        const char* name;
        std::string bytes;
        const char* message;
    };
    // The rows differ in how far reading gets. "short" has less than one block; "no END" has a
    // full block, 400 + 2480 bytes, with blanks where END should be. In the two pixel rows END
    // lies on a card boundary of the second block, at byte 400 or 0, behind a first block of valid
    // cards. The last row also shows that an absent NAXIS2 is reported as "missing".
    const std::vector<Row> rows = {
        {"short", Header(ImageCards()).substr(0, 2000), " Can not read File"},
        {"no END", Header(ImageCards()).substr(0, 400) + std::string(2480, ' '),
         " Can not read File, no END card in the FITS header "},
        // Pixels that happen to hold END's 80 bytes do not end a header that has none.
        {"END inside the pixels", NoEndBlock() + PixelsWithEndAt(5 * 80),
         " Can not read File, no END card in the FITS header "},
        {"END leading the pixels", NoEndBlock() + PixelsWithEndAt(0),
         " Can not read File, no END card in the FITS header "},
        {"not SIMPLE", Header({"BITPIX  =                   16"}), " Not a FITS file, the first card is not SIMPLE "},
        {"float", Header(ImageCards(-32)) + Data(), " Can only read 16 bit FITS files, BITPIX is -32 "},
        {"bytes", Header(ImageCards(8)) + Data(), " Can only read 16 bit FITS files, BITPIX is 8 "},
        {"32 bit", Header(ImageCards(32)) + Data(), " Can only read 16 bit FITS files, BITPIX is 32 "},
        {"no axes", Header(ImageCards(16, 0)), " NAXIS is 0 , can only read FITS images with NAXIS 2 "},
        {"one axis", Header(ImageCards(16, 1)), " NAXIS is 1 , can only read FITS images with NAXIS 2 "},
        {"cube", Header(With(ImageCards(16, 3), {Fixed("NAXIS3", "2")})) + Data(),
         " NAXIS is 3 , can only read FITS images with NAXIS 2 "},
        {"bad width", Header({"SIMPLE  = T", "BITPIX  = 16", "NAXIS   = 2", "NAXIS1  = -5", "NAXIS2  = 3"}),
         " Not a possible image size in the FITS header: NAXIS1 -5, NAXIS2 3 "},
        {"width not a number", Header({"SIMPLE  = T", "BITPIX  = 16", "NAXIS   = 2", "NAXIS1  = 'abc'"}),
         " Not a possible image size in the FITS header: NAXIS1 abc, NAXIS2 missing "},
    };
    const std::string good = Write("good.fits", Header(With(ImageCards(), {"OBJECT  = 'old'"})) + Data());
    for (const Row& r : rows) {
        TFitsFileInfo f;
        // Loading a good file first gives the object something to lose. On a fresh object the
        // checks for an empty list and state 0 below would pass even if a refusal cleared nothing.
        ASSERT_EQ(f.LoadFileInfo(good), 0);
        dialogs.Reset();
        EXPECT_EQ(f.LoadFileInfo(Write("bad.fits", r.bytes)), -1) << r.name;
        EXPECT_EQ(dialogs.Messages(), std::vector<std::string>{r.message}) << r.name;
        EXPECT_EQ(f.KeyValues.Count(), 0) << r.name;
        EXPECT_EQ(f.HeaderState, 0) << r.name;
    }
    TFitsFileInfo f;
    dialogs.Reset();
    EXPECT_EQ(f.LoadFileInfo(dir.file("missing.fits")), -1);
    EXPECT_EQ(dialogs.Messages(), std::vector<std::string>{"Can not open File"});
}

TEST_F(FitsFile, NewHeaderTakesTwoBlocksWithDefaultComments)
{
    // The target starts with 5760 zero bytes, not a header, followed by 24 bytes of data. Saving
    // must fill that room and pad the data, so the file grows from 5784 to 8640 bytes.
    const std::string path = Write("new.fits", std::string(5760, '\0') + Data().substr(0, 24));
    TFitsFileInfo f;
    for (const auto& c : {"SIMPLE=T", "BITPIX=16", "NAXIS=2", "NAXIS1=4", "NAXIS2=3", "BZERO=32768.00000",
                          "BSCALE=1.00", "OBJECT=O'Neil's comet", "EQUINOX=2000.0000", "END= "})
        f.KeyValues.Add(c);
    ASSERT_EQ(f.SaveFileInfo(path), 0);
    const std::string bytes = kt::ReadFile(path);
    ASSERT_EQ(bytes.size(), 2u * 2880 + 2880);
    EXPECT_EQ(f.HeaderSize, 5760);
    //                  1         2         3         4
    //         1234567890123456789012345678901234567890
    EXPECT_EQ(bytes.substr(0, 80), Card(Fixed("SIMPLE", "T") + " /this file conforms to the FITS standard"));
    EXPECT_EQ(bytes.substr(80 * 3, 80), Card(Fixed("NAXIS1", "4") + " / width of the image in pixels "));
    // Quotes inside the value are doubled. A string value is filled up to column 36 before " /",
    // while the number cards above have their comment right after column 30. EQUINOX below has no
    // default comment and so gets no slash either.
    EXPECT_EQ(bytes.substr(80 * 7, 80), Card(Pad("OBJECT  = 'O''Neil''s comet'", 36) + " /subject of this image "));
    EXPECT_EQ(bytes.substr(80 * 8, 80), Card(Fixed("EQUINOX", "2000.0000")));
    // The header ends with the block that holds END: blank cards fill before it.
    EXPECT_EQ(bytes.substr(80 * 9, 5760 - 800), std::string(5760 - 800, ' '));
    EXPECT_EQ(bytes.substr(5760 - 80, 80), Card("END"));
    EXPECT_EQ(bytes.substr(5760, 24), Data().substr(0, 24));
    EXPECT_EQ(bytes.substr(5784), std::string(2880 - 24, '\0'));
}

TEST_F(FitsFile, ManyCardsMakeMoreBlocksAndLongStringsContinue)
{
    TFitsFileInfo f;
    for (const auto& c : {"SIMPLE=T", "BITPIX=16", "NAXIS=2", "NAXIS1=4", "NAXIS2=3"})
        f.KeyValues.Add(c);
    for (int i = 0; i < 67; ++i)
        f.KeyValues.Add("HISTORY" + std::to_string(i + 1) + "=step " + std::to_string(i));
    const std::string longText(150, 'x');
    f.KeyValues.Add("OBSERVER=" + longText + "'s");
    f.KeyValues.Add("END= ");
    // The five image cards and 67 HISTORY cards are 72, exactly two blocks of 36. OBSERVER, which
    // needs more than one card, and END therefore open a third block: 3 * 2880 = 8640.
    EXPECT_EQ(f.RequiredHeaderSize(), 8640);
    const std::string path = Write("many.fits", std::string(5760, '\0') + Data());
    // The file has 5760 bytes before its data and the call passes that size, but the header needs
    // 8640. The data has to move back by one block, which the check at byte 8640 confirms.
    ASSERT_EQ(f.SaveFileInfo(path, 5760), 0);
    EXPECT_EQ(f.HeaderSize, 8640);
    const std::string bytes = kt::ReadFile(path);
    EXPECT_EQ(bytes.size(), 8640u + 2880u);
    EXPECT_EQ(bytes.substr(8640), Data());

    // A second object reads the file back, so the values can come only from its bytes. The doubled
    // quote and the continued pieces must join again to the 152 characters that were put in.
    TFitsFileInfo back;
    ASSERT_EQ(back.LoadFileInfo(path), 0);
    EXPECT_EQ(back.KeyValues.Values("OBSERVER"), longText + "'s");
    EXPECT_EQ(back.KeyValues.Values("HISTORY67"), "step 66");
}

TEST_F(FitsFile, UnchangedCardsAreWrittenAsReadAndChangedOnesKeepTheirType)
{
    //                  1         2         3         4
    //         1234567890123456789012345678901234567890
    const std::vector<std::string> foreign = {"IMAGETYP= 'Light Frame'        /  type of image",
                                              Fixed("XBINNING", "1") + " / binning",
                                              "SWCREATE= 'T'",
                                              "COMMENT   indented text / with a slash",
                                              "CHECKSUM= 'ZZZZZZZZZZZZZZZZ'",
                                              "DATASUM = '12345'"};
    const std::string path = Write("f.fits", Header(With(ImageCards(), foreign)) + Data());
    TFitsFileInfo f;
    ASSERT_EQ(f.LoadFileInfo(path), 0);
    // Two of the six foreign cards change. IMAGETYP is laid out anew and its comment loses the
    // extra blanks after the slash. SWCREATE was a quoted string and stays one, although its new
    // value 12 looks like a number.
    f.KeyValues.SetValue("IMAGETYP", "Dark Frame");
    f.KeyValues.SetValue("SWCREATE", "12");
    ASSERT_EQ(f.SaveFileInfo(path), 0);
    const std::string bytes = kt::ReadFile(path);
    EXPECT_EQ(bytes.size(), 5760u);
    EXPECT_EQ(bytes.substr(0, 400), Header(ImageCards()).substr(0, 400));
    EXPECT_EQ(bytes.substr(400, 80), Card(Pad("IMAGETYP= 'Dark Frame'", 36) + " /type of image"));
    // The cards follow at steps of 80 from byte 400, so XBINNING is at 480, SWCREATE at 560 and
    // COMMENT at 640. Unchanged cards must match to the byte, including the indent inside the
    // comment text.
    EXPECT_EQ(bytes.substr(480, 80), Card(foreign[1]));
    EXPECT_EQ(bytes.substr(560, 80), Card("SWCREATE= '12'"));
    EXPECT_EQ(bytes.substr(640, 80), Card(foreign[3]));
    // The checksums no longer hold once the header changes.
    EXPECT_EQ(bytes.substr(720, 2880 - 800), std::string(2880 - 800, ' '));
    EXPECT_EQ(bytes.substr(2880 - 80, 80), Card("END"));
    EXPECT_EQ(bytes.substr(2880), Data());
}

TEST_F(FitsFile, NonAsciiIsReplacedWithAMessage)
{
    const std::string path = Write("u.fits", Header(ImageCards()) + Data());
    TFitsFileInfo f;
    ASSERT_EQ(f.LoadFileInfo(path), 0);
    // The replacement works per byte, not per letter: the single byte FC becomes one ?, the
    // two-byte sequence C3 BC becomes two. The save still succeeds, and the message names the
    // keyword concerned.
    f.KeyValues.SetValue("OBSERVER", "J\xFCrgen M\xC3\xBCller");
    ASSERT_EQ(f.SaveFileInfo(path), 0);
    EXPECT_EQ(kt::ReadFile(path).substr(400, 80), Card("OBSERVER= 'J?rgen M??ller'"));
    EXPECT_EQ(dialogs.Messages(),
              std::vector<std::string>{" Characters that a FITS header can not hold were replaced by ? in: OBSERVER "});
}

TEST_F(FitsFile, ACardReadOutsideAsciiIsNotWrittenBackAsRead)
{
    // Unchanged, yet its comment is not ASCII: written anew, with '?'.
    //                  1         2         3         4
    //         1234567890123456789012345678901234567890
    const std::string path = Write("c.fits", Header(With(ImageCards(), {"OBJECT  = 'M 42'   / caf\xE9"})) + Data());
    TFitsFileInfo f;
    ASSERT_EQ(f.LoadFileInfo(path), 0);
    ASSERT_EQ(f.SaveFileInfo(path), 0);
    EXPECT_EQ(kt::ReadFile(path).substr(400, 80), Card(Pad("OBJECT  = 'M 42'", 36) + " /caf?"));
    EXPECT_EQ(dialogs.Messages(),
              std::vector<std::string>{" Characters that a FITS header can not hold were replaced by ? in: OBJECT "});
}

// A header that outgrows the blocks before the data moves the data; one that
// shrinks is filled up to it. Every data byte stays.
TEST_F(FitsFile, HeaderNeverOverwritesPixels)
{
    // One block and 100 bytes of data, so the last block is partly filled. After the move the file
    // must hold two data blocks, with 2780 zeros behind the last data byte.
    const std::string data = Data() + Data().substr(0, 100);
    const std::string path = Write("grow.fits", Header(ImageCards()) + data);
    TFitsFileInfo f;
    ASSERT_EQ(f.LoadFileInfo(path), 0);
    // Five image cards, 40 notes and END are 46 cards, more than the 36 of one block, so the
    // header takes 5760 bytes. The loaded list already has its END entry; the notes added after it
    // must still be written before the END card.
    for (int i = 1; i <= 40; ++i)
        f.KeyValues.Add("HISTORY" + std::to_string(100 + i) + "=note " + std::to_string(i));
    ASSERT_EQ(f.SaveFileInfo(path), 0);
    std::string bytes = kt::ReadFile(path);
    EXPECT_EQ(f.HeaderSize, 5760);
    ASSERT_EQ(bytes.size(), 5760u + 2880u * 2);
    EXPECT_EQ(bytes.substr(5760, data.size()), data);
    EXPECT_EQ(bytes.substr(5760 + data.size()), std::string(2880 - 100, '\0'));

    TFitsFileInfo g;
    ASSERT_EQ(g.LoadFileInfo(path), 0);
    EXPECT_EQ(g.HeaderSize, 5760);
    // The numbers 101 to 140 were just list names. The file holds plain HISTORY cards, and loading
    // counts them from 1 again, so the last note comes back as HISTORY40.
    EXPECT_EQ(g.KeyValues.Values("HISTORY40"), "note 40");
    for (int i = 1; i <= 40; ++i)
        g.KeyValues.Delete(g.KeyValues.IndexOfName("HISTORY" + std::to_string(i)));
    ASSERT_EQ(g.SaveFileInfo(path), 0);
    bytes = kt::ReadFile(path);
    // Six cards would fit in one block, but the header keeps its 5760 bytes, so the data need not
    // move. Blanks fill the space from byte 400 to the END card in the last 80 bytes.
    EXPECT_EQ(g.HeaderSize, 5760);
    EXPECT_EQ(bytes.substr(5760, data.size()), data);
    EXPECT_EQ(bytes.substr(400, 5760 - 480), std::string(5760 - 480, ' '));
    EXPECT_EQ(bytes.substr(5760 - 80, 80), Card("END"));
}

// Bytes unlike their neighbours: a block written twice, dropped or out of
// order shows.
std::string Distinct(size_t n)
{
    // The same n gives the same bytes on every run, because the start value is fixed and unsigned
    // arithmetic wraps. The top byte is taken since the low bits of such a generator repeat in
    // short cycles: the lowest eight return after 256 steps.
    std::string d(n, '\0');
    uint32_t x = 1;
    for (char& c : d) {
        x = x * 1664525u + 1013904223u;
        c = static_cast<char>(x >> 24);
    }
    return d;
}

// No temporary file of the writer is left in the folder.
void ExpectNoTemporaryFile(const std::string& folder)
{
    // A temporary file is known by the leading dot of its name. The iterator skips "." and ".."
    // and does not enter subfolders, so a caller with nested folders must check each one.
    for (const auto& e : std::filesystem::directory_iterator(folder))
        EXPECT_NE(e.path().filename().string()[0], '.') << e.path();
}

// A header grown past its room: the file becomes the header's blocks, then
// every byte behind the old header, then zeros up to a whole block; through a
// link, the file it names changes and the link stays.
TEST_F(FitsFile, GrownHeaderIsFollowedByEveryByteOfTheData)
{
    namespace fs = std::filesystem;
    enum class Name { Plain, Symbolic, Hard };
    // The header sizes follow from the cards: 5 + 40 + END are 46 cards, two blocks; 5 + 300 + END
    // are 306 cards, and 8 * 36 is just 288, so nine blocks. The data sizes cover whole blocks, a
    // part block and more than 9 MiB.
    const struct {
        const char* name;
        Name link;
        size_t data; // bytes behind the one-block header
        int cards;   // cards added
        int headerSize;
    } cases[] = {
        {"one more block", Name::Plain, 2880, 40, 5760},
        {"several more blocks", Name::Plain, 2880, 300, 9 * 2880},
        {"odd size, not padded", Name::Plain, 3 * 2880 + 1001, 40, 5760},
        {"longer than the blocks in flight", Name::Plain, (9u << 20) + 7, 40, 5760},
        {"symbolic link", Name::Symbolic, 5001, 40, 5760},
        {"hard link", Name::Hard, 5001, 40, 5760},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has a folder of its own, so a file left by one case can not be taken for
        // another's and the link names do not collide.
        const std::string folder = dir.file(std::string("case ") + c.name);
        fs::create_directories(folder + "/real");
        const std::string real = folder + "/real/scan.fits";
        const std::string data = Distinct(c.data);
        kt::WriteFile(real, Header(ImageCards()) + data);
        std::string path = real;
        if (c.link == Name::Symbolic) {
            path = folder + "/scan.fits";
            // The target of a relative link is resolved from the folder of the link, so it is
            // written as "real/scan.fits" and not as the path the test uses.
            fs::create_symlink("real/scan.fits", path);
        } else if (c.link == Name::Hard) {
            path = folder + "/scan.fits";
            fs::create_hard_link(real, path);
        }
        TFitsFileInfo f;
        ASSERT_EQ(f.LoadFileInfo(path), 0);
        for (int i = 1; i <= c.cards; ++i)
            f.KeyValues.Add("HISTORY" + std::to_string(100 + i) + "=grown " + std::to_string(i));
        ASSERT_EQ(f.SaveFileInfo(path), 0);
        EXPECT_EQ(f.HeaderSize, c.headerSize);

        // The bytes are read through the real name although the save went through `path`. Had the
        // save put a new file in place of the link, the real file would still hold the old header.
        const std::string bytes = kt::ReadFile(real);
        // With 5001 bytes of data and a header of 5760 the sum is 10761, which rounds up to 11520,
        // so 759 zeros must follow the data.
        ASSERT_EQ(bytes.size(), (c.headerSize + data.size() + 2879) / 2880 * 2880);
        // Compared inside EXPECT_TRUE, so that a failure does not print megabytes of binary data.
        EXPECT_TRUE(bytes.compare(c.headerSize, data.size(), data) == 0);
        EXPECT_EQ(bytes.substr(c.headerSize + data.size()),
                  std::string(bytes.size() - c.headerSize - data.size(), '\0'));
        TFitsFileInfo back;
        ASSERT_EQ(back.LoadFileInfo(real), 0);
        EXPECT_EQ(back.HeaderSize, c.headerSize);
        EXPECT_EQ(back.KeyValues.Values("HISTORY" + std::to_string(c.cards)), "grown " + std::to_string(c.cards));
        EXPECT_EQ(fs::is_symlink(path), c.link == Name::Symbolic);
        // Both names must still lead to the same file. For the hard link the count must stay 2:
        // replacing one name by a renamed new file would drop it to 1 and leave the other name
        // with the old contents.
        EXPECT_TRUE(fs::equivalent(path, real));
        EXPECT_EQ(fs::hard_link_count(real), c.link == Name::Hard ? 2u : 1u);
        ExpectNoTemporaryFile(folder);
        ExpectNoTemporaryFile(folder + "/real");
    }
    EXPECT_TRUE(dialogs.Messages().empty());
}

// A write that fails part way (a limit of the file size standing in for a full
// disk) leaves the file as it was.
TEST_F(FitsFile, FailedGrowthLeavesTheFileWhole)
{
    // Written before the limit is lowered, because at more than 9 MiB the file itself would not
    // fit under the 4 MiB set below.
    const std::string original = Header(ImageCards()) + Distinct((9u << 20) + 7);
    const std::string path = Write("scan.fits", original);
    TFitsFileInfo f;
    ASSERT_EQ(f.LoadFileInfo(path), 0);
    for (int i = 1; i <= 40; ++i)
        f.KeyValues.Add("HISTORY" + std::to_string(100 + i) + "=grown");
    rlimit limit{}, saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    limit = saved;
    // Just the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // again afterwards.
    limit.rlim_cur = 4u << 20;
    // A write beyond the limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored the write fails with an error instead, which is what the save has to handle. It must
    // be ignored before the limit takes effect.
    const auto handler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    // The result is kept and checked later, so that limit and signal handler are restored before
    // any expectation can report or the file is read.
    const int result = f.SaveFileInfo(path);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, handler);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(dialogs.Messages(), std::vector<std::string>{" Error writing File"});
    // The object must also stay as it was: 46 cards would need 5760 bytes, but after the failure
    // the size still describes the one-block header in the file.
    EXPECT_EQ(f.HeaderSize, 2880);
    EXPECT_TRUE(kt::ReadFile(path) == original);
    ExpectNoTemporaryFile(dir.path());
}

TEST_F(FitsFile, NothingIsWrittenIntoAFileItCannotRead)
{
    const std::string original = Header(ImageCards(-32)) + Data();
    const std::string path = Write("float.fits", original);
    TFitsFileInfo f;
    // The object holds a valid header from another file, so nothing in it stands against saving.
    // The refusal comes from the header found in the target, with the same message that loading it
    // would give.
    ASSERT_EQ(f.LoadFileInfo(Write("ok.fits", Header(ImageCards()) + Data())), 0);
    dialogs.Reset();
    EXPECT_EQ(f.SaveFileInfo(path), -1);
    EXPECT_EQ(dialogs.Messages(), std::vector<std::string>{" Can only read 16 bit FITS files, BITPIX is -32 "});
    EXPECT_EQ(kt::ReadFile(path), original);
}

TEST(FitsPixels, ConversionTable)
{
    struct Row {
        const char* name;
        double bzero;
        int flag;
        // FITS words are big-endian and signed, and the host value is the word plus Bzero. With
        // 32768, 80 00 is -32768 and gives 0, while 00 00 gives 32768, stored as 00 80. With 100.7
        // the fraction is dropped: FF FF is -1 and gives 99, or 63 00. In the odd-length row the
        // last byte DE has no partner and stays.
        std::vector<unsigned char> in, toHost;
    } rows[] = {
        {"bzero 32768", 32768, 1, {0x80, 0x00, 0x7F, 0xFF, 0x00, 0x00}, {0, 0, 0xFF, 0xFF, 0x00, 0x80}},
        {"flag clear", 32768, 0, {0x80, 0x00, 0x7F, 0xFF}, {0x80, 0x00, 0x7F, 0xFF}},
        {"bzero 0: signed, below 0 is 0", 0, 1, {0x12, 0x34, 0xFF, 0xFE, 0x7F, 0xFF, 0x80, 0x00},
         {0x34, 0x12, 0, 0, 0xFF, 0x7F, 0, 0}},
        {"odd length", 0, 1, {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE}, {0x34, 0x12, 0x78, 0x56, 0, 0, 0xDE}},
        {"bzero 100.7", 100.7, 1, {0xFF, 0xFF, 0x00, 0x01}, {0x63, 0x00, 0x65, 0x00}},
    };
    static_assert(std::endian::native == std::endian::little, "expected host bytes are little-endian");
    for (const Row& r : rows) {
        TFitsFileInfo f;
        f.Bzero = r.bzero;
        f.FitsDataFlag = r.flag;
        // Rounded up to whole words, so an odd byte count still fits. The bytes are copied in and
        // out so that the conversion works on properly aligned words; its length is given in
        // bytes, not words.
        std::vector<uint16_t> words((r.in.size() + 1) / 2);
        std::memcpy(words.data(), r.in.data(), r.in.size());
        f.FitsToHost(words.data(), static_cast<int64_t>(r.in.size()));
        std::vector<unsigned char> out(r.in.size());
        std::memcpy(out.data(), words.data(), out.size());
        EXPECT_EQ(out, r.toHost) << r.name;
    }
}

TEST(FitsPixels, EveryValueSurvivesTheRoundTrip)
{
    // Signed data (BZERO 0) holds 0 .. 32767 of the host values.
    for (double bzero : {32768.0, 0.0, -32768.0, 100.7}) {
        TFitsFileInfo f;
        f.Bzero = bzero;
        f.FitsDataFlag = 1;
        std::vector<uint16_t> v(65536);
        for (int i = 0; i < 65536; ++i)
            v[i] = static_cast<uint16_t>(i);
        f.HostToFits(v.data(), 2 * 65536);
        f.HostToFitsIfClear(v.data(), 2 * 65536); // the flag is set: no second conversion
        f.FitsToHost(v.data(), 2 * 65536);
        // The offset is taken and added modulo 65536, so nothing is lost: with 100.7, host value
        // 50 is stored as -50 and returns as 50. With BZERO 0 a host value of 40000 is stored as a
        // word with its sign bit set, reads as negative and becomes 0.
        for (int i = 0; i < 65536; ++i)
            ASSERT_EQ(v[i], bzero == 0 && i > 32767 ? 0 : i) << "bzero " << bzero;
    }
}

TEST(FitsPixels, WideStepsConvertEveryWordAsOneByOne)
{
    // Every value at every place of a wide step, from starts that are not on
    // a step's boundary and with tails of every length: each word converts as
    // the word-by-word rule says, and nothing past the given length changes.
    struct Form {
        double bzero;
        uint16_t offset;
        // `offset` is bzero without its fraction, modulo 65536: 100.7 gives 100, 65536 gives 0 and
        // -1 gives 65535. Clamping belongs to bzero 0 alone, so 65536 shares its offset but lets
        // words with the sign bit through.
        bool clamp;
    } forms[] = {{32768, 32768, false}, {0, 0, true}, {100.7, 100, false}, {65536, 0, false}, {-1, 65535, false}};
    constexpr uint16_t Guard = 0xA55A;
    std::vector<int64_t> lengths;
    for (int64_t n = 0; n <= 40; ++n)
        lengths.push_back(n);
    lengths.push_back(65536 + 7);
    for (const Form& form : forms) {
        TFitsFileInfo f;
        f.Bzero = form.bzero;
        f.FitsDataFlag = 1;
        for (int start = 0; start < 17; ++start)
            for (int64_t n : lengths) {
                SCOPED_TRACE(::testing::Message() << "bzero " << form.bzero << " start " << start << " words " << n);
                // Two guard words follow the n words. The odd byte of the length 2 * n + 1 falls
                // into the first, the second shows a write further out, and the `start` words in
                // front show a write before the range.
                std::vector<uint16_t> buffer(static_cast<size_t>(start + n + 2), Guard);
                uint16_t* words = buffer.data() + start;
                auto bytes = [&](int64_t i) { return reinterpret_cast<unsigned char*>(words + i); };
                for (int64_t i = 0; i < n; ++i) {
                    // Big-endian words: value (i * 40503) & 0xFFFF walks through all 65536.
                    const uint16_t v = static_cast<uint16_t>(i * 40503 + start);
                    bytes(i)[0] = static_cast<unsigned char>(v >> 8);
                    bytes(i)[1] = static_cast<unsigned char>(v & 0xFF);
                }
                // An odd byte after the words stays as it is.
                f.FitsToHost(words, 2 * n + 1);
                for (int64_t i = 0; i < n; ++i) {
                    const uint16_t v = static_cast<uint16_t>(i * 40503 + start);
                    // The expected value is worked out one word at a time, apart from the code
                    // under test. Word 0x8000 gives 0 with offset 32768, and also 0 when clamped;
                    // 0x8001 gives 1 in the first case and 0 in the second.
                    const uint16_t want = form.clamp ? (v & 0x8000 ? 0 : v) : static_cast<uint16_t>(v + form.offset);
                    ASSERT_EQ(words[i], want) << "to host, word " << i;
                }
                ASSERT_EQ(words[n], Guard);
                ASSERT_EQ(words[n + 1], Guard);
                ASSERT_TRUE(std::all_of(buffer.begin(), buffer.begin() + start, [](uint16_t w) { return w == Guard; }));

                for (int64_t i = 0; i < n; ++i)
                    words[i] = static_cast<uint16_t>(i * 40503 + start);
                f.HostToFits(words, 2 * n + 1);
                for (int64_t i = 0; i < n; ++i) {
                    // The way back subtracts the offset and puts the high byte first: host value 0
                    // with offset 32768 becomes 80 00. Nothing is clamped in this direction, so
                    // with bzero 0 host values above 32767 just have their bytes swapped.
                    const uint16_t s = static_cast<uint16_t>(i * 40503 + start - form.offset);
                    ASSERT_EQ(bytes(i)[0], s >> 8) << "to FITS, word " << i;
                    ASSERT_EQ(bytes(i)[1], s & 0xFF) << "to FITS, word " << i;
                }
                ASSERT_EQ(words[n], Guard);
                ASSERT_EQ(words[n + 1], Guard);
                ASSERT_TRUE(std::all_of(buffer.begin(), buffer.begin() + start, [](uint16_t w) { return w == Guard; }));
            }
    }
}

TEST(FitsCopy, CopiesEverythingButTheAllocationMark)
{
    TFitsFileInfo a;
    a.KeyValues.Add("OBJECT=x");
    a.KeyComments.Add("OBJECT=y");
    a.HeaderState = 3;
    a.Bzero = 0;
    a.HeaderSize = 2880;
    a.FitsDataFlag = 1;
    a.AllocFailed = 1;
    TFitsFileInfo b;
    // b already exists, so this runs the assignment operator and not a copy constructor.
    // AllocFailed is set in the source so that the check for 0 below shows that b keeps its own
    // mark.
    b = a;
    EXPECT_EQ(b.KeyValues.Text(), a.KeyValues.Text());
    EXPECT_EQ(b.KeyComments.Text(), a.KeyComments.Text());
    EXPECT_EQ(b.HeaderState, 3);
    EXPECT_EQ(b.Bzero, 0);
    EXPECT_EQ(b.HeaderSize, 2880);
    EXPECT_EQ(b.FitsDataFlag, 1);
    EXPECT_EQ(b.AllocFailed, 0);

    kp::ScopedScriptedDialogs dialogs;
    // Assigning through a reference makes source and target the same object. That must be reported
    // by a message and leave the lists filled: an operator that cleared its target first would
    // lose OBJECT.
    TFitsFileInfo& self = b;
    b = self;
    EXPECT_EQ(dialogs.Messages(), std::vector<std::string>{" Self Assignment in TFitsFileInfo& "
                                                           "TFitsFileInfo::operator=(TFitsFileInfo& FI)   // ? \n"
                                                           " can be ignored "});
    EXPECT_EQ(b.KeyValues.Values("OBJECT"), "x");
}

} // namespace
