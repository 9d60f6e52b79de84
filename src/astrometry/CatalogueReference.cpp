/*
 * Predicts where catalogue stars fall on the image, measures each one there, adds those that agree
 * to the plate and then solves it. AddAllGSCStars walks the tiles and passes each row to
 * MesureGSCStar, while MesureUSNOStar takes one star per call; both project, filter, move the band
 * if needed and end in MesureCatalogStar. The catalogue values travel through the shared pointer
 * Values, and the star number for the Tycho look-up through CatalogStarNumber. SolveCataloguePlate
 * comes last, when the stars are in the list.
 */
#include "astrometry/CatalogueReference.h"

#include "astrometry/Foto.h"
#include "astrometry/OneStar.h"
#include "astrometry/SettAstromVar.h"
#include "astrometry/Stars.h"
#include "catalogues/AcessTycho.h"
#include "catalogues/GSCRegionFile.h"
#include "catalogues/GSCStar.h"
#include "catalogues/GSCStar2.h"
#include "catalogues/IndexGSC.h"
#include "catalogues/RegionFetch.h"
#include "catalogues/SearchGSC_ASC_Files.h"
#include "catalogues/UData.h"
#include "measure/MesureStars.h"
#include "platform/NumText.h"
#include "platform/Paths.h"

#include <algorithm>
#include <cmath>
#include <cstring>

std::string GSCStarName(int region, int number)
{
    return "GSC " + kp::IntToStr(region) + " " + kp::IntToStr(number);
}

TCatalogueValues FormatTychoStar(const std::string& gscName, const unsigned char* record)
{
    uint32_t ra = 0, dec = 0, hip = 0;
    int16_t mag = 0;
    // The record is little-endian, as the disc stores it.
    for (int i = 3; i >= 0; --i) {
        // Going from the highest byte down, each pass shifts the earlier bytes up by eight bits:
        // bytes 00 E1 F5 05 give 0x05F5E100 = 100000000, which is 10 degrees after scaling.
        ra = ra << 8 | record[8 + i];
        dec = dec << 8 | record[12 + i];
        hip = hip << 8 | record[20 + i];
    }
    // The cast to 16 bits restores the sign: bytes 92 FF are 65426 as an int but -110 here,
    // magnitude -1.10.
    mag = static_cast<int16_t>(record[4] | record[5] << 8);
    TCatalogueValues v;
    v.Ra = ra * 1e-7L;
    v.Dec = dec * 1e-7L - 90;
    v.Mag = mag * 0.01L;
    v.Band = 0;
    v.Name = static_cast<int32_t>(hip) > 0 ? "Hipp " + kp::IntToStr(static_cast<int32_t>(hip)) : "T" + gscName;
    return v;
}

int BandTopFor(long double y, int firstLine, int areaHeight)
{
    if (y > firstLine + 15 && y < firstLine + areaHeight - 20)
        return -1;
    const long double top = y - areaHeight / 2;
    return top < 0 ? 0 : static_cast<int>(std::trunc(top));
}

TCatalogueReferenceStars::TCatalogueReferenceStars(TFoto& foto, TMesureStars& measurer, const TOneStar& model,
                                                   const TSettAstromVar& settings, int imageHeight, TCatalogueBand band)
    : foto_(foto), measurer_(measurer), model_(model), settings_(settings), imageHeight_(imageHeight),
      band_(std::move(band))
{
}

namespace {

bool InsideMargins(long double x, long double y, const TOneStar& model, int margin)
{
    return x >= 8 && x <= model.Width - 8 && y >= margin && y <= model.Height - margin;
}

bool InsideLines(long double y, const TSettAstromVar& s)
{
    return y >= s.FirstLineImage && y <= s.LastLineImage;
}

bool InsideMagnitudes(long double m, const TSettAstromVar& s)
{
    return m <= s.MaxMagGSC && m >= s.MinMagGSC;
}

} // namespace

int TCatalogueReferenceStars::MesureGSCStar(GSCStar2& region, int s)
{
    if (region.ReadStar(s) == -1)
        return -1;
    const std::string name = GSCStarName(region.Region, s);
    // A row with RA exactly 0, or whose own number is not s, is passed over without ending the
    // region.
    if (region.Ra == 0 || region.Number != s)
        return 0;
    long double x = 0, y = 0;
    if (CatalogueSkyToPixel(model_, ScanDate, region.Ra, region.Dec, x, y) != 1)
        return 0;
    if (!InsideMargins(x, y, model_, 18) || !InsideLines(y, settings_) || y > imageHeight_)
        return 0;
    if (!InsideMagnitudes(region.Mag, settings_) || region.PosError > settings_.MaxPosError)
        return 0;
    // MesureCatalogStar looks the star up in Tycho by this number, so it must be set before that
    // call.
    CatalogStarNumber = s;
    if (const int top = BandTopFor(y, band_.FirstLine(), band_.AreaHeight); top >= 0)
        band_.Load(top);
    // A band that could not be placed around the star (the image's end): skip it.
    if (y - band_.FirstLine() < 0 || y - band_.FirstLine() >= band_.AreaHeight)
        return 0;
    Values = &region;
    // The result is dropped: returning 1 means the star got this far, while Added and Refused tell
    // what became of it.
    MesureCatalogStar(name, y - band_.FirstLine(), x, true);
    return 1;
}

int TCatalogueReferenceStars::MesureUSNOStar(const USNOStar& star)
{
    // Values serves as the carrier for the USNO numbers and is overwritten here, so the caller
    // must have pointed it at an object first.
    if (!Values)
        return 0;
    Values->Dec = star.DecDegrees();
    // Hours to degrees: 6 h becomes 90.
    Values->Ra = star.RaHours() * 15;
    Values->Mag = star.MagMean();
    Values->Band = 0;
    long double x = 0, y = 0;
    if (CatalogueSkyToPixel(model_, ScanDate, Values->Ra, Values->Dec, x, y) != 1)
        return 0;
    if (!InsideMargins(x, y, model_, 8) || !InsideLines(y, settings_))
        return 0;
    if (!InsideMagnitudes(star.MagMean(), settings_))
        return 0;
    if (const int top = BandTopFor(y, band_.FirstLine(), band_.AreaHeight); top >= 0)
        band_.Load(top);
    if (y - band_.FirstLine() < 0 || y - band_.FirstLine() >= band_.AreaHeight)
        return 0;
    MesureCatalogStar("USNO", y - band_.FirstLine(), x, false);
    return 1;
}

int TCatalogueReferenceStars::MesureCatalogStar(const std::string& name, long double r, long double x, bool gscStar)
{
    // One entry stays free for "Center", which the commands add after the stars.
    const TStars& stars = *foto_.Stars;
    // With a maximum of 100, stars are refused once the list holds 99 entries.
    if (static_cast<long long>(stars.StarList.size()) + 1 >= stars.MaxNumberRefStars) {
        ++Refused;
        return 0;
    }
    // Prepare hands over the band and settings, so it comes before Mesure and before the flags set
    // here, which the settings could otherwise replace.
    band_.Prepare();
    measurer_.CountBatch = 1;
    measurer_.PreCentre = 1;
    measurer_.IsReference = 1;
    long double X = 0, Y = 0, I = 0;
    ++Measured;
    // The box starts on the pixel nearest the prediction.
    if (measurer_.Mesure(static_cast<int>(std::floor(x + 0.5L)), static_cast<int>(std::floor(r + 0.5L)), X, Y, I) != 1)
        return 0;
    TCatalogueValues v;
    // The null tests stand before FindStar so that it is called only with a table and a record
    // buffer. USNO stars pass gscStar false, which keeps a number left from an earlier GSC star
    // out of the look-up. A star not found in Tycho falls through to Values.
    if (gscStar && settings_.ReadTycho && Tycho && TychoRecord &&
        Tycho->FindStar(CatalogStarNumber, TychoRecord) == 1) {
        v = FormatTychoStar(name, TychoRecord);
    } else if (settings_.ReadGSC && Values) {
        v.Ra = Values->Ra;
        v.Dec = Values->Dec;
        v.Mag = Values->Mag;
        v.Band = Values->Band;
        v.Name = name;
    } else {
        return 0;
    }
    measurer_.AddRefStarMag(v.Mag);
    const int firstLine = band_.FirstLine();
    // r counts from the band's top and Y from the image's, hence firstLine: r 50.5 in a band at
    // 400 against Y 453 differs by 2.5 and passes, while Y 456 fails.
    if (std::fabs(x - X) > 5 || std::fabs(r + firstLine - Y) > 5)
        return 0;
    // Kind 1 puts the star into the fit, which leaves out entries of kind 0.
    if (foto_.AddStar(1, v.Name, X, Y, v.Ra, v.Dec, 0, 0, 0, I, v.Mag, v.Band) != 1) {
        ++Refused;
        return 0;
    }
    ++Added;
    return 1;
}

int TCatalogueReferenceStars::AddAllGSCStars(TIndexGSC& index, GSCStar2& reader, TSearchGSC_ASC_Files& search,
                                             TAcessTycho& tycho, const std::vector<std::string>& guideDrives,
                                             std::string& errors)
{
    // Pixel (0, 0) holds the lowest RA and the highest Dec of a drift scan.
    index.SearchTiles(model_.RaAtOrigin, model_.DecAtFarCorner, model_.RaAtFarCorner, model_.DecAtOrigin);
    const std::vector<GSCTileEntry> tiles = index.Tiles;
    int found = 0;
    Tycho = &tycho;
    Values = &reader;
    for (const GSCTileEntry& tile : tiles) {
        index.CurrentTile = &tile;
        const int n = tile.Region;
        const std::string guide =
            FetchRegionFile(n, false, guideDrives, search, "AddallGSCStarsasReferenceStars1Click ...");
        if (settings_.ReadTycho) {
            if (!guide.empty()) {
                tycho.SetDrive(guide);
                tycho.CheckExtFile();
                tycho.LoadZone(n);
            } else {
                // Without a guide path the zone is emptied, so that the previous region's zone
                // does not stand in for this one.
                tycho.LoadedZone = 0;
                tycho.BlockLength = 0;
            }
        }
        const std::string cache = ChangeToGSCCacheDir();
        GSCStar counter;
        counter.UseAct = 0;
        const int rows = counter.ReadNumberOfStars(cache, n);
        reader.UseAct = settings_.UseGSC_ACT ? 1 : 0;
        const std::string file = kc::RegionDigits(n) + (reader.UseAct ? ".gsa" : ".gsc");
        // A missing file is only noted here; whether the region is used depends on LoadFile below.
        if (kp::FileExists(cache + file))
            ++found;
        else
            errors += " , File not found :" + file;
        // A region whose file cannot be read contributes no stars (and never
        // the stars of the region read before it).
        if (reader.LoadFile(cache, n) != 1)
            continue;
        // Rows count from 1, and a -1 ends the region before rows is reached.
        for (int s = 1; s <= rows; ++s)
            if (MesureGSCStar(reader, s) == -1)
                break;
    }
    // CurrentTile points into the local copy of the tiles, which ends with this function.
    index.CurrentTile = nullptr;
    return found;
}

int SolveCataloguePlate(TFoto& foto, TMesureStars& measurer, const TSettAstromVar& settings)
{
    foto.MesureStars = &measurer;
    // Rows for the stars the list holds: the fit grows past them if it must,
    // and a setting of thousands need not be allocated and cleared every run.
    const size_t stars = foto.Stars->StarList.size();
    // 120 stars under a setting of 4000 give 170 rows.
    foto.Fit.SetMaxRows(static_cast<int>(std::min<size_t>(stars, static_cast<size_t>(settings.MaxNumberRefStars))) +
                        50);
    // The linear step sets the fit to order 1 but leaves FitOrder alone, so CalculatePositions
    // still finds the chosen order, which it lowers if there are too few stars.
    foto.FitOrder = settings.KindOfFit;
    if (foto.CalculateLinearPlateConstants() != 1)
        return 0;
    return foto.CalculatePositions() == 1 ? 1 : 0;
}
