// What makes another program's world coordinates unusable for the program's
// sky positions; the positions themselves are checked against astropy in the
// interop tests.
#include "files/FitsWcs.h"
#include "files/BildNFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(FitsWcs, CoordinatesThatGiveNoSkyPositionSayWhy)
{
    const std::vector<std::string> tangent = {"CTYPE1  = 'RA---TAN'", "CTYPE2  = 'DEC--TAN'", "CRVAL1  = 150.0",
                                              "CRVAL2  = 20.0",       "CRPIX1  = 10.0",       "CRPIX2  = 10.0"};
    const std::vector<std::string> scale = {"CDELT1  = -0.0003", "CDELT2  = 0.0003"};
    struct Row {
        const char* name;
        std::vector<std::string> extra;
        bool withScale;
        std::string error;
    } rows[] = {
        {"ICRS by default", {}, true, ""},
        {"FK5 J2000", {"EQUINOX =               2000.0"}, true, ""},
        {"CD matrix", {"CD1_1   = -0.0003", "CD2_2   = 0.0003"}, false, ""},
        {"no scale", {}, false, "no pixel scale"},
        {"B1950", {"EQUINOX =               1950.0"}, true, "not of the equinox J2000"},
        {"FK4 named", {"RADESYS = 'FK4'"}, true, "not of the equinox J2000"},
    };
    for (const Row& r : rows) {
        std::string cards;
        for (const std::string& c : tangent)
            cards += fixture::Card(c);
        if (r.withScale)
            for (const std::string& c : scale)
                cards += fixture::Card(c);
        for (const std::string& c : r.extra)
            cards += fixture::Card(c);
        const TFitsWcs wcs(cards, 20, 20);
        EXPECT_EQ(wcs.Error, r.error) << r.name;
        long double ra = -1, dec = -1;
        EXPECT_EQ(wcs.PixelToSky(9, 9, ra, dec), r.error.empty()) << r.name;
        if (r.error.empty()) {
            EXPECT_NEAR(static_cast<double>(ra), 150, 1e-9) << r.name; // CRPIX counts from 1
            EXPECT_NEAR(static_cast<double>(dec), 20, 1e-9) << r.name;
        }
    }
    const std::string linear = fixture::Card("CTYPE1  = 'X'") + fixture::Card("CTYPE2  = 'Y'") +
                               fixture::Card("CDELT1  = 1.0") + fixture::Card("CDELT2  = 1.0");
    EXPECT_EQ(TFitsWcs(linear, 20, 20).Error, "no right ascension and declination");
    EXPECT_EQ(TFitsWcs("", 20, 20).Error, "no world coordinates of two axes");
}

} // namespace
