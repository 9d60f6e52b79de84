/*
 * Tests reading USNO stars from zone files: the decoding of a record, the choice of zones and
 * discs, the RA index and the filter. A test writes .CAT and .ACC files into a temporary folder,
 * names it in Drives, calls SetFilter and then ReadStars, and looks at Stars. Drives and filter
 * have to be set before reading. One star per RA makes the list of right ascensions show both
 * which records were taken and in what order.
 */
#include "catalogues/UData.h"

#include "platform/ScriptedDialogs.h"
#include "support/TestSupport.h"
#include "synthetic/CatalogueFixtures.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// A record at RA (hours) and Dec (degrees) with blue and red in tenths.
kf::UsnoRecord Star(double raHours, double dec, int blue10 = 150, int red10 = 140)
{
    // One hour is 15 degrees or 5,400,000 units of 0.01 arc second, and declination is counted
    // from the south pole. Star(5, 2) gives 27,000,000 and 92 * 360,000 = 33,120,000. Rounding
    // keeps a value like 4.9 from losing a unit to truncation.
    return {static_cast<int32_t>(std::llround(raHours * 5400000)),
            static_cast<int32_t>(std::llround((dec + 90) * 360000)), kf::UsnoMagWord(blue10, red10)};
}

kf::UsnoRecord Flagged(double raHours, double dec)
{
    kf::UsnoRecord r = Star(raHours, dec);
    // Same magnitudes as Star() by default, so the flag alone can make the filter treat the record
    // differently.
    r.mag = kf::UsnoMagWord(150, 140, true);
    return r;
}

USNOStar Record(const kf::UsnoRecord& r)
{
    return {r.ra, r.spd, r.mag};
}

class UsnoFiles : public ::testing::Test {
protected:
    // The default "\x01" stands for an index built from the records. It cannot be the empty
    // string, since that is a case of its own: an .ACC file with nothing in it.
    void WriteZone(int zone, const std::vector<kf::UsnoRecord>& records, const std::string& acc = "\x01")
    {
        std::string cat;
        for (const auto& r : records)
            kf::AppendUsno(cat, r);
        std::string z = std::to_string(zone);
        // Pads to four digits, 750 becoming "0750". A zone of more than four digits would make the
        // count wrap around. The names are in upper case although TUData lists "Zone0825.cat", so
        // finding them must ignore case.
        z.insert(0, 4 - z.size(), '0');
        kt::WriteFile(dir.file("ZONE" + z + ".CAT"), cat);
        kt::WriteFile(dir.file("ZONE" + z + ".ACC"), acc == "\x01" ? kf::UsnoAcc(records) : acc);
    }
    std::vector<double> RasRead() const
    {
        std::vector<double> ras;
        for (int i = 0; i < data.GetCount(); ++i)
            ras.push_back(data.Stars[static_cast<size_t>(i)].RaHours());
        return ras;
    }
    kt::TempDir dir;
    kp::ScopedScriptedDialogs dialogs;
    TUData data;
};

TEST(USNOStar, MagnitudeWords)
{
    // The last three digits are red and the three before them blue, in tenths: 160170 gives 16.0
    // and 17.0. The sign plays no part. INT_MIN has no positive counterpart in 32 bits, so its
    // size 2147483648 needs a wider type; 483 and 648 are then the magnitudes.
    const struct {
        int32_t word;
        double blue, red;
        bool flagged;
    } cases[] = {{160170, 16.0, 17.0, false},
                 {-160170, 16.0, 17.0, false},
                 {1000160170, 16.0, 17.0, true},
                 {INT_MIN, 48.3, 64.8, true}}; // 2147483648: a damaged word still decodes
    for (const auto& c : cases) {
        const USNOStar s{0, 0, c.word};
        EXPECT_NEAR(s.MagBlue(), c.blue, 1e-9) << c.word;
        EXPECT_NEAR(s.MagRed(), c.red, 1e-9) << c.word;
        EXPECT_NEAR(s.MagMean(), (c.blue + c.red) / 2, 1e-9) << c.word;
        EXPECT_EQ(s.IsFlagged(), c.flagged) << c.word;
    }
    // 0.01 arc second units: 12h and Dec +30.
    const USNOStar s{64800000, 43200000, 0};
    // 64,800,000 / 5,400,000 = 12, and 43,200,000 / 360,000 - 90 = 30.
    EXPECT_DOUBLE_EQ(s.RaHours(), 12.0);
    EXPECT_DOUBLE_EQ(s.DecDegrees(), 30.0);
}

TEST(TUDataZones, ZonesDiscsAndNames)
{
    // Zones are 7.5 degrees high and numbered in steps of 75: for -0.1, 89.9 / 7.5 is 11.98, so 11
    // * 75 = 825. Declinations beyond the poles, and +90 itself, are held to the first or last
    // zone. CdOfZone takes the declination, not the zone number.
    const struct {
        double dec;
        int zone, cd;
    } cases[] = {{-95, 0, 1}, {-90, 0, 1},   {-82.5, 75, 1},  {-10, 750, 7}, {-0.1, 825, 10},
                 {0, 900, 9}, {7.5, 975, 8}, {89.9, 1725, 2}, {90, 1725, 2}, {95, 1725, 2}};
    for (const auto& c : cases) {
        EXPECT_EQ(TUData::ZoneOfDec(c.dec), c.zone) << c.dec;
        EXPECT_EQ(TUData::CdOfZone(c.dec), c.cd) << c.dec;
    }
    TUData data;
    data.ListZones(-10, 10);
    ASSERT_EQ(data.ZoneCount, 4);
    EXPECT_EQ(data.Zones[0].Zone, 750);
    EXPECT_EQ(data.Zones[3].Zone, 975);
    EXPECT_EQ(data.Zones[1].CatName, "Zone0825.cat");
    EXPECT_EQ(data.Zones[1].AccName, "Zone0825.acc");
}

// One star per zone tells the order in which the zones were read: by disc.
TEST_F(UsnoFiles, ZonesAreReadInDiscOrder)
{
    WriteZone(750, {Star(1, -14)});
    WriteZone(825, {Star(2, -1)});
    WriteZone(900, {Star(3, 1)});
    WriteZone(975, {Star(4, 8)});
    data.Drives = {dir.path()};
    // With false as first argument the declinations still choose the zones, but a record is not
    // held to them: the star at -14 is taken. The discs are 7, 8, 9 and 10 for zones 750, 975, 900
    // and 825.
    data.SetFilter(false, 0, 24, -10, 10, 0, -5, 30);
    ASSERT_EQ(data.ReadStars(), 1);
    EXPECT_EQ(RasRead(), (std::vector<double>{1, 4, 3, 2}));
}

TEST_F(UsnoFiles, FilterTakesTheWindowAndStopsHalfAnHourPast)
{
    // In turn these are too early, on the lower edge and taken, too far north, flagged, too bright
    // with a mean of 10, taken, and then four past the window.
    WriteZone(900, {Star(4.9, 2), Star(5.0, 2), Star(5.1, 9), Flagged(5.1, 2), Star(5.2, 2, 100, 100), Star(5.3, 2),
                    Star(5.8, 2), Star(5.95, 2), Star(6.1, 2), Star(6.2, 2)});
    data.Drives = {dir.path() + "/"};
    // Dec and magnitude pairs given in descending order are put in order.
    data.SetFilter(true, 5.0, 5.5, 3, 1, 1, 16, 12);
    ASSERT_EQ(data.ReadStars(), 1);
    // 5.8 (0.3 h past) is skipped, 6.1 (0.6 h past) ends the zone, so 5.95 is
    // not taken and 6.2 not read.
    EXPECT_EQ(RasRead(), (std::vector<double>{5.0, 5.3}));
    // The record at 6.1 h that ends the zone is counted too.
    EXPECT_EQ(data.Examined, 9);
    EXPECT_EQ(data.DecMin, 1);
    EXPECT_EQ(data.MeanMin, 12);
}

TEST_F(UsnoFiles, TheIndexChoosesTheFirstBlock)
{
    // Every record lies in the window; .acc line 21 (RA 5.25 h) names record 23,456,
    // so the read starts at block 23 (record 23,001).
    std::vector<kf::UsnoRecord> records(30000, Star(5.3, 2));
    std::string acc;
    // The other lines name record 1, so choosing a wrong line would read all 30,000 records and
    // not the 7,000 from 23,001 on.
    for (int q = 0; q < 96; ++q)
        acc += kf::Fixed(q / 4.0, 5, 2) + kf::Int(q == 21 ? 23456 : 1, 12) + kf::Int(0, 12) + "\n";
    WriteZone(900, records, acc);
    data.Drives = {dir.path()};
    data.SetFilter(true, 5.3, 5.4, 0, 5, 0, -5, 30);
    ASSERT_EQ(data.ReadStars(), 1);
    EXPECT_EQ(data.GetCount(), 7000);
    // Without an index, or with one that cannot be right, the zone is read from its start.
    for (const std::string& badAcc : {std::string(), std::string("junk\n"), kf::Int(0, 5) + kf::Int(99999999, 12)}) {
        WriteZone(900, records, badAcc);
        ASSERT_EQ(data.ReadStars(), 1);
        // Each ReadStars starts afresh; otherwise the count would grow with every round.
        EXPECT_EQ(data.GetCount(), 30000) << badAcc;
    }
}

TEST_F(UsnoFiles, WindowAcrossZeroHoursReadsBothEndsOnly)
{
    WriteZone(900, {Star(0.5, 2), Star(1.5, 2), Star(12, 2), Star(22, 2), Star(23.5, 2)});
    data.Drives = {dir.path()};
    // The field's corners as the command passes them: lowest RA first.
    data.SetFilter(true, 22.5, 1, 0, 5, 0, -5, 30);
    ASSERT_EQ(data.ReadStars(), 1);
    EXPECT_EQ(RasRead(), (std::vector<double>{23.5, 0.5}));
    EXPECT_EQ(data.FilterStar(Record(Star(23.5, 2))), 1);
    EXPECT_EQ(data.FilterStar(Record(Star(12, 2))), 0);
}

TEST_F(UsnoFiles, FullArrayKeepsTheStarsAndSaysSoOnce)
{
    std::vector<kf::UsnoRecord> records;
    for (int i = 0; i < 25; ++i)
        records.push_back(Star(0.1 * i, 2));
    WriteZone(900, records);
    WriteZone(975, records);
    // Both zones hold 25 stars, more than the array's 10, yet one message is expected and the
    // result is still 1.
    ASSERT_EQ(data.AllocateStars(10), 1);
    data.Drives = {dir.path()};
    data.SetFilterToDefault();
    data.SetFilter(false, 0, 24, 0, 10, 0, -5, 30);
    ASSERT_EQ(data.ReadStars(), 1);
    EXPECT_EQ(data.GetCount(), 10);
    EXPECT_EQ(dialogs.Messages(),
              std::vector<std::string>{
                  " More than 10 USNO stars in the field, the rest is not read. Narrow the magnitude range "});
}

TEST_F(UsnoFiles, MissingDiscIsAskedForUntilTheUserGivesUp)
{
    WriteZone(975, {Star(1, 8)});
    data.Drives = {dir.file("elsewhere"), dir.path()};
    data.SetFilter(true, 0, 24, 0, 10, 0, -5, 30);
    // Yes tries the drives again; as disc 9 is still absent, the question returns and Cancel ends
    // the reading with -1.
    dialogs.boxAnswers = {kp::mrYes, kp::mrCancel};
    EXPECT_EQ(data.ReadStars(), -1);
    ASSERT_EQ(dialogs.calls.size(), 2u);
    EXPECT_EQ(dialogs.calls[0].text, "Instert CD Nr 9 \n and wait a moment ");
    EXPECT_EQ(dialogs.calls[0].buttons, kp::TButtons::YesNoCancel);
    // Zone 0975 (disc 8) was read before disc 9 was asked for.
    EXPECT_EQ(data.GetCount(), 1);
}

TEST_F(UsnoFiles, PartialRecordAtTheEndIsIgnored)
{
    std::string cat;
    for (double ra : {1.0, 2.0, 3.0})
        kf::AppendUsno(cat, Star(ra, 2));
    // A record is three 4-byte words, so the 7 extra bytes are no full record. There is no .ACC
    // file either, and the zone is read from its start.
    kt::WriteFile(dir.file("zone0900.cat"), cat + cat.substr(0, 7));
    data.Drives = {dir.path()};
    data.SetFilter(true, 0, 24, 0, 5, 0, -5, 30);
    ASSERT_EQ(data.ReadStars(), 1);
    EXPECT_EQ(RasRead(), (std::vector<double>{1, 2, 3}));
}

TEST(TUDataIndex, QuarterHourLineIsClamped)
{
    kt::TempDir dir;
    std::string acc;
    for (int q = 0; q < 96; ++q)
        acc += kf::Fixed(q / 4.0, 5, 2) + kf::Int(1000 + q, 12) + kf::Int(1, 12) + "\n";
    kt::WriteFile(dir.file("a.acc"), acc);
    TUData data;
    data.AccFileName = dir.file("a.acc");
    EXPECT_EQ(data.FirstRecordOfRa(5.3), 1021);
    EXPECT_EQ(data.FirstRecordOfRa(-3), 1000);
    EXPECT_EQ(data.FirstRecordOfRa(30), 1095);
}

} // namespace
