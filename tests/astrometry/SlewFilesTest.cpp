/*
 * Checks how a sky position becomes the 18 bytes of one file and how two numbers come back out of
 * the 29 bytes of another. SlewOutBytes builds the text and WriteSlewOutFile stores it; in the
 * other direction ReadSlewDatFile fetches the bytes and ParseSlewDat turns them into numbers.
 * Formatting and parsing run on tables of strings in memory, and the disk tests each work in their
 * own temporary folder.
 */
#include "astrometry/SlewFiles.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace std::string_literals;

// Expected bytes worked out by hand from the field rules (blanks in front by
// the magnitude tests, four behind, cut at 9, NUL-filled).
TEST(SlewOut, FieldsFollowTheBlankRulesAndArePaddedWithNul)
{
    const struct {
        const char* name;
        long double ra, dec;
        // The s suffix keeps what follows an embedded NUL. For 180 the text is one blank, three
        // digits and four blanks, 8 bytes, so the ninth is NUL. Digits are cut, not rounded:
        // 12.46679 ends as 12.4667.
        std::string bytes;
    } rows[] = {
        //                               0        9        18
        //                               |--RA---||--Dec--|
        {"three_digit_ra", 123.456789L, 45.123456L, " 123.4567  45.1234"s},
        {"one_digit_ra", 5.25L, 5.123456L, "   5.25     5.1234"s},
        {"ra_180_leaves_nul", 180.0L, 12.5L, " 180    \0  12.5   "s},
        {"negative_dec", 10.5L, -12.5L, "  10.5       -12.5"s},
        {"small_negative_dec", 350.0L, -5.123456L, " 350    \0    -5.12"s},
        {"ra_zero_no_extra_blank", 0.0L, -1.5L, "    0       -1.5  "s},
        {"negative_ra_folds_into_0_to_360", -1.45L, 12.46679L, " 358.55    12.4667"s},
        {"ra_360_is_0h", 360.0L, -1.5L, "    0       -1.5  "s},
    };
    for (const auto& r : rows) {
        const std::string got = SlewOutBytes(r.ra, r.dec);
        EXPECT_EQ(got.size(), 18u) << r.name;
        EXPECT_EQ(got, r.bytes) << r.name;
    }
    // The message shows the declination before it is cut.
    EXPECT_EQ(SlewDecText(10.5L, -12.3456789L), "    -12.3456789    ");
}

TEST(SlewOut, WritesInPlaceKeepingALongerFileAndReportsFailure)
{
    kt::TempDir dir;
    const std::string path = dir.file("slew_out.dat");
    kt::WriteFile(path, std::string(40, 'x'));
    ASSERT_TRUE(WriteSlewOutFile(path, SlewOutBytes(123.456789L, 45.123456L)));
    // Only the first 18 bytes are replaced and 40 - 18 = 22 old ones remain, so the writer must
    // not truncate the file on opening.
    EXPECT_EQ(kt::ReadFile(path), " 123.4567  45.1234"s + std::string(22, 'x'));

    const std::string fresh = dir.file("new.dat");
    ASSERT_TRUE(WriteSlewOutFile(fresh, SlewOutBytes(5.25L, 5.123456L)));
    EXPECT_EQ(kt::ReadFile(fresh), "   5.25     5.1234"s);

    EXPECT_FALSE(WriteSlewOutFile(dir.file("no/such/folder/slew_out.dat"), SlewOutBytes(1, 1)));
}

TEST(SlewOut, FoundWhateverItsCase)
{
    kt::TempDir dir;
    kt::WriteFile(dir.file("SLEW_OUT.DAT"), "");
    // The spelling found on disk is returned, not the one asked for.
    EXPECT_EQ(FileInFolder(dir.path(), "slew_out.dat"), dir.file("SLEW_OUT.DAT"));
    // Without a match the requested name is returned, and a slash already ending the folder is not
    // doubled.
    EXPECT_EQ(FileInFolder(dir.path() + "/", "slew.dat"), dir.file("slew.dat"));
}

TEST(SlewDat, ReadsBothFieldsAndRefusesShortNonNumericOrOffSkyFiles)
{
    const struct {
        const char* name;
        // The second NUL row is split into pieces because "\0" directly followed by 7s would be
        // read as one longer octal escape.
        std::string bytes;
        TSlewRead result;
        long double ra, dec;
    } rows[] = {
        //                  0         1         2
        //                  01234567890123456789012345678
        {"plain", " 123.45678 ignored 22.753732 and more", TSlewRead::Ok, 123.45678L, 22.753732L},
        {"digit_in_byte_0", "9  10.25   xxxxxxxx -5.5     ", TSlewRead::Ok, 10.25L, -5.5L},
        {"nul_ends_a_field",
         " 1.5\0"
         "99999 xxxxxxxx 2.5\0"
         "77777"s,
         TSlewRead::Ok, 1.5L, 2.5L},
        {"too_short", " 123.45678 ignored 22.7537", TSlewRead::TooShort, 0, 0},
        {"letters", " abc       ignored 22.7537320", TSlewRead::NoNumber, 0, 0},
        {"empty_dec", " 123.45678 ignored           ", TSlewRead::NoNumber, 0, 0},
        {"edges_of_the_sky", " 360       ignored -90       ", TSlewRead::Ok, 0, -90}, // 24 h is 0 h
        {"ra_too_large_for_a_double", " 1e400     ignored 22.7537320", TSlewRead::OutOfRange, 0, 0},
        {"ra_negative", " -720      ignored 22.7537320", TSlewRead::OutOfRange, 0, 0},
        {"dec_past_the_pole", " 123.45678 ignored 1000      ", TSlewRead::OutOfRange, 0, 0},
        {"dec_below_the_pole", " 123.45678 ignored -95       ", TSlewRead::OutOfRange, 0, 0},
    };
    for (const auto& r : rows) {
        // -1 is no valid right ascension, so finding it afterwards proves that a refused file left
        // the output alone.
        long double ra = -1;
        long double dec = -1;
        EXPECT_EQ(ParseSlewDat(r.bytes, ra, dec), r.result) << r.name;
        if (r.result == TSlewRead::Ok) {
            EXPECT_EQ(ra, r.ra) << r.name;
            EXPECT_EQ(dec, r.dec) << r.name;
        } else {
            EXPECT_EQ(ra, -1) << r.name;
        }
    }
    kt::TempDir dir;
    kt::WriteFile(dir.file("slew.dat"), std::string(100, '7'));
    std::string bytes;
    ASSERT_TRUE(ReadSlewDatFile(dir.file("slew.dat"), bytes));
    // Of 100 bytes on disk just the first 29 are handed over.
    EXPECT_EQ(bytes, std::string(29, '7'));
    EXPECT_FALSE(ReadSlewDatFile(dir.file("missing.dat"), bytes));
}

} // namespace
