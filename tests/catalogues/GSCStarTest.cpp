/*
 * Runs two readers of GSC region files over the same synthetic files and expects the same stars
 * from both. GSCStar takes the folder and region at each ReadStar and limits itself by the row
 * count in the header, while GSCStar2 loads a region with LoadFile and then serves rows by number.
 * In these files the rows are 45 bytes long and start at byte 8640, and several tests patch or cut
 * the bytes at those places. A read gives 1 for a star and -1 for none. The last test compares the
 * number conversion, PrefixFloat, with the standard library.
 */
#include "catalogues/GSCStar.h"
#include "catalogues/GSCRegionFile.h"
#include "catalogues/GSCStar2.h"

#include "platform/ScriptedDialogs.h"
#include "support/TestSupport.h"
#include "synthetic/CatalogueFixtures.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <random>

namespace {

// RA and Dec move by 0.001 degree per number, so neighbouring rows still differ at the five
// decimals the file keeps.
kf::GscRow Row(int number, const std::string& plate = "00AB")
{
    kf::GscRow r;
    r.number = number;
    r.ra = 10 + number * 0.001;
    r.dec = -20 - number * 0.001;
    r.plate = plate;
    return r;
}

// The plate name follows the position in the list and not the star number: the first row is P100,
// the second P101. Tests read it back to tell which of several rows with equal numbers was
// returned.
std::vector<kf::GscRow> Numbered(std::initializer_list<int> numbers)
{
    std::vector<kf::GscRow> rows;
    int i = 0;
    for (int n : numbers)
        rows.push_back(Row(n, "P" + std::to_string(100 + i++)));
    return rows;
}

// Gives each test its own empty folder, so a region file exists only if the test wrote it. The
// scripted dialogs record what would be shown to the user, which lets a test require that a
// failure stays silent.
class RegionFiles : public ::testing::Test {
protected:
    std::string Folder() const { return dir.path() + "/"; }
    void Write(const std::string& name, const std::string& bytes) { kt::WriteFile(dir.file(name), bytes); }
    kt::TempDir dir;
    kp::ScopedScriptedDialogs dialogs;
};

TEST_F(RegionFiles, BothReadersGiveTheRowsFields)
{
    // The box bounds are RA 30 to 32 and Dec 10 to 12, and the region number 123 appears in the
    // file name padded to four digits.
    const kf::IndexRegion box{30, 32, 10, 12, 123};
    const auto rows = kf::SyntheticRegionRows(box, 50, 5);
    Write("0123.GSC", kf::RegionFile(rows, 123));
    GSCStar one;
    GSCStar2 two;
    EXPECT_EQ(one.ReadNumberOfStars(Folder(), 123), 50);
    ASSERT_EQ(two.LoadFile(Folder(), 123), 1);
    for (const auto& r : rows) {
        SCOPED_TRACE(r.number);
        ASSERT_EQ(one.ReadStar(Folder(), 123, r.number), 1);
        ASSERT_EQ(two.ReadStar(r.number), 1);
        EXPECT_EQ(one.Number, r.number);
        EXPECT_EQ(two.Number, r.number);
        EXPECT_EQ(one.Region, 123);
        EXPECT_EQ(two.Region, 123);
        // The file holds 5 decimals of RA and Dec, 1 of the error, 2 of the magnitudes.
        EXPECT_NEAR(static_cast<double>(two.Ra), r.ra, 0.6e-5);
        // The tolerances are slightly more than half a unit of the last decimal written, so they
        // allow for rounding in the file but not for a wrong digit.
        EXPECT_NEAR(static_cast<double>(two.Dec), r.dec, 0.6e-5);
        EXPECT_NEAR(static_cast<double>(two.PosError), r.posError, 0.06);
        EXPECT_NEAR(static_cast<double>(two.Mag), r.mag, 0.006);
        EXPECT_NEAR(static_cast<double>(two.MagError), r.magError, 0.006);
        EXPECT_EQ(two.Band, r.band);
        EXPECT_EQ(two.Class, r.cls);
        EXPECT_EQ(std::string(two.Plate), r.plate);
        EXPECT_EQ(two.Multiple, r.multiple);
        // Compared exactly, since both readers convert the same text and have no rounding of their
        // own to excuse a difference.
        EXPECT_EQ(one.Ra, two.Ra);
        EXPECT_EQ(one.Dec, two.Dec);
        EXPECT_EQ(one.Mag, two.Mag);
        EXPECT_EQ(std::string(one.Plate), r.plate);
    }
}

// With a first row numbered 0, the numbers 0, 1, 2 are served as 1, 2, 3. Star 1 is therefore the
// row P100, although the row P101 has 1 written in it, and Number reports the shifted value.
TEST_F(RegionFiles, FirstRowNumberedZeroCountsFromOne)
{
    Write("0007.GSC", kf::RegionFile(Numbered({0, 1, 2}), 7));
    GSCStar one;
    GSCStar2 two;
    ASSERT_EQ(one.ReadStar(Folder(), 7, 1), 1);
    EXPECT_EQ(one.Number, 1);
    EXPECT_EQ(std::string(one.Plate), "P100");
    ASSERT_EQ(two.LoadFile(Folder(), 7), 1);
    ASSERT_EQ(two.ReadStar(1), 1);
    EXPECT_EQ(two.Number, 1);
    EXPECT_EQ(std::string(two.Plate), "P100");
    ASSERT_EQ(two.ReadStar(3), 1);
    EXPECT_EQ(std::string(two.Plate), "P102");
}

TEST_F(RegionFiles, RepeatedNumbersGiveTheFirstRowAndConsecutiveReadsGoOn)
{
    // The plates run from P100 to P108. Number 5 occupies P104 to P106, which pushes 6 to P107 and
    // 7 to P108, so a row can't be found from its number alone by position.
    Write("0001.GSC", kf::RegionFile(Numbered({1, 2, 3, 4, 5, 5, 5, 6, 7}), 1));
    GSCStar2 two;
    ASSERT_EQ(two.LoadFile(Folder(), 1), 1);
    ASSERT_EQ(two.ReadStar(5), 1);
    EXPECT_EQ(std::string(two.Plate), "P104");
    // Follows directly on the read of 5, so the search has to pass the two repeated rows before it
    // reaches 6.
    ASSERT_EQ(two.ReadStar(6), 1);
    EXPECT_EQ(two.Number, 6);
    EXPECT_EQ(std::string(two.Plate), "P107");
    GSCStar one;
    ASSERT_EQ(one.ReadStar(Folder(), 1, 5), 1);
    EXPECT_EQ(std::string(one.Plate), "P104");
    ASSERT_EQ(one.ReadStar(Folder(), 1, 7), 1);
    EXPECT_EQ(std::string(one.Plate), "P108");
}

TEST_F(RegionFiles, NumbersOutsideTheFileGiveMinusOne)
{
    Write("0001.GSC", kf::RegionFile(Numbered({1, 2, 3}), 1));
    GSCStar one;
    GSCStar2 two;
    ASSERT_EQ(two.LoadFile(Folder(), 1), 1);
    // Covers one past the last row, zero, and negative numbers, including one large enough to land
    // far before the table if it were used as a row offset.
    for (int n : {4, 0, -1, -1000000}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(one.ReadStar(Folder(), 1, n), -1);
        EXPECT_EQ(two.ReadStar(n), -1);
    }
}

// GSCStar trusts NAXIS2; GSCStar2 reads the rows that are there. The blank rows
// that fill the last block read as number 0 and are passed over.
TEST_F(RegionFiles, CountFromNaxis2LimitsGSCStarOnly)
{
    std::string bytes = kf::RegionFile(Numbered({1, 2, 3, 4}), 1);
    // The NAXIS2 card lies at byte 3200, and header cards are 80 bytes long. Replacing exactly one
    // card keeps the later bytes in place while the count drops from 4 to 2.
    bytes.replace(3200, 80, kf::Card("NAXIS2", "2"));
    Write("0001.GSC", bytes);
    GSCStar one;
    EXPECT_EQ(one.ReadNumberOfStars(Folder(), 1), 2);
    EXPECT_EQ(one.ReadStar(Folder(), 1, 2), 1);
    EXPECT_EQ(one.ReadStar(Folder(), 1, 3), -1);
    GSCStar2 two;
    ASSERT_EQ(two.LoadFile(Folder(), 1), 1);
    EXPECT_EQ(two.ReadStar(4), 1);
    // Row 5 would be the first blank one after the four real rows.
    EXPECT_EQ(two.ReadStar(5), -1);
}

TEST_F(RegionFiles, Naxis2CardOffThePieceStartsGivesNoCount)
{
    std::string bytes = kf::RegionFile(Numbered({1, 2}), 1);
    // Swap NAXIS1 and NAXIS2: the card now begins at byte 3120.
    const std::string naxis1 = bytes.substr(3120, 80), naxis2 = bytes.substr(3200, 80);
    // Both cards are 80 bytes, so the swap leaves the table at byte 8640. The rows are intact, and
    // GSCStar still refuses star 1 because it has no count to go by.
    bytes.replace(3120, 80, naxis2).replace(3200, 80, naxis1);
    Write("0001.GSC", bytes);
    GSCStar one;
    EXPECT_EQ(one.ReadNumberOfStars(Folder(), 1), -1);
    EXPECT_EQ(one.ReadStar(Folder(), 1, 1), -1);
}

TEST_F(RegionFiles, MissingFileAfterALoadLeavesNothing)
{
    Write("0001.GSC", kf::RegionFile(Numbered({1, 2}), 1));
    GSCStar2 two;
    ASSERT_EQ(two.LoadFile(Folder(), 1), 1);
    EXPECT_EQ(two.LoadFile(Folder(), 2), -1);
    // Star 1 was available from region 1 before the failed load. Serving it now would pass off a
    // star of the old region as one of the new.
    EXPECT_EQ(two.ReadStar(1), -1);
    GSCStar one;
    EXPECT_EQ(one.ReadNumberOfStars(Folder(), 2), -1);
    EXPECT_EQ(one.ReadStar(Folder(), 2, 1), -1);
    EXPECT_TRUE(dialogs.calls.empty());
}

TEST_F(RegionFiles, UseActReadsTheGsaFileAndNamesMatchWithoutCase)
{
    // The lower-case extension exercises the match without case. The two files hold the same star
    // number, and the plates P100 and ACT1 tell them apart.
    Write("0042.gsc", kf::RegionFile(Numbered({1}), 42));
    Write("0042.GSA", kf::RegionFile({Row(1, "ACT1")}, 42));
    GSCStar2 two;
    ASSERT_EQ(two.LoadFile(Folder(), 42), 1);
    ASSERT_EQ(two.ReadStar(1), 1);
    EXPECT_EQ(std::string(two.Plate), "P100");
    two.UseAct = 1;
    // ReadStar of this reader takes neither folder nor region, so the switch is followed by a new
    // LoadFile.
    ASSERT_EQ(two.LoadFile(Folder(), 42), 1);
    ASSERT_EQ(two.ReadStar(1), 1);
    EXPECT_EQ(std::string(two.Plate), "ACT1");
    GSCStar one;
    one.UseAct = 1;
    ASSERT_EQ(one.ReadStar(Folder(), 42, 1), 1);
    EXPECT_EQ(std::string(one.Plate), "ACT1");
}

// Rows past byte 299,000 and files over 300,000 bytes are served like any other.
TEST_F(RegionFiles, LargeRegionFileIsReadToItsLastRow)
{
    std::vector<kf::GscRow> rows;
    for (int n = 1; n <= 8000; ++n)
        rows.push_back(Row(n));
    // 8000 rows of 45 bytes make 360,000 bytes after the header, well past both sizes named above.
    Write("0001.GSC", kf::RegionFile(rows, 1));
    GSCStar2 two;
    ASSERT_EQ(two.LoadFile(Folder(), 1), 1);
    EXPECT_GT(two.DataLength, 300000);
    // Reads in ascending order, the case where each search can go on from the row before. The
    // other reader below goes straight to the last row.
    for (int n = 1; n <= 8000; ++n)
        ASSERT_EQ(two.ReadStar(n), 1) << n;
    EXPECT_EQ(two.Number, 8000);
    EXPECT_TRUE(dialogs.calls.empty());
    GSCStar one;
    ASSERT_EQ(one.ReadStar(Folder(), 1, 8000), 1);
    EXPECT_EQ(one.Number, 8000);
}

TEST_F(RegionFiles, TruncatedFilesServeOnlyWholeRows)
{
    const std::string full = kf::RegionFile(Numbered({1, 2, 3}), 1);
    // The cuts fall inside the header, directly after it, one byte short of the first row, and 20
    // bytes into the third row.
    for (size_t cut : {size_t(100), size_t(8640), size_t(8640 + 44), size_t(8640 + 45 * 2 + 20)}) {
        SCOPED_TRACE(cut);
        Write("0001.GSC", full.substr(0, cut));
        GSCStar2 two;
        ASSERT_EQ(two.LoadFile(Folder(), 1), 1);
        // Only complete rows count: 8640 + 45 * 2 + 20 leaves 110 bytes, and 110 / 45 gives 2. The
        // comparison comes first because the subtraction is unsigned and would wrap for a cut
        // inside the header.
        const int whole = cut < 8640 ? 0 : static_cast<int>((cut - 8640) / 45);
        for (int n = 1; n <= 3; ++n)
            EXPECT_EQ(two.ReadStar(n), n <= whole ? 1 : -1) << n;
        GSCStar one;
        for (int n = 1; n <= 3; ++n)
            EXPECT_EQ(one.ReadStar(Folder(), 1, n), n <= whole ? 1 : -1) << n;
    }
}

TEST_F(RegionFiles, FieldsAreReadByTheirNumericPrefix)
{
    //                  0....5....1....5....2....5....3....5....4....
    const std::string row = "   1x  12.5abc  -3.25e1 1.2  9.5 0.3 7 1PLT T";
    ASSERT_EQ(row.size(), 45u);
    std::string bytes = kf::RegionFile(Numbered({1}), 1);
    // Overwrites the only row in place with text of the same length. Junk after a number ends it,
    // so "1x" reads as 1 and "12.5abc" as 12.5, while an exponent counts: -3.25e1 is -32.5.
    bytes.replace(8640, 45, row);
    Write("0001.GSC", bytes);
    GSCStar2 two;
    ASSERT_EQ(two.LoadFile(Folder(), 1), 1);
    ASSERT_EQ(two.ReadStar(1), 1);
    EXPECT_EQ(two.Number, 1);
    EXPECT_EQ(two.Ra, 12.5L);
    EXPECT_EQ(two.Dec, -32.5L);
    EXPECT_EQ(two.PosError, 1.2L);
    EXPECT_EQ(two.Band, 7);
    EXPECT_EQ(two.Class, 1);
    // The plate is four characters as they stand, with the trailing blank kept.
    EXPECT_EQ(std::string(two.Plate), "PLT ");
    EXPECT_EQ(two.Multiple, 'T');
    // Only the number field is filled. The blank fields must read as 0 and not keep the values of
    // the row read before.
    bytes.replace(8640, 45, std::string(45, ' ').replace(0, 5, "    1"));
    Write("0001.GSC", bytes);
    ASSERT_EQ(two.LoadFile(Folder(), 1), 1);
    ASSERT_EQ(two.ReadStar(1), 1);
    EXPECT_EQ(two.Ra, 0);
    EXPECT_EQ(two.Mag, 0);
    EXPECT_EQ(two.Band, 0);
}

// The library's conversion of the field's numeric prefix, blanks and one '+' skipped.
long double LibraryValue(const std::string& field)
{
    size_t at = field.find_first_not_of(" \t");
    // A field of blanks leaves an empty range, which the conversion rejects, so the result is 0.
    at = at == std::string::npos ? field.size() : at;
    // std::from_chars accepts no leading plus, so one is skipped here. It stays in front of a
    // minus, which makes "+-1" fail and give 0 instead of -1.
    if (at + 1 < field.size() && field[at] == '+' && field[at + 1] != '-')
        ++at;
    long double v = 0;
    if (std::from_chars(field.data() + at, field.data() + field.size(), v).ec != std::errc())
        return 0;
    return v;
}

// Every value of a field is the one the library's conversion gives, to the
// last bit and the sign of zero: GSC-shaped fields at random, and the forms
// around them.
TEST(RegionRows, NumberFieldsConvertExactly)
{
    // The edge forms include "1e", which gives 1 because the exponent is incomplete, "1.2.3",
    // which stops at 1.2, "0x1p3", which gives 0, and "-0", which must keep its sign.
    std::vector<std::string> fields = {"",
                                       " ",
                                       "-",
                                       ".",
                                       "-.",
                                       "+",
                                       "+-1",
                                       "0",
                                       "-0",
                                       "-0.000",
                                       "12.",
                                       ".5",
                                       "-.5",
                                       "1.2.3",
                                       "1e3",
                                       "1E-2",
                                       "1e",
                                       "2.5e+1x",
                                       "nan",
                                       "-inf",
                                       "0x1p3",
                                       "123456789012345678",
                                       "1234567890123456789",
                                       "0.000000000000000001",
                                       "99999999.9999999999",
                                       " +12.34",
                                       "\t7.25",
                                       "12 34",
                                       "3,5"};
    // The fixed seed gives the same fields in every run, so a reported failure can be repeated.
    std::mt19937 gen(7);
    const std::string alphabet = "0123456789.-+ e";
    for (int i = 0; i < 200000; ++i) {
        std::string f;
        if (i % 2 == 0) {
            // The form of a region file's fields: blanks, a sign, digits and a point.
            const int width = 4 + static_cast<int>(gen() % 6), decimals = static_cast<int>(gen() % (width - 1));
            char text[32];
            const double value = (gen() % 2 ? -1.0 : 1.0) * (gen() % 100000000) / std::pow(10.0, decimals + 2);
            std::snprintf(text, sizeof text, "%*.*f", width, decimals, value);
            // Wide values overflow the printed width and are cut: -123456 in a field of 4 becomes
            // "-123". The field keeps its fixed width, as in a region file.
            f = std::string(text).substr(0, static_cast<size_t>(width));
        } else {
            for (int n = 1 + static_cast<int>(gen() % 20); n > 0; --n)
                f += alphabet[gen() % alphabet.size()];
        }
        fields.push_back(f);
    }
    int differ = 0;
    for (const std::string& f : fields) {
        const long double ours = kc::PrefixFloat(f.data(), static_cast<int>(f.size()));
        const long double library = LibraryValue(f);
        // Zero and minus zero compare equal, so the sign is checked separately. NaN is unequal
        // even to itself and needs its own test.
        const bool same =
            ours == library ? std::signbit(ours) == std::signbit(library) : std::isnan(ours) && std::isnan(library);
        // Counts every difference but prints only the first ten, so a broken conversion does not
        // flood the log.
        if (!same && ++differ <= 10)
            ADD_FAILURE() << "'" << f << "': " << static_cast<double>(ours) << " against "
                          << static_cast<double>(library);
    }
    EXPECT_EQ(differ, 0);
}

} // namespace
