// The synthetic GSC region files are FITS ASCII tables: fitsverify must accept
// them, and astropy must read from them what our readers read.
#include "catalogues/GSCRegionFile.h"
#include "catalogues/GSCStar.h"
#include "catalogues/GSCStar2.h"

#include "platform/NumText.h"
#include "platform/StringList.h"
#include "support/TestSupport.h"
#include "synthetic/CatalogueFixtures.h"

#include <gtest/gtest.h>

namespace {

// Synthetic region files go into a temporary directory and are then read by outside tools:
// fitsverify judges the format, and astropy supplies the reference values for our own readers. The
// second test passes astropy's rows through a text listing, one line per row, and looks each star
// up by number through GSCStar2. GSCStar is asked only for the row count. The region number has to
// match the file name, since both readers get a directory and a number instead of a path.
TEST(CatalogueFits, RegionFilesPassFitsverify)
{
    kt::TempDir dir;
    const auto regions = kf::SyntheticRegions();
    for (int n : {1, 4662, 9537}) {
        const std::string path = dir.file(std::to_string(n) + ".GSC");
        kt::WriteFile(path, kf::RegionFile(kf::SyntheticRegionRows(regions[static_cast<size_t>(n - 1)], 250, n), n));
        std::string out;
        EXPECT_EQ(kt::RunTool("/usr/bin/fitsverify", {path}, &out), 0) << out;
        // The summary text is checked besides the exit code, so a mere warning fails the test too.
        EXPECT_NE(out.find("0 warning(s) and 0 error(s)"), std::string::npos) << out;
    }
}

TEST(CatalogueFits, AstropyReadsTheSameRowsAsGSCStar2)
{
    kt::TempDir dir;
    auto rows = kf::SyntheticRegionRows({300, 302.5f, -45, -43.125f, 7000}, 400, 9);
    rows[10].number = rows[11].number = rows[12].number = 11; // one star on three plates
    kt::WriteFile(dir.file("7000.GSC"), kf::RegionFile(rows, 7000));
    // One line with the data offset and row count comes first, then ten blank-separated fields per
    // row. repr of a float prints enough digits to give back the same double.
    const std::string listing = kt::RunPython(R"(
import sys
from astropy.io import fits
with fits.open(sys.argv[1]) as h:
    t = h[1]
    print(h.fileinfo(1)['datLoc'], t.header['NAXIS2'])
    for r in t.data:
        print(r['GSC_ID'], repr(float(r['RA_DEG'])), repr(float(r['DEC_DEG'])), repr(float(r['POS_ERR'])),
              repr(float(r['MAG'])), repr(float(r['MAG_ERR'])), r['MAG_BAND'], r['CLASS'], r['PLATE_ID'],
              r['MULTIPLE'])
)",
                                              {dir.file("7000.GSC")});
    kp::TStringList lines;
    lines.SetText(listing);
    ASSERT_EQ(lines.Count(), 401);
    // 8640 is three FITS blocks of 2880 bytes, so the table's data start on a block boundary.
    EXPECT_EQ(lines[0], "8640 400");
    GSCStar count;
    EXPECT_EQ(count.ReadNumberOfStars(dir.path() + "/", 7000), 400);

    GSCStar2 reader;
    ASSERT_EQ(reader.LoadFile(dir.path() + "/", 7000), 1);
    int last = 0;
    for (int i = 1; i < lines.Count(); ++i) {
        std::vector<std::string> f;
        std::string rest = lines[i];
        // Cuts at every single blank, so an empty field would stay as an empty string; the last
        // field has no blank after it and is added below.
        for (size_t p; (p = rest.find(' ')) != std::string::npos; rest = rest.substr(p + 1))
            f.push_back(rest.substr(0, p));
        f.push_back(rest);
        ASSERT_EQ(f.size(), 10u) << lines[i];
        const int number = kp::StrToInt(f[0]);
        // Only neighbouring repeats are caught: of the three rows numbered 11, the first is
        // compared and the next two are skipped.
        if (number == last)
            continue; // GSCStar2 hands out the first row of a repeated number
        last = number;
        ASSERT_EQ(reader.ReadStar(number), 1) << number;
        SCOPED_TRACE(lines[i]);
        EXPECT_EQ(reader.Number, number);
        // astropy parses to double, we to long double: both from the same 5 decimals.
        EXPECT_NEAR(static_cast<double>(reader.Ra), static_cast<double>(kp::StrToFloat(f[1])), 1e-12);
        EXPECT_NEAR(static_cast<double>(reader.Dec), static_cast<double>(kp::StrToFloat(f[2])), 1e-12);
        EXPECT_NEAR(static_cast<double>(reader.PosError), static_cast<double>(kp::StrToFloat(f[3])), 1e-12);
        EXPECT_NEAR(static_cast<double>(reader.Mag), static_cast<double>(kp::StrToFloat(f[4])), 1e-12);
        EXPECT_NEAR(static_cast<double>(reader.MagError), static_cast<double>(kp::StrToFloat(f[5])), 1e-12);
        EXPECT_EQ(reader.Band, kp::StrToInt(f[6]));
        EXPECT_EQ(reader.Class, kp::StrToInt(f[7]));
        EXPECT_EQ(std::string(reader.Plate), f[8]);
        EXPECT_EQ(std::string(1, reader.Multiple), f[9]);
    }
}

} // namespace
