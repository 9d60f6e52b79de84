/*
 * Fills a plate with one of two fixed star fields and runs both plate fits on it. The photographic
 * entries go straight into the star list as mm offsets, while the drift-scan entries pass as
 * pixels through the plate's own AddStar, after the plate parameters are set. Both ways add the
 * centre entry before they end in the same solving step.
 */
#include "astrometry/FotoTestCases.h"

#include "astrometry/Foto.h"
#include "astrometry/ResultListings.h"

namespace {

struct PlateStar {
    const char* name;
    long double x, y; // mm offsets from the plate centre
    long double rh, rm, rs;
    long double dd, dm, ds;
};

// Nine reference stars and the object, the last entry.
const PlateStar kPlate[] = {
    {"SAO 044166", 47.5L, 73.3L, 12, 22, 40.293L, 45, 4, 33.4L},
    {"SAO 044175", 41.2L, -62.1L, 12, 23, 32.96L, 43, 23, 42.59L},
    {"SAO 044177", 29.9L, 65.2L, 12, 23, 56.037L, 44, 59, 16.14L},
    {"SAO 044187", 5.5L, 71.1L, 12, 25, 39.308L, 45, 4, 14.33L},
    {"SAO 044199", -4.8L, -72.7L, 12, 26, 43.594L, 43, 17, 28.86L},
    {"SAO 044207", -33.0L, 21.0L, 12, 28, 27.655L, 44, 27, 53.23L},
    {"SAO 044208", -31.2L, -62.0L, 12, 28, 27.755L, 43, 26, 4.19L},
    {"SAO 044220", -51.2L, -59.7L, 12, 29, 52.083L, 43, 28, 33.76L},
    {"SAO 044221", -55.7L, 60.6L, 12, 29, 56.524L, 44, 57, 27.65L},
    {"Melquazon ", 29.2L, -42.1L, 0, 0, 0, 0, 0, 0},
};

struct ScanStar {
    const char* name;
    long double xp, yp, ra, dec, intens, mag;
};

const ScanStar kScan[] = {
    {"GSC 1032 1359", 740.51154L, 602.70761L, 278.11719L, 12.28031L, 1100, 11.1L},
    {"GSC 1032 481", 137.22584L, 759.10868L, 278.22859L, 12.69374L, 2100, 10.1L},
    {"GSC 1032 701", 208.90646L, 1087.231139L, 278.45968L, 12.64464L, 4100, 9.1L},
    {"GSC 1032 644", 414.67539L, 1173.19736L, 278.51992L, 12.50397L, 8100, 8.1L},
    {"GSC 1032 693", 207.47759L, 1533.21904L, 278.77363L, 12.64575L, 16100, 7.1L},
    {"GSC 1032 1188", 351.85L, 789.64L, 278.24879L, 12.54822L, 16100, 7.1L},
    {"GSC 1032 1268", 650.17L, 1574.8L, 278.80128L, 12.3437L, 16100, 7.1L},
};

// Both fits run even when the linear one fails, because their results are taken first and tested
// afterwards; 1 needs both.
int Solve(TFoto& foto, TMesureStars* measurer)
{
    foto.MesureStars = measurer;
    const int linear = foto.CalculateLinearPlateConstants();
    const int positions = foto.CalculatePositions();
    return linear == 1 && positions == 1 ? 1 : 0;
}

} // namespace

void TFoto::CalculateTestValues()
{
    Stars->ClearStars();
    Stars->ClearOutput();
    const size_t n = sizeof kPlate / sizeof kPlate[0];
    // Of the ten entries, i = 0 to 8 become reference stars (kind 1) and i = 9 the object (kind
    // 0), so a new reference star must go above the last entry.
    for (size_t i = 0; i < n; ++i) {
        const PlateStar& s = kPlate[i];
        // Right ascension is tabled in hours, hence the factor 15: 12h 22m 40.293s is 12.377859 h,
        // or 185.66789 degrees.
        Stars->AddStar(i + 1 < n ? 1 : 0, s.name, s.x, s.y, DegFromDMS(s.rh, s.rm, s.rs) * 15, DegFromDMS(s.dd, s.dm, s.ds), 0, 0,
                       0, 0, 0, 0, 0, 0);
    }
}

void TFoto::CalculateTestValuesCCD()
{
    ClearAll();
    // 765 by 2000 pixels put the plate centre at pixel (382, 1000).
    SetPlateParameters(0.009L, 0.009L, 0, 1, 278.4L, 12.5L, 765, 2000);
    for (const ScanStar& s : kScan)
        AddStar(1, s.name, s.xp, s.yp, s.ra, s.dec, 2000, 1, 1.1L, s.intens, s.mag, 1);
    AddStar(0, "GSC 1032 634", 448.70413L, 1781.19505L, 0, 0, 0, 0, 0, 0, 0, 0);
    AddCenter();
}

int SolveTestValues(TFoto& foto, TMesureStars* measurer)
{
    foto.ClearAll();
    foto.CalculateTestValues();
    foto.AddCenter();
    foto.RA0 = DegFromDMS(12, 26, 15) * 15;
    foto.Dec0 = DegFromDMS(44, 15, 0);
    // Offsets on a photographic plate: the drift-scan projection would not fit them.
    foto.DriftScan = 0;
    return Solve(foto, measurer);
}

int SolveTestValuesCCD(TFoto& foto, TMesureStars* measurer)
{
    foto.CalculateTestValuesCCD();
    return Solve(foto, measurer);
}

// MesureStars is not taken over, since the solve functions set it. FileInfo is only borrowed, so
// the window's header object must outlive the use of the returned plate.
std::unique_ptr<TFoto> TestPlate(const TFoto& window)
{
    auto plate = std::make_unique<TFoto>();
    plate->FitOrder = window.FitOrder;
    plate->Stars->MaxNumberRefStars = window.Stars->MaxNumberRefStars;
    plate->MidExByRa = window.MidExByRa;
    plate->FileInfo = window.FileInfo;
    return plate;
}
