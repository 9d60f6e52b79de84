// What makes another program's world coordinates unusable for the program's
// sky positions; the positions themselves are checked against astropy in the
// interop tests.
#include "files/FitsWcs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

kp::TStringList Lines(const std::vector<std::string>& lines)
{
    kp::TStringList kv;
    for (const std::string& l : lines)
        kv.Add(l);
    return kv;
}

TEST(FitsWcs, CoordinatesThatGiveNoSkyPositionSayWhy)
{
    const std::vector<std::string> tangent = {"CTYPE1=RA---TAN", "CTYPE2=DEC--TAN", "CRVAL1=150.0",
                                              "CRVAL2=20.0",     "CRPIX1=10.0",     "CRPIX2=1.0D1"};
    const std::vector<std::string> scale = {"CDELT1=-0.0003", "CDELT2=0.0003"};
    struct Row {
        const char* name;
        std::vector<std::string> extra;
        bool withScale;
        std::string error;
    } rows[] = {
        {"ICRS by default", {}, true, ""},
        {"FK5 J2000", {"EQUINOX=2000.0"}, true, ""},
        {"CD matrix", {"CD1_1=-0.0003", "CD2_2=0.0003"}, false, ""},
        // Only the first of a repeated card counts, as everywhere in the header.
        {"repeated card", {"CTYPE1=GLON-TAN"}, true, ""},
        {"no scale", {}, false, "no pixel scale"},
        {"singular", {"PC1_1=1.0", "PC1_2=1.0", "PC2_1=1.0", "PC2_2=1.0"}, true, "a singular matrix"},
        {"B1950", {"EQUINOX=1950.0"}, true, "not of the equinox J2000"},
        {"FK4 named", {"RADESYS=FK4"}, true, "not of the equinox J2000"},
    };
    for (const Row& r : rows) {
        std::vector<std::string> lines = tangent;
        if (r.withScale)
            lines.insert(lines.end(), scale.begin(), scale.end());
        lines.insert(lines.end(), r.extra.begin(), r.extra.end());
        const TFitsWcs wcs(Lines(lines), 20, 20);
        EXPECT_EQ(wcs.Error, r.error) << r.name;
        long double ra = -1, dec = -1;
        EXPECT_EQ(wcs.PixelToSky(9, 9, ra, dec), r.error.empty()) << r.name;
        if (r.error.empty()) {
            EXPECT_NEAR(static_cast<double>(ra), 150, 1e-9) << r.name; // CRPIX counts from 1
            EXPECT_NEAR(static_cast<double>(dec), 20, 1e-9) << r.name;
        }
    }
    EXPECT_EQ(TFitsWcs(Lines({"CTYPE1=X", "CTYPE2=Y", "CDELT1=1.0", "CDELT2=1.0"}), 20, 20).Error,
              "no right ascension and declination");
    EXPECT_EQ(TFitsWcs(Lines({}), 20, 20).Error, "no world coordinates of two axes");
    // A distortion term beyond its order, which wcslib refuses; the sanitizer
    // build sees what such a refusal leaves behind.
    EXPECT_EQ(
        TFitsWcs(Lines({"CTYPE1=RA---TAN-SIP", "CTYPE2=DEC--TAN-SIP", "CRVAL1=359.99", "CRVAL2=-89.9", "CRPIX1=3.5",
                        "CRPIX2=4.5", "CD1_1=-2.0E-4", "CD2_2=2.0E-4", "A_ORDER=2", "B_ORDER=2", "B_9_2=-1.0E-6"}),
                 7, 9)
            .Error,
        "Invalid parameter value");
    // A string card left open by its writer reaches the reader closed.
    EXPECT_FALSE(TFitsWcs(Lines({"CTYPE1='                 CRPIX1  =   78814.312003227590 /  X pixel reference",
                                 "CTYPE2=DEC--TAN", "CDELT1=1.0", "CDELT2=1.0"}),
                          20, 20)
                     .Valid());
}

// Which plate carree headers the drift model reads: the program's own forms,
// now and earlier, whatever their rotation values; every other goes to the
// standard reader.
TEST(FitsWcs, PlateCarreeIsForeignUnlessTheProgramsDriftForm)
{
    const std::vector<std::string> car = {"CTYPE1=RA---CAR", "CTYPE2=DEC--CAR", "CRVAL1=100.0", "CRVAL2=60.0",
                                          "CDELT2=-0.0002"};
    struct Row {
        const char* name;
        std::vector<std::string> extra;
        bool foreign;
    } rows[] = {
        {"earlier form", {"CDELT1=0.0041", "CROTA1=90.0", "CROTA2=90.0"}, false},
        {"earlier form from an SBIG header", {"CDELT1=0.0041", "CROTA1=0.00", "CROTA2=0.00"}, false},
        {"earlier form, line time kept", {"SHIFTIME=2.0", "CROTA1=90.009", "CROTA2=90.009"}, false},
        {"Fortran exponent", {"CDELT1=4.1D-3", "CROTA1=90.0", "CROTA2=90.0"}, false},
        {"line time kept over a negative step", {"SHIFTIME=2.0", "CDELT1=-0.0002", "CROTA1=0", "CROTA2=0"}, false},
        {"written now", {"CDELT1=0.008", "PC1_1=0.0", "PC1_2=1.0", "PC2_1=1.0", "PC2_2=0.0"}, false},
        {"east left, no rotation", {"CDELT1=-0.0002"}, true},
        {"east right, no rotation", {"CDELT1=0.0002"}, true},
        {"standard rotation alone", {"CDELT1=0.0041", "CROTA2=90.0"}, true},
        {"negative step", {"CDELT1=-0.0002", "CROTA1=90.0", "CROTA2=90.0"}, true},
        {"negative line time", {"SHIFTIME=-2.0", "CDELT1=0.0041", "CROTA1=90.0", "CROTA2=90.0"}, true},
        {"no line time", {"CROTA1=90.0", "CROTA2=90.0"}, true},
        {"unit matrix", {"CDELT1=0.0041", "CROTA1=90.0", "CROTA2=90.0", "PC1_1=1.0", "PC2_2=1.0"}, true},
    };
    for (const Row& r : rows) {
        std::vector<std::string> lines = car;
        lines.insert(lines.end(), r.extra.begin(), r.extra.end());
        EXPECT_EQ(ForeignWcsCards(Lines(lines)), r.foreign) << r.name;
    }
    // The program's keywords without any standard cards are its own.
    EXPECT_FALSE(ForeignWcsCards(Lines({"DRIFTSCN=+Y", "SHIFTIME=-999.0", "RIGHTACE=100.0", "DECLINAT=60.0"})));
}

// Right ascension is given in 0..360 whatever the reference value's own
// range, and the position maps back to its pixel.
TEST(FitsWcs, RightAscensionIsWithinOneTurn)
{
    struct Row {
        const char* name;
        std::string crval1;
        long double x; // CRPIX1 10 is x 9; one pixel is 0.001 degrees on the equator, east to the left
        double ra;
    } rows[] = {
        {"reference below 0", "CRVAL1=-30.0", 9, 330},
        {"reference a turn up", "CRVAL1=390.0", 9, 30},
        {"east of a reference just below 360", "CRVAL1=359.999", 7, 0.001},
        {"west of a reference below 0", "CRVAL1=-0.001", 10, 359.998},
        {"west of a reference at 0", "CRVAL1=0.0", 10, 359.999},
    };
    for (const Row& r : rows) {
        const TFitsWcs wcs(Lines({"CTYPE1=RA---TAN", "CTYPE2=DEC--TAN", r.crval1, "CRVAL2=0.0", "CRPIX1=10.0",
                                  "CRPIX2=10.0", "CDELT1=-0.001", "CDELT2=0.001"}),
                           20, 20);
        long double ra = -1, dec = -1;
        ASSERT_TRUE(wcs.PixelToSky(r.x, 9, ra, dec)) << r.name;
        EXPECT_GE(ra, 0) << r.name;
        EXPECT_LT(ra, 360) << r.name;
        EXPECT_NEAR(static_cast<double>(ra), r.ra, 1e-6) << r.name;
        long double x = -1, y = -1;
        ASSERT_TRUE(wcs.SkyToPixel(x, y, ra, dec)) << r.name;
        EXPECT_NEAR(static_cast<double>(x), static_cast<double>(r.x), 1e-6) << r.name;
        EXPECT_NEAR(static_cast<double>(y), 9, 1e-6) << r.name;
    }
}

} // namespace

// Keywords in another case are the keywords every lookup of the header takes
// (a scale wcslib never saw was once 1 degree a pixel), and a part moves them
// as it moves upper-case ones.
TEST(FitsWcs, KeywordsInAnyCaseGiveTheSameSkyAndMoveWithAPart)
{
    const std::vector<std::string> upper = {"CTYPE1=RA---ZEA", "CTYPE2=DEC--ZEA", "CRVAL2=10.0",
                                            "CDELT1=-0.01",    "CDELT2=0.01",     "CROTA2=30.0"};
    const std::vector<std::string> mixed = {"ctype1=RA---ZEA", "CType2=DEC--ZEA", "crval2=10.0",
                                            "CDELT1=-0.01",    "CDeLT2=0.01",     "crota2=30.0"};
    const TFitsWcs reference(Lines(upper), 21, 17);
    ASSERT_TRUE(reference.Valid()) << reference.Error;
    kp::TStringList moved = Lines(mixed);
    ShiftForeignWcs(moved, 7, 4);
    const TFitsWcs asRead(Lines(mixed), 21, 17), part(moved, 7, 7);
    ASSERT_TRUE(asRead.Valid()) << asRead.Error;
    ASSERT_TRUE(part.Valid()) << part.Error;
    long double ra1 = -1, dec1 = -1, ra2 = -1, dec2 = -1, ra3 = -1, dec3 = -1;
    ASSERT_TRUE(reference.PixelToSky(7.5L, 4.5L, ra1, dec1));
    ASSERT_TRUE(asRead.PixelToSky(7.5L, 4.5L, ra2, dec2));
    ASSERT_TRUE(part.PixelToSky(0.5L, 0.5L, ra3, dec3));
    EXPECT_EQ(ra2, ra1);
    EXPECT_EQ(dec2, dec1);
    EXPECT_NEAR(static_cast<double>(ra3), static_cast<double>(ra1), 1e-9);
    EXPECT_NEAR(static_cast<double>(dec3), static_cast<double>(dec1), 1e-9);
}
