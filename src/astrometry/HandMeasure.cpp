/*
 * Turns clicks, typed positions and fitted plates into measurements, report texts and yes or no
 * answers for the image window. A band of pixels feeds the measurer and the centroid passes, which
 * convert between band rows and image lines. The reports only read stars, header and sky model,
 * whereas the plate run changes the plate: it sets it up, fits it and fills its listing. Its
 * outcome is then meant for the check that decides about the header's centre.
 */
#include "astrometry/HandMeasure.h"

#include "astrometry/Foto.h"
#include "astrometry/OneStar.h"
#include "astrometry/ResultListings.h"
#include "astrometry/SettAstromVar.h"
#include "astrometry/Stars.h"
#include "files/FileInfo.h"
#include "files/FitsMapping.h"
#include "files/RightAscension.h"
#include "measure/CentroidBox.h"
#include "measure/MesureStars.h"
#include "platform/Dialogs.h"
#include "platform/NumText.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

std::string F3(long double v)
{
    return kp::FixedStr(v, 8, 3);
}
std::string F5(long double v)
{
    return kp::FixedStr(v, 9, 5);
}

// Solar seconds per sidereal second, as the drift-scan commands convert.
constexpr long double SolarPerSidereal = 0.997269566329875L;

// The mid-exposure block shared by both reports.
std::string ExposureLines(const TFileInfo& info, int year, int month, long double day, const char* last)
{
    // The exposure is held in hundredths of a second: 6000 gives 60 sec.
    const long double E = info.GetExposure() * 0.01L;
    return " \n = year " + kp::IntToStr(year) + " month " + kp::IntToStr(month) + " day" + kp::FixedStr(day, 8, 6) +
           "\n  Shiftime " + kp::FixedStr(info.GetSecondsPerLine(), 9, 6) + " sec /line " +
           "\n  effective exposure time " + kp::FixedStr(E, 9, 6) + " sec " +
           "\n   times only valid outside the ramping " + last;
}

} // namespace

void PrepareMeasurer(TMesureStars& m, const TSettAstromVar& s, const TShownBand& band)
{
    // The pixel count is 64 bits wide but the measurer takes an int, so it is capped at the
    // largest int, and a negative count becomes 0.
    const int64_t held = std::min<int64_t>(band.LoadedPixels, std::numeric_limits<int>::max());
    m.SetBand(band.Pixels, band.Width, band.Rows, band.FirstLine, static_cast<int>(std::max<int64_t>(held, 0)));
    m.BoxSize = s.BoxSizeCentroid;
    m.Background = static_cast<int>(std::trunc(band.Background));
    // The clamp comes before the cast because converting a value beyond the int range is undefined
    // in C++.
    m.Saturation = static_cast<int>(std::trunc(std::clamp<long double>(s.MaxPixelValue, 0, 2147483647.0L)));
    m.Aperture = s.SqAperture;
    m.Annulus = s.SqApertureAnnulus;
    m.UseAperturePhotometry = s.MesureMag;
    m.MesureMethod = s.AlgorithmToMesure;
}

// The rows are filled in order, so the last one read may be partial. With Width 765 and 1000
// pixels loaded, row 1 is on the image up to column 234 (index 999), and column 235 is not.
bool ClickOnImage(const TShownBand& band, int x, int y)
{
    if (x < 0 || y < 0 || x >= band.Width || y >= band.Rows)
        return false;
    // Widened before the multiplication, so that a large band cannot overflow an int.
    return static_cast<int64_t>(y) * band.Width + x < band.LoadedPixels;
}

// Works on local copies and writes X and Y only after the last box, so a failure in a later pass
// leaves the caller's values untouched. The first box sits on the given pixel itself.
int CentroidPasses(const TShownBand& band, int x, int y, std::initializer_list<int> boxes, long double& X,
                   long double& Y)
{
    const int bg = static_cast<int>(std::trunc(band.Background));
    long double cx = 0, cy = 0, s = 0;
    int px = x, py = y;
    bool first = true;
    for (const int n : boxes) {
        if (!first) {
            // The next box is centred on the pixel nearest the centroid; one
            // far outside the band gives no index for it.
            const long double tx = std::floor(cx + 0.5L), ty = std::floor(cy - band.FirstLine + 0.5L);
            if (!(tx >= 0 && tx < band.Width && ty >= 0 && ty < band.Rows))
                return 0;
            px = static_cast<int>(tx);
            py = static_cast<int>(ty);
        }
        if (CentroidBox(px, py, n, band.FirstLine, bg, band.Width, band.Pixels, band.LoadedPixels, cx, cy, s) != 1)
            return 0;
        first = false;
    }
    X = cx;
    Y = cy;
    return 1;
}

int CentroidThreePasses(const TShownBand& band, int x, int y, long double& X, long double& Y)
{
    return CentroidPasses(band, x, y, {9, 9, 7}, X, Y);
}

bool TypedRA(const std::string& text, long double& ra)
{
    const long double v = kp::StrToFloat(text);
    // The negated form also refuses NaN. 360 itself is out, and ra keeps its old value on refusal.
    if (!(v >= 0 && v < 360))
        return false;
    ra = v;
    return true;
}

bool TypedDec(const std::string& text, long double& dec)
{
    const long double v = kp::StrToFloat(text);
    // Both poles are allowed, unlike the upper end of the right ascension; NaN is refused here as
    // well.
    if (!(v >= -90 && v <= 90))
        return false;
    dec = v;
    return true;
}

// Tests each axis by itself, so the area is a square and not a circle: an offset of 5 columns and
// 5 lines still counts. clickLine is an image line, not a band row.
bool NearClick(long double xp, long double yp, int clickX, int clickLine)
{
    return std::fabs(xp - clickX) <= 5 && std::fabs(yp - clickLine) <= 5;
}

// The two variants also differ in spacing and in the '' marks after the errors. Right ascensions
// are held in degrees and divided by 15 for the hour form, so 277.5 is shown as 18.5 hours.
std::string StarReport(const std::string& name, const TAStar& s, bool forDelete)
{
    const long double ra = forDelete ? s.RACalc : s.RA;
    const long double dec = forDelete ? s.DECCalc : s.Dec;
    std::string t = name + " \n";
    t += "\n x " + F3(s.XP) + " y " + F3(s.YP);
    t += "\n mag Cat." + F3(s.MagGSC) + " mag calc." + F3(s.MagCalc);
    t += std::string(forDelete ? "\n RA  cat." : "\n RA cat.") + F5(s.RACat);
    t += std::string(forDelete ? " DEC  cat." : " DEC cat.") + F5(s.DECCat);
    t += "\n RA calc." + F5(ra) + " DEC calc." + F5(dec);
    t += "\n Error  " + F5(s.Error);
    t += std::string(forDelete ? "''  error RA " : "  error RA ") + F5(s.ErrRA);
    t += std::string(forDelete ? "''  error DEC " : "  error DEC ") + F5(s.ErrDEC);
    t += std::string(forDelete ? "'' \n Error Mag (calc-gsc) " : "\n Error Mag (calc-gsc) ") + F5(s.MagCalc - s.MagGSC);
    t += " \n ";
    t += "\n RA cat.   " + FormatDMS(s.RACat / 15) + " DEC cat. " + FormatDMS(s.DECCat);
    t += "\n RA calc. " + FormatDMS(ra / 15) + " DEC calc." + FormatDMS(dec) + " ";
    if (forDelete)
        t += "\n Chose Astrometry - Calculate Positions-view Positions after deleting an object  ";
    return t;
}

long double SecondsFromRA(const TOneStar& model, long double line, long double column)
{
    long double ra0 = 0, ra1 = 0, dec = 0;
    model.PixelToSky(column, 0, ra0, dec);
    model.PixelToSky(column, line, ra1, dec);
    // The shorter way round: a strip across 0 h keeps its time, and a model
    // whose RA falls a little along the column gives a little less time, not
    // a day more.
    return RaDiff(ra1, ra0) * SolarPerSidereal * 3600 * (1.0L / 15);
}

// Gives the time twice where it can: from the line rate in the header, then from the right
// ascension the model finds at that line. The first part needs no model.
std::string MidExposureReport(const TFileInfo& info, const TOneStar& model, int line, int column)
{
    const long double E = info.GetExposure() * 0.01L;
    std::string date, time;
    info.GetMidExposureDateTimeObsAtLine(date, time, line);
    std::string t = " Calculated by Shiftime: \n";
    t += " At line number  " + kp::IntToStr(line) + "    Mid exposure time hs is:  " + date + "  " + time;
    int year = 0, month = 0;
    long double day = 0;
    info.GetMidExposureDateOfLine(year, month, day, line);
    t += ExposureLines(info, year, month, day, "\n");
    // Without a drift model there is no drift to time by right ascension.
    if (model.RefValid == 0 || model.Standard)
        return t;
    const long double s = SecondsFromRA(model, line, column);
    // Both strings still hold the line-based result, so they are reloaded with the header's own
    // date and time before the seconds are added.
    date = info.GetDate();
    time = info.GetTimeObs();
    // Half the effective exposure is taken off the drift time: with s = 120 and E = 60, 90 seconds
    // are added.
    info.CalcTime.AddSecondsObs(date, time, s - E * 0.5L);
    t += " Calculated by RA , date: " + date + " time  hs :  " + time + " \n";
    info.GetDateAtSeconds(year, month, day, s);
    t += " \n Calculated by RA:  year " + kp::IntToStr(year) + " month " + kp::IntToStr(month) + " day" +
         kp::FixedStr(day, 8, 6) + "\n";
    return t;
}

std::string CentreReport(const TFileInfo& info, const TStars& stars, const TOneStar& model)
{
    const long double cx = info.GetWidth() * 0.5L, cy = info.GetHeight() * 0.5L;
    std::string t;
    for (const TOutputEntry& o : stars.OutputList)
        if (o.Name == "Center")
            t += " Exact positon of " + o.Name + " \n" + "\n x " + F3(cx) + " y " + F3(cy) + "\n RA calc." +
                 F5(o.Star->RA) + " DEC calc." + F5(o.Star->Dec) + " \n " + "\n RA calc. " +
                 FormatDMS(o.Star->RA / 15) + " DEC calc." + FormatDMS(o.Star->Dec) + " ";
    long double ra = 0, dec = 0;
    // The approximate block appears only when no output entry gave a text and the model could
    // convert the centre.
    if (t.empty() && CataloguePixelToSky(model, ScanEquator(info), cx, cy, ra, dec) == 1)
        t = "\n---------------------------------------------\n\n \n Center aproximate positions calculated by one "
            "star \n"
            "\n x " +
            F3(cx) + "  y " + F3(cy) + "\n RA " + F5(ra) + " DEC " + F5(dec) + "\n RA  " + FormatDMS(ra / 15) +
            " DEC " + FormatDMS(dec) + " \n-------------------------------------------------\n\n";
    const int line = static_cast<int>(std::trunc(cy));
    t += " \n-------------------------------------------------\nCenter at \n x " + F3(cx) + "  y " + F3(cy) + "\n";
    std::string date, time;
    info.GetMidExposureDateTimeAtLine(date, time, line);
    t += "  Mid exposure time is:  " + date + "  " + time;
    int year = 0, month = 0;
    long double day = 0;
    info.GetMidExposureDateOfLine(year, month, day, line);
    t += ExposureLines(info, year, month, day, " ");
    return t;
}

TPlateRun RunPlateSolution(TFoto& foto, const TSettAstromVar& s, TFileInfo& info, TMesureStars& m)
{
    // A name that merely contains "Center" is enough here, while the test after the fits wants the
    // exact name.
    const bool hasCentre = std::any_of(foto.Stars->StarList.begin(), foto.Stars->StarList.end(),
                                       [](const TStarEntry& e) { return e.Name.find("Center") != std::string::npos; });
    // Without "Center" the solution would keep the old tangent point.
    if (!hasCentre && foto.AddCenter() != 1) {
        kp::ShowMessage(StarListFullMessage(*foto.Stars));
        return TPlateRun::ListFull;
    }
    foto.MidExByRa = s.MidExByRa;
    // The plate keeps bare pointers to info and, below, to m, so both must outlive its use of
    // them.
    foto.FileInfo = &info;
    foto.Stars->ClearOutput();
    foto.MesureStars = &m;
    // Rows for every star the list holds, even beyond the setting (a loaded file).
    const int64_t rows = std::max<int64_t>(s.MaxNumberRefStars, static_cast<int64_t>(foto.Stars->StarList.size())) + 50;
    foto.Fit.SetMaxRows(static_cast<int>(std::min<int64_t>(rows, std::numeric_limits<int>::max())));
    foto.FitOrder = s.KindOfFit;
    // The second fit and the listing follow even when the linear fit fails; the failure shows only
    // in the returned value.
    const int linear = foto.CalculateLinearPlateConstants();
    const int positions = foto.CalculatePositions();
    AssignResultsToStringListResults(foto);
    const bool centre = std::any_of(foto.Stars->OutputList.begin(), foto.Stars->OutputList.end(),
                                    [](const TOutputEntry& e) { return e.Name == "Center"; });
    return linear == 1 && positions == 1 && centre ? TPlateRun::Solved : TPlateRun::Failed;
}

// A NaN or infinite mean error or centre is refused, as are fewer than three reference stars. A
// mean error of exactly 2 is already too large.
bool CentreForHeader(const TFoto& foto, bool solved)
{
    return solved && foto.NumberOfRefStars >= 3 && std::isfinite(foto.MeanError) && foto.MeanError < 2 &&
           std::isfinite(foto.CentreRA) && std::isfinite(foto.CentreDec);
}
