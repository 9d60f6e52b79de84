// The list commands' computing: the comparison of two plates' shared
// reference stars, measuring the star list again, their messages, and the
// check of a settings file chosen for one image.
#include "astrometry/Foto.h"
#include "astrometry/ImageSettingsFile.h"
#include "astrometry/RefStarLists.h"
#include "astrometry/Stars.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each unequal pair stands in the table in both orders, because a comparison without the absolute
// value would pass one order and fail the other.
TEST(RefStarLists, NearlyEqualIsStrictlyWithin3e12BothWays)
{
    struct Case {
        long double a, b;
        bool equal;
    } cases[] = {
        {1, 1, true},       {1, 1 + 2.9e-12L, true}, {1 + 2.9e-12L, 1, true},
        {1, 1 + 3.1e-12L, false}, {1 + 3.1e-12L, 1, false}, {0, 3e-12L, false}, // a + 3e-12 reaches b exactly
    };
    for (const Case& c : cases)
        EXPECT_EQ(NearlyEqual(c.a, c.b), c.equal) << static_cast<double>(c.a) << " " << static_cast<double>(c.b);
}

// Puts a reference star (kind 1) into the list and writes its computed position and magnitude
// straight into the entry, so the comparison can be tested without solving a plate.
void Add(TStars& s, const std::string& name, long double ra, long double dec, long double raCalc, long double decCalc,
         long double magCalc)
{
    s.AddStar(1, name, 0, 0, ra, dec, 0, 0, 0, 0, 0, 0, 0, 0);
    // Relies on the new star being the last entry of the list; otherwise the computed values would
    // land on another star.
    TAStar& a = *s.StarList.back().Star;
    a.RACalc = raCalc;
    a.DECCalc = decCalc;
    a.MagCalc = magCalc;
}

// Stars are paired by catalogue position, so b holds s1 and s2 in the other order. The results are
// root mean squares divided by the count: RA sqrt((1 + 0) / 2) = 0.7071, Dec sqrt((0 + 4) / 2) =
// 1.4142, distance sqrt((1 + 4) / 2) = 1.5811, magnitude sqrt(0.25 / 2) = 0.3536. The RA
// difference is not scaled by cos(Dec), which would make it smaller at Dec 20.
TEST(RefStarLists, ComparePositionsCountsOnlyTheSharedCataloguePositions)
{
    // Expected values by hand: differences 1'' and 0 in RA, 0 and 2'' in
    // Dec, 0 and 0.5 mag over two shared stars.
    TStars a, b;
    Add(a, "s1", 10, 20, 10 + 1 / 3600.0L, 20, 12);
    Add(a, "s2", 10.5L, 20.5L, 10.5L, 20.5L + 2 / 3600.0L, 13);
    Add(a, "noRA", 0, 20, 1, 1, 1); // RA 0 never counts
    Add(a, "s4", 11, 21, 11, 21, 11);
    Add(b, "s2", 10.5L, 20.5L, 10.5L, 20.5L, 13.5L);
    // The catalogue RA is 1e-12 off the one in a, within the 3e-12 of NearlyEqual, so the pair
    // still counts.
    Add(b, "s1", 10 + 1e-12L, 20, 10, 20, 12);
    Add(b, "noRA", 0, 20, 2, 2, 2);
    // At 5e-12 from s1 it must not pair; its computed position of 30, 30 would ruin the averages
    // if it did.
    Add(b, "near", 10 + 5e-12L, 20, 30, 30, 30); // outside the tolerance
    const TPositionComparison c = ComparePositions(a, b);
    EXPECT_EQ(c.Count, 2);
    EXPECT_NEAR(static_cast<double>(c.RA), 0.70710678, 1e-7);
    EXPECT_NEAR(static_cast<double>(c.Dec), 1.41421356, 1e-7);
    EXPECT_NEAR(static_cast<double>(c.Dist), 1.58113883, 1e-7);
    EXPECT_NEAR(static_cast<double>(c.Mag), 0.35355339, 1e-7);
    // The second number is printed first, so (0, 1) gives "Image 1+ Image 0". The text is compared
    // to the letter, spaces and line breaks included.
    EXPECT_EQ(ComparePositionsMessage(0, 1, c),
              " Image 1+ Image 0 Standard devations form differences: \n RA 0.70711''  Dec 1.41421'' dist. "
              "1.58114\n mag 0.35355 m  Stars found in both images: 2");

    TStars none;
    // With no shared star the count is 0, and the values must come out as 0 rather than as the
    // result of a division by zero.
    Add(none, "other", 50, 50, 50, 50, 10);
    EXPECT_EQ(ComparePositionsMessage(1, 2, ComparePositions(a, none)),
              " Image 2+ Image 1 Standard devations form differences: \n RA 0.00000''  Dec 0.00000'' dist. "
              "0.00000\n mag 0.00000 m  Stars found in both images: 0");
}

struct Plate {
    TFoto foto;
    Plate() { foto.SetPlateParameters(0.009L, 0.009L, 0, 0, 180, 30, 100, 100); }
    // at() throws on an index past the end, so a list that came out too short fails the test
    // instead of reading beyond it.
    TAStar& At(int i) { return *foto.Stars->StarList.at(static_cast<size_t>(i)).Star; }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> n;
        for (const TStarEntry& e : foto.Stars->StarList)
            n.push_back(e.Name);
        return n;
    }
};

// The measuring function receives whole pixels cut down, not rounded: A at x 10.7 is asked for at
// 10 and comes back as 10.25. Stars are visited by rising line (5, 60, 80), yet the survivors keep
// their list order, A before obj.
TEST(RefStarLists, MeasuringAgainKeepsOrderPositionsAndDatesAndDropsWhatFails)
{
    Plate p;
    p.foto.AddStar(1, "A", 10.7L, 60.2L, 180.01L, 30.02L, 0, 0, 0, 1000, 12.5L, 1);
    p.foto.AddStar(0, "obj", 50, 5, 0, 0, 2024, 3, 5.5L, 500, 0, 0);
    p.foto.AddStar(1, "B", 40, 80, 180.03L, 30.04L, 0, 0, 0, 900, 13, 1);
    p.foto.AddCenter();
    std::vector<int> lines;
    const int n = MeasureStarListAgain(p.foto, [&](int x, int y, long double& X, long double& Y, long double& I) {
        lines.push_back(y);
        // Refuses B, the star at x 40, which must then vanish from the list instead of keeping its
        // old pixel.
        if (x == 40)
            return false;
        X = x + 0.25L;
        Y = y + 0.5L;
        I = 2000;
        return true;
    });
    // Counts the successful measurements, not the three calls.
    EXPECT_EQ(n, 2);
    EXPECT_EQ(lines, (std::vector<int>{5, 60, 80})); // by image line, "Center" not measured
    EXPECT_EQ(p.Names(), (std::vector<std::string>{"A", "obj"}));
    EXPECT_EQ(p.At(0).XP, 10.25L);
    EXPECT_EQ(p.At(0).YP, 60.5L);
    EXPECT_EQ(p.At(0).RA, 180.01L); // the catalogue position, solved or not
    EXPECT_EQ(p.At(0).Dec, 30.02L);
    EXPECT_EQ(p.At(0).MagGSC, 12.5L);
    EXPECT_EQ(p.At(0).Intens, 2000);
    EXPECT_EQ(p.At(1).Kind, 0);
    EXPECT_EQ(p.At(1).Year, 2024); // the object keeps its date
    EXPECT_EQ(p.At(1).Month, 3);
    EXPECT_EQ(p.At(1).Day, 5.5L);
}

// The list is filled to its limit of 3, where adding the measured stars beside the old ones would
// need room it does not have. The limit must also read 3 afterwards, so a temporary change of it
// may not remain.
TEST(RefStarLists, MeasuringAgainAFullListLosesNothing)
{
    Plate p;
    p.foto.Stars->MaxNumberRefStars = 3;
    for (int i = 0; i < 3; ++i)
        p.foto.AddStar(1, "s" + std::to_string(i), 10 + i, 10 + i, 180, 30, 0, 0, 0, 1, 0, 0);
    auto same = [](int x, int y, long double& X, long double& Y, long double& I) {
        X = x;
        Y = y;
        I = 1;
        return true;
    };
    EXPECT_EQ(MeasureStarListAgain(p.foto, same), 3);
    EXPECT_EQ(p.foto.Stars->MaxNumberRefStars, 3);
}

// The limit is printed with six decimals, and the two spaces after ">" and the one at the end
// belong to the text.
TEST(RefStarLists, DeletedByErrorMessage)
{
    EXPECT_EQ(DeletedByErrorMessage(4, 1.5L), "4 Reference stars with errors >  1.500000 '' were deleted ");
}

// A complete settings file that the damaged cases are cut from. The last line is ended too, which
// matters because a file without a final line end counts as cut short.
std::string GoodSettings(const std::string& end = "\r\n")
{
    const char* lines[] = {"valid=123456",       "MinMagGSC=9.00",       "MaxMagGSC=16.00",
                           "MaxPosError=0.40",   "MaxPixelValue=64000",  "NeverUsePlateConstants=0",
                           "BoxSizeCentroid=11", "UseGSC_ACT=1",         "AlgorithmToMesure=0",
                           "KindOfFit=1",        "MaxNumberRefStars=10000", "ReadTycho=0",
                           "ReadGSC=1",          "SqAperture=7",         "SqApertureAnnulus=4",
                           "MesureMag=1",        "FirstLineImage=510",   "LastLineImage=1000000000",
                           "MidExByRa=0"};
    std::string s;
    for (const char* l : lines)
        s += std::string(l) + end;
    return s;
}

// Changes the first occurrence only. If the text is not found, replace() throws, so a case that no
// longer fits GoodSettings fails instead of testing an undamaged file.
std::string Replace(std::string s, const std::string& from, const std::string& to)
{
    s.replace(s.find(from), from.size(), to);
    return s;
}

// A missing integer is accepted while a missing real is refused. Cutting 5 bytes leaves "MidExByR"
// as the last line, which is no key=value line either, so the check for the end of the file has to
// win over the check of the lines.
TEST(ImageSettingsFile, DamagedFilesAreRefusedWithTheirReason)
{
    kt::TempDir dir;
    const std::string good = GoodSettings();
    struct Case {
        const char* name;
        std::string bytes;
        std::string fault; // "" accepted; "*" any reason
    } cases[] = {
        {"Good", good, ""},
        {"LineFeedsOnly", GoodSettings("\n"), ""},
        {"ForeignLineKept", good + "Comment=mine\r\n", ""},
        {"MissingIntegerFallsBack", Replace(good, "BoxSizeCentroid=11\r\n", ""), ""},
        {"CutShort", good.substr(0, good.size() - 5), "the file is cut short"},
        {"Empty", "", "the file is cut short"},
        {"Garbage", std::string("\x01\x02\xff binary\r\n", 12), "line 1 is no key=value line"},
        {"WrongMarker", Replace(good, "valid=123456", "valid=999"), "valid is not 123456"},
        {"RealNoNumber", Replace(good, "MinMagGSC=9.00", "MinMagGSC=abc"), "MinMagGSC=abc is no number"},
        {"RealMissing", Replace(good, "MaxPosError=0.40\r\n", ""), "MaxPosError is missing"},
        {"IntegerNoNumber", Replace(good, "KindOfFit=1", "KindOfFit=x1"), "KindOfFit=x1 is no integer"},
        {"SaturationOutside", Replace(good, "MaxPixelValue=64000", "MaxPixelValue=50"), "*"},
    };
    for (const Case& c : cases) {
        const std::string path = dir.file(std::string(c.name) + ".in1");
        kt::WriteFile(path, c.bytes);
        const std::string fault = ImageSettingsFileFault(path);
        // For "*" some reason is enough; the wording for a value out of range is left open.
        if (std::string(c.fault) == "*")
            EXPECT_FALSE(fault.empty()) << c.name;
        else
            EXPECT_EQ(fault, c.fault) << c.name;
    }
    // A file that cannot be opened has its own reason, apart from that of an empty one.
    EXPECT_EQ(ImageSettingsFileFault(dir.file("missing.in1")), "the file cannot be read");
}

} // namespace
