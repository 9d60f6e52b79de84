/*
 * Checks how packed Tycho records are unpacked and how single stars are then found in a disc file.
 * The first tests build records byte by byte, pass them to the static UnpackRecord and compare
 * fields at fixed offsets of an 84-byte output, along with the count of packed bytes consumed,
 * where 0 means refused. The disc tests write a file whose offset table leads to one block of
 * records per region. There LoadZone has to succeed before FindStar can return a star, and both
 * run on the record mode that CheckExtFile has set.
 */
#include "catalogues/AcessTycho.h"

#include "support/TestSupport.h"
#include "synthetic/CatalogueFixtures.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

using Bytes = std::string;

// Joins four bytes, lowest first. The top byte is widened to unsigned before the shift, because
// shifting a value of 0x80 or more by 24 would overflow a signed int.
int32_t I32(const unsigned char* r, int at)
{
    return static_cast<int32_t>(r[at] | (r[at + 1] << 8) | (r[at + 2] << 16) |
                                (static_cast<uint32_t>(r[at + 3]) << 24));
}
int16_t I16(const unsigned char* r, int at)
{
    return static_cast<int16_t>(r[at] | (r[at + 1] << 8));
}

int Unpack(const Bytes& packed, unsigned char* out, int mode)
{
    // An exact-size copy, so that a read past the record is a read past the buffer.
    std::vector<unsigned char> copy(packed.begin(), packed.end());
    return TAcessTycho::UnpackRecord(copy.data(), copy.size(), out, mode);
}

Bytes Head()
{
    return kf::TychoHead(9537, 12, 850, 123456789, 4321);
}

// One packed record and its expected result: n0 and n1 are the numbers at bytes 32 and 36 of the
// output, and length is the total consumed, head included.
struct NumberCase {
    const char* name;
    Bytes extra; // what follows the 14 bytes of the head
    int mode;
    int32_t n0, n1;
    int length;
};

void PrintTo(const NumberCase& c, std::ostream* os)
{
    *os << c.name;
}

class TychoNumbers : public ::testing::TestWithParam<NumberCase> {};

TEST_P(TychoNumbers, AreDecodedAndCounted)
{
    const NumberCase& c = GetParam();
    unsigned char r[84];
    EXPECT_EQ(Unpack(Head() + c.extra, r, c.mode), c.length);
    EXPECT_EQ(I32(r, 32), c.n0);
    EXPECT_EQ(I32(r, 36), c.n1);
    EXPECT_EQ(I16(r, 0), 9537);
    EXPECT_EQ(I16(r, 2), 12);
    EXPECT_EQ(I16(r, 4), 850);
    EXPECT_EQ(static_cast<uint32_t>(I32(r, 8)), 123456789u);
    EXPECT_EQ(I16(r, 12), 4321);
    // The record stores only 16 bits of the value at byte 12, so the two bytes above must be
    // cleared for a 32-bit read there to give 4321 as well.
    EXPECT_EQ(I16(r, 14), 0);
}

// Flag 0x04 puts the Hipparcos number in bytes 20-22; it switches the numbers
// to 16-bit words.
const Bytes hip = Bytes("\x04\x39\x30\x00", 4); // flag, Hipparcos 12345

// A plain number is one signed byte times 100: 0x05 gives 500 and 0xFB, or -5, gives -500. The
// byte 0x7F announces a 16-bit word, so E8 03 is 1000 and gives 100000, while 0x80 and 0x81
// announce a 32-bit value, also times 100. With the Hipparcos number present the words are taken
// unscaled, and 0x7FFF announces the 32-bit value. Lengths add the 14-byte head to the extra
// bytes, as in 14 + 3 = 17.
INSTANTIATE_TEST_SUITE_P(
    Cases, TychoNumbers,
    ::testing::Values(NumberCase{"OneByteTimes100", Bytes("\x00\x05\xFB", 3), 0, 500, -500, 17},
                      NumberCase{"Byte7FThenWord", Bytes("\x00\x7F\xE8\x03\x01", 5), 0, 100000, 100, 19},
                      NumberCase{"Byte81ThenLong", Bytes("\x00\x81\x40\xE2\x01\x00\x02", 7), 0, 12345600, 200, 21},
                      NumberCase{"Byte80ThenLong", Bytes("\x00\x80\xFF\xFF\xFF\xFF\x02", 7), 0, -100, 200, 21},
                      NumberCase{"HipparcosWords", hip + Bytes("\x10\x00\xF0\xFF", 4), 0, 16, -16, 22},
                      NumberCase{"HipparcosWord7FFFThenLong", hip + Bytes("\xFF\x7F\x40\xE2\x01\x00\x10\x00", 8), 0,
                                 123456, 16, 26},
                      NumberCase{"ModeOneHasTwelveBytesAndFourNumbers",
                                 Bytes(1, '\0') + Bytes(12, '\x11') + Bytes("\x01\x02\x03\x04", 4), 1, 100, 200, 31}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TychoUnpack, ModeOnePlacesItsWordsAndTheLastTwoNumbers)
{
    Bytes words;
    for (int i = 1; i <= 6; ++i)
        kf::PutLe16(words, static_cast<uint16_t>(i * 1000));
    unsigned char r[84];
    // The length is 14 + 1 + 12 + 6 = 33. The third and fourth numbers are stored unscaled, unlike
    // the first two: 0x03 stays 3, and 0x7F followed by 10 27 gives 10000.
    ASSERT_EQ(Unpack(Head() + Bytes(1, '\0') + words + Bytes("\x01\x02\x03\x7F\x10\x27", 6), r, 1), 33);
    int at[] = {68, 70, 76, 78, 80, 82};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(I16(r, at[i]), (i + 1) * 1000) << at[i];
    EXPECT_EQ(I16(r, 72), 3);
    EXPECT_EQ(I16(r, 74), 10000);
}

TEST(TychoUnpack, FlagBitsPlaceTheirBytes)
{
    // flag 0x01|0x02|0x08|0x10|0x20|0x40, no Hipparcos number, mode 0.
    const Bytes extra =
        Bytes("\x7B", 1) + "ABC" + "DEF" + Bytes("\x01\x02", 2) + "GHI" + "JKLMNO" + "PQR" + Bytes("\x85\x07", 2);
    unsigned char r[84];
    // The fields are consumed in packed order but land at scattered offsets, and the six bytes
    // JKLMNO are split over four places. Distinct letters make a swapped or shifted copy visible.
    ASSERT_EQ(Unpack(Head() + extra, r, 0), 15 + 3 + 3 + 2 + 3 + 6 + 3 + 2);
    const auto at = [&](int i, int n) {
        return std::string(reinterpret_cast<const char*>(r) + i, static_cast<size_t>(n));
    };
    EXPECT_EQ(at(41, 3), "ABC");
    EXPECT_EQ(at(16, 3), "DEF");
    EXPECT_EQ(at(24, 3), "GHI");
    EXPECT_EQ(at(66, 2), "JK");
    EXPECT_EQ(at(40, 1), "L");
    EXPECT_EQ(at(46, 2), "MN");
    EXPECT_EQ(at(45, 1), "O");
    EXPECT_EQ(at(28, 3), "PQR");
    // The packed byte is 0x85, so its top bit must not reach the output.
    EXPECT_EQ(r[48], 5);
    EXPECT_EQ(r[49], 7);
}

TEST(TychoUnpack, TextIsBoundedAndMasksTheHipparcosNumber)
{
    unsigned char r[84];
    // Bit 7 of byte 22 calls for the text too; the number is then masked to 20 bits.
    const Bytes withText = Head() + Bytes("\x04\x01\x00\xF0", 4) + Bytes("HD 1234\0", 8) + Bytes("\x10\x00\x20\x00", 4);
    ASSERT_EQ(Unpack(withText, r, 0), 15 + 3 + 8 + 4);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r) + 51), "HD 1234");
    // The three stored bytes 01 00 F0 make 0xF00001, and the low 20 bits of that are 1. Reading
    // four bytes also requires byte 23 to be zero.
    EXPECT_EQ(I32(r, 20), 0x00001);
    EXPECT_EQ(I32(r, 32), 16);
    // A text longer than the record's bytes 51-83 is cut; the whole text is consumed.
    const Bytes longText(60, 'x');
    ASSERT_EQ(Unpack(Head() + Bytes("\x80", 1) + longText + Bytes("\0\x01\x02", 3), r, 0), 15 + 61 + 2);
    // Bytes 51 to 83 are 33 bytes, which leaves room for 32 characters and the terminator at 83.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r) + 51, 32), std::string(32, 'x'));
    EXPECT_EQ(r[83], 0);
}

TEST(TychoUnpack, EveryCutRecordIsRefused)
{
    const Bytes full = Head() + Bytes("\xFF\x04\x00\x00", 4) + "ABC" + Bytes("\x80", 1) + Bytes("name\0", 5) +
                       Bytes("\xFF\x7F\x01\x00\x00\x00\x05\x00", 8) + "GHI" + "JKLMNO" + "PQR" + Bytes("\x85\x07", 2);
    unsigned char r[84];
    for (int mode : {0, 1}) {
        // Mode 1 needs its twelve bytes directly after the flag at byte 14, and its last two
        // numbers at the very end. Those are 16-bit words here because flag 0xFF includes the
        // Hipparcos bit.
        Bytes record = full;
        if (mode == 1)
            record.insert(15, Bytes(12, '\x22')).append(Bytes("\x03\x00\x04\x00", 4));
        const int length = Unpack(record, r, mode);
        ASSERT_GT(length, 0);
        // Cutting at every length from 0 up to one byte short makes each field in turn the one
        // that is incomplete.
        for (size_t cut = 0; cut < static_cast<size_t>(length); ++cut)
            EXPECT_EQ(Unpack(record.substr(0, cut), r, mode), 0) << "mode " << mode << " cut " << cut;
    }
}

class TychoDisc : public ::testing::Test {
protected:
    // The drive is set before CheckExtFile so that the check looks in this folder. The extension
    // file is empty because its presence alone decides the mode. Passing ext as false does not
    // remove a file left by an earlier call.
    void Write(const std::string& bytes, bool ext = true)
    {
        fs::create_directories(dir.file("HIPP"));
        kt::WriteFile(dir.file("HIPP/LG_TYCHO.LMP"), bytes);
        if (ext)
            kt::WriteFile(dir.file("HIPP/TYC_EXT.DAT"), "");
        tycho.SetDrive(dir.path());
        tycho.CheckExtFile();
    }
    // Dec + 90 in 1e-7 degree fits the 16 stored bits only within 0.0066 degrees
    // of the south pole: regions of zone S8230 (9490 to 9537) can carry it.
    static Bytes Polar(int region, int star) { return kf::TychoPlain(region, star, 900 + star, 1800000000u, 5000); }
    // Declared before tycho, so the folder outlives the reader that points into it.
    kt::TempDir dir;
    TAcessTycho tycho;
    unsigned char r[84];
};

TEST_F(TychoDisc, DefaultsAndExtFile)
{
    TAcessTycho fresh;
    EXPECT_EQ(fresh.RecordMode, 1);
    EXPECT_EQ(fresh.DriveLetter, "/media/cdrom");
    // No zone has been loaded yet, so there is no block to search.
    EXPECT_EQ(fresh.FindStar(1, r), 0);
    Write(kf::TychoFile({}), true);
    EXPECT_EQ(tycho.RecordMode, 0);
    fs::remove(dir.file("HIPP/TYC_EXT.DAT"));
    EXPECT_EQ(tycho.CheckExtFile(), 1);
    EXPECT_EQ(tycho.RecordMode, 1);
}

TEST_F(TychoDisc, FindsTheStarOfTheLoadedRegionOnly)
{
    // Region 1's block holds a star claiming region 2 under the wanted number.
    std::vector<Bytes> blocks(9537);
    blocks[0] = Polar(2, 7);
    // Star 3 exists only in the block of region 9536, so finding it after loading 9537 would mean
    // that a neighbouring block was read.
    blocks[9535] = Polar(9536, 3) + Polar(9536, 7);
    blocks[9536] = Polar(9536, 7) + Polar(9537, 6) + Polar(9537, 7);
    Write(kf::TychoFile(blocks));
    ASSERT_EQ(tycho.LoadZone(1), 1);
    EXPECT_EQ(tycho.BlockLength, 17);
    EXPECT_EQ(tycho.FindStar(7, r), 0);
    ASSERT_EQ(tycho.LoadZone(9537), 1);
    ASSERT_EQ(tycho.FindStar(7, r), 1);
    // Star 7 of region 9536 comes first in this block and has the same magnitude field, 907, so
    // the region number is what shows that the right record was chosen.
    EXPECT_EQ(I16(r, 0), 9537);
    EXPECT_EQ(I16(r, 4), 907);
    EXPECT_EQ(tycho.FindStar(3, r), 0);
}

// The packed record cannot carry a declination away from the south pole, so no
// such position is handed out as a star.
TEST_F(TychoDisc, PositionsOutsideTheRegionsZoneAreNotStars)
{
    Write(kf::TychoFile({kf::TychoPlain(1, 1, 800, 10000000, 40000), Polar(2, 1)}));
    ASSERT_EQ(tycho.LoadZone(1), 1);
    EXPECT_EQ(tycho.FindStar(1, r), 0);
    unsigned char rec[84] = {};
    rec[0] = 1; // region 1: zone N0000, Dec 0 to +7.5
    kf::Random rnd(3);
    // The largest 16-bit value, 65535, is 0.0066 degrees above the south pole, so no draw can
    // reach this zone.
    for (int i = 0; i < 100; ++i) {
        const uint32_t dec = static_cast<uint32_t>(rnd.Between(0, 65535));
        std::memcpy(rec + 12, &dec, 2);
        EXPECT_FALSE(TAcessTycho::PositionFitsRegion(rec));
    }
    // The Dec left by the loop lies close to the pole, where region 9537 can have stars, so the
    // refusal comes from the RA: exactly 360 degrees is already outside the range.
    const uint32_t ra = 3600000000u; // 360 degrees
    rec[0] = 9537 & 0xFF;
    rec[1] = 9537 >> 8;
    std::memcpy(rec + 8, &ra, 4);
    EXPECT_FALSE(TAcessTycho::PositionFitsRegion(rec));
}

TEST_F(TychoDisc, DamagedBlocksAndTablesReadNothingOutside)
{
    std::vector<Bytes> blocks(9537);
    // The second record keeps 10 of its 17 bytes. The whole record before it must still be served.
    blocks[9536] = Polar(9537, 1) + Polar(9537, 2).substr(0, 10);
    Write(kf::TychoFile(blocks));
    ASSERT_EQ(tycho.LoadZone(9537), 1);
    EXPECT_EQ(tycho.FindStar(1, r), 1);
    EXPECT_EQ(tycho.FindStar(2, r), 0);
    // Regions outside the table.
    EXPECT_EQ(tycho.LoadZone(9538), 0);
    EXPECT_EQ(tycho.LoadZone(0), 0);
    EXPECT_EQ(tycho.LoadZone(-5), 0);
    // Region 9537 held a star 1 a moment ago, so this shows that a failed load also drops the
    // previous block.
    EXPECT_EQ(tycho.FindStar(1, r), 0);
    // Offsets past the end, reversed, and a block over 1,000,000 bytes.
    const struct {
        const char* name;
        uint32_t start, end;
    } tables[] = {{"past end", 8, 5000}, {"reversed", 20, 8}, {"negative", 0xFFFFFFF0u, 8}, {"huge", 8, 1000009}};
    for (const auto& t : tables) {
        Bytes file;
        kf::PutLe32(file, t.start);
        kf::PutLe32(file, t.end);
        file += Polar(1, 1);
        // The block from 8 to 1000009 is 1,000,001 bytes long. The padding puts its end inside the
        // file, so only the size limit can refuse it.
        if (std::string(t.name) == "huge")
            file += Bytes(1000001, '\0');
        Write(file);
        EXPECT_EQ(tycho.LoadZone(1), 0) << t.name;
        EXPECT_EQ(tycho.LoadedZone, 0) << t.name;
    }
    // Missing disc.
    tycho.SetDrive(dir.file("nothing"));
    EXPECT_EQ(tycho.LoadZone(1), 0);
}

} // namespace
