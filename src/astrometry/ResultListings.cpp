/*
 * Formats a plate's output entries, entered stars and fit constants as fixed-pitch text in
 * foto.Results. Two column tables say what the listings show; the header and row templates walk
 * the same table, so titles and values share their widths. The results listing also gathers the
 * error sums while it writes the rows, turns them into means, then puts the summary in front and
 * the plate constants behind. Both listings clear foto.Results first, so it holds one of them at a
 * time, while ListPlateConstants only appends.
 */
#include "astrometry/ResultListings.h"

#include "astrometry/Foto.h"
#include "platform/Dialogs.h"
#include "platform/NumText.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

// A column: header rows 1 and 2, the value of an entry, the integer places a
// and the decimals b of its field.
struct Column {
    const char* head1;
    const char* head2;
    long double (*value)(const TAStar&);
    int a, b;
};

// The degree sign is the single byte B0, as in Latin-1. PadTextTo counts bytes, so a two-byte
// UTF-8 sign would leave these titles one character short on screen.
const Column ResultColumns[] = {
    {" xp ", "pixel", [](const TAStar& s) { return s.XP; }, 4, 2},
    {" yp ", "pixel", [](const TAStar& s) { return s.YP; }, 6, 2},
    {" x", " mm", [](const TAStar& s) { return s.XMm; }, 2, 2},
    {" y", " mm", [](const TAStar& s) { return s.YMm; }, 2, 2},
    {" X", " X", [](const TAStar& s) { return s.XStd; }, 2, 5},
    {" Y", " Y", [](const TAStar& s) { return s.YStd; }, 2, 5},
    {" RACalc", " \xB0 ", [](const TAStar& s) { return s.RA; }, 3, 5},
    {" RACat", " \xB0 ", [](const TAStar& s) { return s.RACat; }, 3, 5},
    {" DECCalc", " \xB0 ", [](const TAStar& s) { return s.Dec; }, 2, 5},
    {" DECCat", " \xB0 ", [](const TAStar& s) { return s.DECCat; }, 2, 5},
    {"Error", " '' ", [](const TAStar& s) { return s.Error; }, 3, 4},
    {"ErrRA", " '' ", [](const TAStar& s) { return s.ErrRA; }, 3, 4},
    {"ErrDEC", " '' ", [](const TAStar& s) { return s.ErrDEC; }, 3, 4},
    {" Intens ", " count ", [](const TAStar& s) { return s.Intens; }, 8, 1},
    {"MagGSC", "mag", [](const TAStar& s) { return s.MagGSC; }, 2, 2},
    {"Mag Calc", "mag", [](const TAStar& s) { return s.MagCalc; }, 2, 2},
    {"Mag Band", "  ", [](const TAStar& s) { return static_cast<long double>(s.MagBand); }, 4, 0},
};

const Column StarColumns[] = {
    {" xp ", "pixel", [](const TAStar& s) { return s.XP; }, 4, 2},
    {" yp ", "pixel", [](const TAStar& s) { return s.YP; }, 6, 2},
    {" x", " mm", [](const TAStar& s) { return s.XMm; }, 4, 3},
    {" y", " mm", [](const TAStar& s) { return s.YMm; }, 4, 3},
    {"Error", " '' ", [](const TAStar& s) { return s.Error; }, 4, 4},
    {"ErrRA", " '' ", [](const TAStar& s) { return s.ErrRA; }, 4, 4},
    {"ErrDEC", " '' ", [](const TAStar& s) { return s.ErrDEC; }, 4, 4},
    {" Intens ", " count ", [](const TAStar& s) { return s.Intens; }, 6, 1},
    {" MagGSC ", " mag ", [](const TAStar& s) { return s.MagGSC; }, 2, 2},
};

// 10^n as std::pow gives it, taken once for the field widths.
long double PowerOfTen(int n)
{
    // Built at the first call and kept; exponents outside 0 to 39 go to std::pow directly.
    static const auto table = [] {
        std::array<long double, 40> t{};
        for (int i = 0; i < static_cast<int>(t.size()); ++i)
            t[static_cast<size_t>(i)] = std::pow(10.0L, i);
        return t;
    }();
    return n >= 0 && n < static_cast<int>(table.size()) ? table[static_cast<size_t>(n)] : std::pow(10.0L, n);
}

// FormatFloatAligned appended to out.
void AppendFloatAligned(std::string& out, long double v, int a, int b)
{
    const int w = a + b + 1;
    const int a1 = std::max(a, 1);
    const int b1 = std::max(b, 0);
    const std::string t = ListingFixed(v, w, b1);
    // A value below 10 counts as one integer digit however small it is, so c becomes 2; a c of 0
    // would never reach the limit. With v = 5.25, a = 3, b = 2 the limit is 100: the steps 2, 20,
    // 200 give two blanks, then come one for the sign, "5.25" and one trailing blank, 8 characters
    // in all.
    long double c = std::fabs(v);
    if (c < 10 || !std::isfinite(c))
        c = c < 10 ? 2 : PowerOfTen(a1);
    const long double limit = PowerOfTen(a1 - 1);
    const size_t start = out.size();
    while (limit > c) {
        out += ' ';
        c *= 10;
    }
    // A negative value fills this place with its own minus sign.
    if (v > 0)
        out += ' ';
    out += t;
    const size_t len = out.size() - start;
    if (static_cast<int>(len) < w + 2)
        out.append(static_cast<size_t>(w + 2) - len, ' ');
}

template <size_t N> void AddHeaderRows(kp::TStringList& list, const Column (&columns)[N])
{
    // 16 characters, matching the marker, 14 of name and one blank in Row; changing one side alone
    // shifts the titles off their columns.
    std::string h1 = PadTextTo(" Name", 15), h2 = PadTextTo(" ", 15);
    for (const Column& c : columns) {
        h1 += ";" + PadText(c.head1, c.a, c.b);
        h2 += ";" + PadText(c.head2, c.a, c.b);
    }
    list.Add(h1);
    list.Add(h2);
}

template <size_t N> std::string Row(const std::string& paddedName, const TAStar& s, const Column (&columns)[N])
{
    std::string row;
    row.reserve(paddedName.size() + 2 + N * 16);
    row += s.Kind != 0 ? '*' : ' ';
    row += paddedName;
    row += ' ';
    for (const Column& c : columns) {
        row += ';';
        AppendFloatAligned(row, c.value(s), c.a, c.b);
    }
    return row;
}

std::string F9(long double v)
{
    return ListingFixed(v, 9, 9);
}

// Constant i (from 1) of a fit; 0 past the ones the fit has.
long double Constant(const std::vector<long double>& k, size_t i)
{
    return i < k.size() ? k[i] : 0;
}

// Walks the terms by degree: order 2 lists x, y, x^2, xy, y^2 from constants 1 to 5. next returns
// to the caller at 6, the constant term, which the caller prints itself.
void AddTerms(kp::TStringList& list, const std::vector<long double>& k, int order, size_t& next)
{
    for (int i = 1; i <= order; ++i)
        for (int j = 0; j <= i; ++j) {
            const long double c = Constant(k, next++);
            list.Add("x^" + kp::IntToStr(i - j) + " " + " * y^" + kp::IntToStr(j) + (j < 10 ? " " : "") + " * " +
                     (c > 0 ? " " : "") + ListingFixed(c, 16, 16) + " + ");
        }
}

} // namespace

std::string ListingFixed(long double v, int p, int d)
{
    return kp::FixedStr(v, std::clamp(p, 2, 18), std::clamp(d, 0, 18));
}

std::string FormatFloatAligned(long double v, int a, int b)
{
    std::string t;
    AppendFloatAligned(t, v, a, b);
    return t;
}

std::string PadText(const std::string& s, int a, int b)
{
    return PadTextTo(s, a + b + 2);
}

std::string PadTextTo(const std::string& s, int n)
{
    // The count includes one extra blank: n = 13 gives 14 characters. The signed type lets a
    // longer text give a negative need instead of a huge one.
    const long need = static_cast<long>(n) + 1 - static_cast<long>(s.size());
    return need > 0 ? std::string(static_cast<size_t>(need), ' ') + s : s;
}

// std::modf gives the fraction the sign of v, so a negative one never exceeds 0.5. With n = 1,
// 1.25 becomes 12.5 and gives 1.2, 1.26 gives 1.3 and -1.26 gives -1.2.
long double RoundToDecimals(long double v, int n)
{
    const long double p = std::pow(10.0L, n);
    long double i;
    const long double f = std::modf(v * p, &i);
    if (f > 0.5L)
        i += 1;
    return i / p;
}

void AssignResultsToStringListResults(TFoto& foto)
{
    // These fields and MeanError serve as running sums in the loop before they become means, so
    // they must start from 0 at each call.
    foto.Residuals = foto.ResidualsRA = foto.ResidualsDec = 0;
    kp::TStringList& list = foto.Results;
    list.Clear();
    AddHeaderRows(list, ResultColumns);

    foto.MeanError = 0;
    int n = 0;
    long double m = 0;
    for (TOutputEntry& entry : foto.Stars->OutputList) {
        TAStarOutput& s = *entry.Star;
        // The magnitudes are cleared in the entry itself and before its row is formatted, so the
        // listing shows the zeros too.
        if (entry.Name == "Center") {
            foto.CentreRA = s.RA;
            foto.CentreDec = s.Dec;
            s.MagGSC = 0;
            s.MagCalc = 0;
        }
        if (s.Kind != 0) {
            ++n;
            m += std::fabs(s.MagCalc - s.MagGSC);
            foto.MeanError += s.Error;
            foto.Residuals += s.Error * s.Error;
            foto.ResidualsRA += s.ErrRA * s.ErrRA;
            foto.ResidualsDec += s.ErrDEC * s.ErrDEC;
        }
        list.Add(Row(PadTextTo(entry.Name, 13), s, ResultColumns));
    }
    list.Add("    ");

    std::vector<std::string> summary = {
        " a= " + F9(foto.a) + "    b= " + F9(foto.b) + "    c= " + F9(foto.c),
        " d= " + F9(foto.d) + "    e= " + F9(foto.e) + "    f= " + F9(foto.f),
        "focal length= " + F9(foto.FocalLength) + "  mm",
        "scale = " + F9(foto.Scale) + "  '' / mm ",
        "scale = " + F9(foto.Scale * foto.PixelSizeX) + "  '' / xpixel",
        "scale = " + F9(foto.Scale * foto.PixelSizeY) + "  '' / ypixel",
    };
    // The rows are already in the list, since the means are known only after the loop. Inserting
    // line i at position i keeps the summary in order ahead of the header rows; summary is
    // captured by reference, so lines pushed later are included.
    auto insertSummary = [&] {
        for (size_t i = 0; i < summary.size(); ++i)
            list.Insert(static_cast<int>(i), summary[i]);
    };
    if (foto.Stars->OutputList.empty()) {
        insertSummary();
        kp::ShowMessage(" error in FotoU AssignResultsToStringListResults() e=0 ");
        return;
    }

    // Objects alone give nothing to average: the means stay 0.
    long double meanMag = 0;
    if (n > 0) {
        foto.MeanError /= n;
        meanMag = m / n;
    }
    const int k = TLsqFit::NumberOfConstants(std::clamp(foto.FitOrder, 0, TLsqFit::MaxOrder));
    // The sums are divided by the stars left over after the k fitted constants: 10 stars and 3
    // constants divide by 7. With n no larger than k the divisor would be 0 or negative, so the
    // residual line is left out.
    if (n - k > 0) {
        foto.Residuals = std::sqrt(foto.Residuals / (n - k));
        foto.ResidualsRA = std::sqrt(foto.ResidualsRA / (n - k));
        foto.ResidualsDec = std::sqrt(foto.ResidualsDec / (n - k));
        summary.push_back(" Residuals " + ListingFixed(foto.Residuals, 8, 8) + " Residuals RA " +
                          ListingFixed(foto.ResidualsRA, 8, 8) + " Residuals DEC " +
                          ListingFixed(foto.ResidualsDec, 8, 8));
    }
    summary.push_back("Mean error positions = " + ListingFixed(foto.MeanError, 6, 9) + "  '' ");
    summary.push_back("   ");
    summary.push_back("Mean mag error = " + F9(meanMag));
    summary.push_back("NumberOfRefStars = " + kp::IntToStr(n));
    insertSummary();
    ListPlateConstants(foto);
}

void ListPlateConstants(TFoto& foto)
{
    kp::TStringList& list = foto.Results;
    // The clamped order drives the loops, while the KindOfFit line shows the stored value.
    const int order = std::clamp(foto.FitOrder, 0, TLsqFit::MaxOrder);
    list.Add("");
    list.Add(" Number of PlateConstants to get X : " + kp::IntToStr(TLsqFit::NumberOfConstants(order)));
    list.Add(" KindOfFit " + kp::IntToStr(foto.FitOrder));
    list.Add(" Plateconstants to get X: ");
    list.Add("");
    // Counting starts at 1, and AddTerms leaves next at the constant term, so the line printing
    // that term must come after the call.
    size_t next = 1;
    AddTerms(list, foto.Fit.XConst, order, next);
    list.Add("  " + ListingFixed(Constant(foto.Fit.XConst, next), 16, 16));
    list.Add("");
    list.Add(" Plateconstants to get Y: ");
    list.Add("");
    next = 1;
    AddTerms(list, foto.Fit.YConst, order, next);
    list.Add("             " + ListingFixed(Constant(foto.Fit.YConst, next), 16, 16));
}

void AssignRefStarsToStringList(TFoto& foto)
{
    kp::TStringList& list = foto.Results;
    list.Clear();
    AddHeaderRows(list, StarColumns);
    // The two blanks are added before padding, so a name of up to 12 characters ends two places
    // before the edge of its 14.
    for (const TStarEntry& entry : foto.Stars->StarList)
        list.Add(Row(PadTextTo(entry.Name + "  ", 13), *entry.Star, StarColumns));
    list.Add("    ");
}

int NumberOfStars(const TFoto& foto)
{
    return static_cast<int>(foto.Stars->StarList.size());
}

std::string OutputName(const TFoto& foto, int i)
{
    const auto& out = foto.Stars->OutputList;
    return i >= 0 && static_cast<size_t>(i) < out.size() ? out[static_cast<size_t>(i)].Name : std::string();
}

// b and c carry their own sign: -10.5 degrees needs (-10, -30, 0), as (-10, 30, 0) gives -9.5.
long double DegFromDMS(long double a, long double b, long double c)
{
    return a + b / 60 + c / 3600;
}
