// wcstools' scat reads USNO-A2.0 zone files: for the same synthetic zone and
// the same field it must list the stars our reader takes.
#include "catalogues/UData.h"

#include "platform/NumText.h"
#include "platform/ScriptedDialogs.h"
#include "platform/StringList.h"
#include "support/TestSupport.h"
#include "synthetic/CatalogueFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

struct Listed {
    double ra, dec, blue, red; // degrees, magnitudes
};

TEST(CatalogueUsno, ScatListsTheStarsTUDataReads)
{
    kt::TempDir dir;
    // wcstools looks for lower-case names; ours are found whatever their case.
    kf::WriteUsnoZone(dir.file("zone0900.cat"), dir.file("zone0900.acc"), 900, 400000, 11);
    ::setenv("UA2_PATH", dir.path().c_str(), 1);

    // Field: 6h +3 deg, half-width 1800" in Dec and 1800"/cos(Dec) in RA (scat
    // takes a negative -r as the half-width of a box, a positive one as a radius).
    const double ra0 = 90, dec0 = 3, half = 0.5, halfRa = half / std::cos(dec0 * M_PI / 180);
    std::string out;
    ASSERT_EQ(kt::RunTool("/usr/bin/scat",
                          {"-c", "ua2", "-d", "-n", "1000000", "-r", "-1800", "06:00:00", "+03:00:00", "J2000"}, &out),
              0);
    std::vector<Listed> theirs;
    kp::TStringList lines;
    lines.SetText(out);
    for (const std::string& line : lines.Lines()) {
        if (line.rfind("0900.", 0) != 0)
            continue;
        std::vector<std::string> f;
        std::string rest = kp::Trim(line);
        while (!rest.empty()) {
            const size_t p = rest.find(' ');
            f.push_back(rest.substr(0, p));
            rest = p == std::string::npos ? "" : kp::TrimLeft(rest.substr(p));
        }
        ASSERT_GE(f.size(), 5u) << line;
        theirs.push_back({static_cast<double>(kp::StrToFloat(f[1])), static_cast<double>(kp::StrToFloat(f[2])),
                          static_cast<double>(kp::StrToFloat(f[3])), static_cast<double>(kp::StrToFloat(f[4]))});
    }
    ASSERT_GT(theirs.size(), 80u) << out.substr(0, 2000);

    kp::ScopedScriptedDialogs dialogs;
    TUData data;
    data.Drives = {dir.path()};
    data.SetFilterValues(true, (ra0 - halfRa) / 15, (ra0 + halfRa) / 15, dec0 - half, dec0 + half, 0, -5, 99, -5, 99,
                         -5, 99);
    ASSERT_EQ(data.ReadStars(), 1);
    std::vector<Listed> ours;
    for (int i = 0; i < data.GetCount(); ++i) {
        const USNOStar& s = data.Stars[static_cast<size_t>(i)];
        ours.push_back({s.RaHours() * 15, s.DecDegrees(), s.MagBlue(), s.MagRed()});
    }
    EXPECT_TRUE(dialogs.calls.empty());

    // Stars within 1e-5 deg of the box's edges may fall either way; all others
    // must be the same stars with the same values.
    const auto inner = [&](const Listed& s) {
        return std::abs(s.ra - ra0) < halfRa - 1e-5 && std::abs(s.dec - dec0) < half - 1e-5;
    };
    const auto byRa = [](const Listed& a, const Listed& b) { return a.ra < b.ra; };
    std::vector<Listed> a, b;
    std::copy_if(theirs.begin(), theirs.end(), std::back_inserter(a), inner);
    std::copy_if(ours.begin(), ours.end(), std::back_inserter(b), inner);
    std::sort(a.begin(), a.end(), byRa);
    std::sort(b.begin(), b.end(), byRa);
    EXPECT_LE(theirs.size() - a.size(), 3u);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        SCOPED_TRACE(i);
        // scat prints 7 decimals of degrees and 1 decimal of magnitude.
        EXPECT_NEAR(a[i].ra, b[i].ra, 1e-7);
        EXPECT_NEAR(a[i].dec, b[i].dec, 1e-7);
        EXPECT_NEAR(a[i].blue, b[i].blue, 1e-9);
        EXPECT_NEAR(a[i].red, b[i].red, 1e-9);
    }
}

} // namespace
