// Catalogue stars as reference stars of a plate: each star's pixel is
// predicted through the window's pixel-to-sky model, a centroid is measured
// there, and a star found within 5 pixels of its prediction joins the plate.
#pragma once
#include "astrometry/OneStar.h"

#include <functional>
#include <string>
#include <vector>

class GSCStar2;
class TAcessTycho;
class TFoto;
class TIndexGSC;
class TMesureStars;
class TSearchGSC_ASC_Files;
struct TSettAstromVar;
struct USNOStar;

// A star's catalogue values as they join the plate.
struct TCatalogueValues {
    long double Ra = 0, Dec = 0, Mag = 0; // degrees, magnitude
    int Band = 0;
    std::string Name;
};

// "GSC 1234 56".
std::string GSCStarName(int region, int number);
// The values of an unpacked 84-byte Tycho record: RA bytes 8-11 and Dec + 90
// bytes 12-15 (1e-7 degrees, unsigned), magnitude bytes 4-5 (0.01, signed),
// band 0; named "Hipp " + the Hipparcos number of bytes 20-23 when above 0,
// else "T" + gscName.
TCatalogueValues FormatTychoStar(const std::string& gscName, const unsigned char* record);

// The top line to load so that image line y lies well inside a band of
// areaHeight lines starting at firstLine: -1 when y is more than 15 lines
// below the top and more than 20 above the bottom already, else the line that
// puts y in the band's middle (never below 0).
int BandTopFor(long double y, int firstLine, int areaHeight);

// The band the stars are measured in: the window's band and its commands.
struct TCatalogueBand {
    std::function<int()> FirstLine;     // the band's first image line
    std::function<void(int line)> Load; // read the band from that line
    std::function<void()> Prepare;      // hand the band and settings to the measurer
    int AreaHeight = 0;                 // lines in the band
};

class TCatalogueReferenceStars {
public:
    TCatalogueReferenceStars(TFoto& foto, TMesureStars& measurer, const TOneStar& model, const TSettAstromVar& settings,
                             int imageHeight, TCatalogueBand band);

    // Star s of the loaded region: -1 no such row (end of region), 0 skipped, 1 measured.
    int MesureGSCStar(GSCStar2& region, int s);
    // One USNO-A star: 0 skipped, 1 measured.
    int MesureUSNOStar(const USNOStar& star);
    // Measures at band line r, column x; adds the star with the Tycho values
    // (GSC stars, when ReadTycho finds it), else with gsc's values (ReadGSC).
    // 1 when added.
    int MesureCatalogStar(const std::string& name, long double r, long double x, bool gscStar);

    // The GSC command's walk over the regions of the field: fetch, load, measure.
    // Returns the number of region files found; errors collects the
    // " , File not found :" texts.
    int AddAllGSCStars(TIndexGSC& index, GSCStar2& reader, TSearchGSC_ASC_Files& search, TAcessTycho& tycho,
                       const std::vector<std::string>& guideDrives, std::string& errors);

    TAcessTycho* Tycho = nullptr;         // for the Tycho look-up of GSC stars
    unsigned char* TychoRecord = nullptr; // 84 bytes
    int CatalogStarNumber = 0;
    GSCStar2* Values = nullptr; // the catalogue values MesureCatalogStar takes
    int Added = 0;              // stars added to the plate by this object
    int Refused = 0;            // stars left out because the list was full
    int Measured = 0;           // stars measured (found or not)
    TEquatorOfDate ScanDate;    // the equator of the scan's middle, where the stars are predicted

private:
    TFoto& foto_;
    TMesureStars& measurer_;
    const TOneStar& model_;
    const TSettAstromVar& settings_;
    int imageHeight_;
    TCatalogueBand band_;
};

// The plate's solution after the catalogue stars and the centre were added: the
// measurer, the fit's rows and order, the linear constants, the positions.
// 1 when both steps succeed.
int SolveCataloguePlate(TFoto& foto, TMesureStars& measurer, const TSettAstromVar& settings);
