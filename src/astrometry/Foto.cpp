#include "astrometry/Foto.h"

#include "astrometry/CorrErr.h"
#include "astrometry/OneStar.h"
#include "astrometry/StandardCoordinates.h"
#include "files/FileInfo.h"
#include "files/RightAscension.h"
#include "measure/MesureStars.h"
#include "platform/Dialogs.h"
#include "platform/NumText.h"

#include <algorithm>
#include <cmath>

namespace {

const char* const kThreeRequired = " 3 Reference stars required ";
const char* const kNotDetermined =
    " The reference stars do not determine the plate constants (all on one line, or two at one place) ";

// Sidereal to solar seconds for the dating of objects by right ascension.
constexpr long double SolarPerSidereal = 0.99726956632987499L;

constexpr long double Pi = 3.141592653589793;

} // namespace

TFoto::TFoto() : Stars(std::make_unique<TStars>()) {}

TFoto::~TFoto() = default;

void TFoto::ClearAll()
{
    Stars->ClearStars();
    Stars->ClearOutput();
}

void TFoto::DeleteReferenceStars()
{
    Stars->DeleteReferenceStars();
    Stars->ClearOutput();
}

void TFoto::SetPlateParameters(long double pixelSizeX, long double pixelSizeY, long double reserve, int driftFlag,
                               long double ra0, long double dec0, long double width, long double height)
{
    PixelSizeX = pixelSizeX;
    PixelSizeY = pixelSizeY;
    PlateReserve = reserve;
    DriftScan = driftFlag;
    RA0 = ra0;
    Dec0 = dec0;
    Width = static_cast<int>(std::trunc(width));
    Height = static_cast<int>(std::trunc(height));
}

void TFoto::PixelToMm(long double xp, long double yp, long double& xMm, long double& yMm) const
{
    const int cx = Width / 2, cy = Height / 2;
    if (DriftScan != 0) {
        xMm = (cy - yp) * PixelSizeY;
        yMm = (cx - xp) * PixelSizeX;
    } else {
        xMm = (xp - cx) * PixelSizeX;
        yMm = (cy - yp) * PixelSizeY;
    }
}

int TFoto::AddStar(int kind, const std::string& name, long double xp, long double yp, long double ra, long double dec,
                   int year, int month, long double day, long double intens, long double magGSC, int magBand)
{
    long double xMm, yMm;
    PixelToMm(xp, yp, xMm, yMm);
    return Stars->AddStar(kind, name, xMm, yMm, ra, dec, xp, yp, year, month, day, intens, magGSC, magBand);
}

int TFoto::AddCenter()
{
    return Stars->AddStar(0, "Center", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
}

bool TFoto::Project(long double ra, long double dec, long double& xi, long double& eta) const
{
    return DriftScan != 0 ? EqustdDriftScan(RA0, Dec0, ra, dec, xi, eta) : Equstd(RA0, Dec0, ra, dec, xi, eta);
}

void TFoto::Unproject(long double xi, long double eta, long double& ra, long double& dec) const
{
    if (DriftScan != 0)
        StdequDriftScan(RA0, Dec0, xi, eta, ra, dec);
    else
        Stdequ(RA0, Dec0, xi, eta, ra, dec);
}

namespace {

// Equal, and of the same sign when zero: the same input to the projection.
bool Same(long double a, long double b)
{
    return a == b && std::signbit(a) == std::signbit(b);
}

} // namespace

bool TFoto::ProjectReference(size_t k, long double ra, long double dec, long double& xi, long double& eta)
{
    // The linear solution and the one of the fit's order project the same
    // stars about the same centre, in long double trigonometry: once is enough.
    if (k < projected_.size()) {
        const Projected& p = projected_[k];
        if (Same(p.ra, ra) && Same(p.dec, dec) && Same(p.ra0, RA0) && Same(p.dec0, Dec0) && p.driftScan == DriftScan) {
            xi = p.xi;
            eta = p.eta;
            return p.ok;
        }
    }
    const bool ok = Project(ra, dec, xi, eta);
    if (k >= projected_.size())
        projected_.resize(k + 1);
    projected_[k] = {RA0, Dec0, ra, dec, xi, eta, DriftScan, ok};
    return ok;
}

int TFoto::AddReferenceEquations(bool photometry)
{
    int i = 0;
    for (TStarEntry& entry : Stars->StarList) {
        TAStar& s = *entry.Star;
        if (photometry) {
            s.RACat = s.RA;
            s.DECCat = s.Dec;
        }
        if (s.Kind == 0)
            continue;
        ++i;
        if (photometry)
            // Stars without a catalogue magnitude or a measured intensity
            // (typed in by hand) stay out of the zero point.
            MesureStars->AddRefStar(s.MagGSC, s.Intens);
        long double xi, eta;
        if (!ProjectReference(static_cast<size_t>(i - 1), s.RA, s.Dec, xi, eta)) {
            kp::ShowMessage(" Reference star " + entry.Name + " lies 90 degrees or more from the plate centre ");
            return -1;
        }
        Fit.AddEquation(s.XMm, s.YMm, xi, eta, i);
    }
    return i;
}

int TFoto::CalculateLinearPlateConstants()
{
    Fit.SetOrder(1);
    const int n = static_cast<int>(Stars->StarList.size());
    if (n < 3) {
        kp::ShowMessage(kThreeRequired);
        return 0;
    }
    const int i = AddReferenceEquations(false);
    if (i < 0)
        return 0;
    if (i < 3) {
        kp::ShowMessage(kThreeRequired);
        return 0;
    }
    if (!Fit.SolveLinear(n, i)) {
        kp::ShowMessage(kNotDetermined);
        return 0;
    }
    a = Fit.GetA();
    b = Fit.GetB();
    c = Fit.GetC();
    d = Fit.GetD();
    e = Fit.GetE();
    f = Fit.GetF();
    const long double D = a * e - d * b;
    if (D != 0)
        FocalLength = 1 / std::sqrt(std::fabs(D));
    if (FocalLength != 0)
        Scale = 206264.8L / FocalLength;
    return 1;
}

int TFoto::CalculatePositions()
{
    // Without the window's measurer the magnitudes come from an empty one.
    std::unique_ptr<TMesureStars> spare;
    TMesureStars* const measurer = MesureStars;
    if (!MesureStars) {
        spare = std::make_unique<TMesureStars>();
        MesureStars = spare.get();
    }
    struct Restore {
        TFoto& foto;
        TMesureStars* m;
        ~Restore() { foto.MesureStars = m; }
    } restore{*this, measurer};

    NumberOfRefStars = 0;
    MesureStars->Clear();
    // A solution's output replaces the last one's, whoever asked for it.
    Stars->ClearOutput();

    int j = 0;
    for (const TStarEntry& entry : Stars->StarList)
        if (entry.Star->Kind != 0)
            ++j;

    FitOrder = std::clamp(FitOrder, 0, TLsqFit::MaxOrder);
    bool lowered = false;
    while (FitOrder > 1 && j < TLsqFit::NumberOfConstants(FitOrder) + 1) {
        --FitOrder;
        lowered = true;
    }
    if (FitOrder == 1 && j < 3) {
        kp::ShowMessage(kThreeRequired);
        return 0;
    }
    if (lowered)
        kp::ShowMessage(" Not enough reference stars ( " + kp::IntToStr(j) +
                        " stars) for chosen Order of Fit, Order of Fit is set to: " + kp::IntToStr(FitOrder));
    Fit.SetOrder(FitOrder);

    const int count = AddReferenceEquations(true);
    if (count < 0)
        return 0;
    if (Fit.Solve(static_cast<int>(Stars->StarList.size()), count) == 0) {
        kp::ShowMessage(kNotDetermined);
        return 0;
    }
    MesureStars->CalculateZeroPoint();

    bool centre = false;
    for (TStarEntry& entry : Stars->StarList) {
        TAStar& s = *entry.Star;
        const long double X = Fit.CalcX(s.XMm, s.YMm);
        const long double Y = Fit.CalcY(s.XMm, s.YMm);
        long double alpha, delta;
        Unproject(X, Y, alpha, delta);
        // The inverse projection may leave 0..360 near 0 h; positions are
        // stored within it and compared across it.
        alpha = FoldRa(alpha);

        long double m = 0;
        if (s.Kind != 0) {
            const long double dRA = std::cos(s.Dec * Pi / 180) * RaDiff(alpha, s.RA);
            const long double dDec = delta - s.Dec;
            s.Error = std::sqrt(dRA * dRA + dDec * dDec) * 3600;
            s.ErrRA = dRA * 3600;
            s.ErrDEC = dDec * 3600;
            s.MagCalc = MesureStars->CalculateMagOfObject(s.Intens);
            s.RACalc = alpha;
            s.DECCalc = delta;
        } else if (MesureStars->ZeroPointValid) {
            m = MesureStars->CalculateMagOfObject(s.Intens);
        } else {
            m = 99.9L; // no zero point, no magnitude: the measurer's mark for it
        }
        if (entry.Name == "Center") {
            CentreRA = alpha;
            CentreDec = delta;
            centre = true;
        }
        if (s.Kind != 0) {
            TAStarOutput* o = Stars->AddOutput2(s.Kind, entry.Name, s.XMm, s.YMm, X, Y, alpha, delta, s.Error, s.XP,
                                                s.YP, s.Year, s.Month, s.Day, s.ErrRA, s.ErrDEC, s.Intens, s.MagGSC,
                                                s.MagCalc, s.MagBand, s.Spare6, s.Spare7);
            o->RACat = s.RACat;
            o->DECCat = s.DECCat;
            ++NumberOfRefStars;
        } else {
            // Dating by right ascension needs drift-scan axes: the first
            // axis must follow the line for line 0 to be found.
            if (MidExByRa != 0 && FileInfo && DriftScan != 0) {
                const long double x0 = (Height / 2) * PixelSizeY;
                long double alpha0, delta0;
                StdequDriftScan(RA0, Dec0, Fit.CalcX(x0, s.YMm), Fit.CalcY(x0, s.YMm), alpha0, delta0);
                const long double t = RaDiff(alpha, alpha0) * SolarPerSidereal * 3600 / 15;
                FileInfo->GetDateAtSeconds(s.Year, s.Month, s.Day, t);
            }
            Stars->AddOutput(s.Kind, entry.Name, s.XMm, s.YMm, X, Y, alpha, delta, 0, s.XP, s.YP, s.Year, s.Month,
                             s.Day, 0, 0, s.Intens, s.MagGSC, m, s.MagBand);
        }
    }
    // Without a "Center" the tangent point stays where it was.
    if (centre) {
        RA0 = CentreRA;
        Dec0 = CentreDec;
    }
    return 1;
}

void TFoto::CorrectAtmosphere(const TSkyPixelMap& model)
{
    // The image line of a position; -1 outside any image.
    auto lineOf = [](long double yp) {
        const long double t = std::trunc(yp);
        return t >= 0 && t < 2147483647.0L ? static_cast<int>(t) : -1;
    };
    TCorrErr corr(ImageLines);
    corr.SetWindow(CCDLines / 2);
    // Objects and "Center" (residual 0) count in the means too.
    for (const TStarEntry& entry : Stars->StarList)
        corr.AddRefStar(lineOf(entry.Star->YP), entry.Star->ErrRA / 3600, entry.Star->ErrDEC / 3600);
    corr.CalculateCorrection();

    for (TStarEntry& entry : Stars->StarList) {
        // The centre entry is the plate centre, not a star seen on a line.
        if (entry.Name == "Center")
            continue;
        TAStar& s = *entry.Star;
        const int line = lineOf(s.YP);
        const long double cRA = corr.CorrectionRA(line), cDec = corr.CorrectionDec(line);
        // Only reference stars carry a calculated position; an object's shift
        // is taken where the model puts it.
        long double ra = s.RACalc, dec = s.DECCalc;
        if (s.Kind == 0 && !(model.PixelToSky && model.PixelToSky(s.XP, s.YP, ra, dec)))
            continue;
        // The residual carries cos Dec; on the sky it is that much larger in RA.
        const long double cosDec = std::cos(dec * Pi / 180);
        if (!(std::fabs(cosDec) > 1e-9L))
            continue;
        long double x1, y1, x2, y2;
        if (!model.SkyToPixel || !model.SkyToPixel(ra, dec, x1, y1) ||
            !model.SkyToPixel(ra - cRA / cosDec, dec - cDec, x2, y2))
            continue;
        s.XP += x2 - x1;
        s.YP += y2 - y1;
        PixelToMm(s.XP, s.YP, s.XMm, s.YMm);
    }
}

void TFoto::CorrectAtmosphere()
{
    if (!OneStar)
        return;
    const TOneStar& model = *OneStar;
    TSkyPixelMap map;
    map.SkyToPixel = [&model](long double ra, long double dec, long double& x, long double& y) {
        return model.SkyToPixel(x, y, ra, dec) == 1;
    };
    map.PixelToSky = [&model](long double x, long double y, long double& ra, long double& dec) {
        return model.PixelToSky(x, y, ra, dec) == 1;
    };
    CorrectAtmosphere(map);
}
