// Calculate Positions on a plate of 500 reference stars and 1000 objects at
// fit orders 1, 2 and 3, in two parts that are timed apart, each paired in
// turns with its own peer:
//  - the solution (linear fit, the fit at the order, every star's position,
//    errors and magnitude) against the same work in double precision with
//    LAPACK dgels solving the same design matrices;
//  - the listing of every star's 17 values against the same values written
//    with std::to_chars at the same decimals.
#include "astrometry/Foto.h"
#include "astrometry/ResultListings.h"
#include "astrometry/StandardCoordinates.h"
#include "measure/MesureStars.h"

#include "paired.h"

#include <benchmark/benchmark.h>
#include <lapacke.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

// The references come first, indices 0 to 499, then the objects, 500 to 1499; MakeStars tells them
// apart by index alone.
constexpr int kRefs = 500, kObjects = 1000, kSize = 4000;
// A pixel covers 0.009 / 1500 = 6e-6 rad, about 1.24", and the 4000 pixels make a plate 36 mm
// wide, so x and y reach about 18 mm from the centre.
constexpr long double kRa0 = 100, kDec0 = 40, kPixel = 0.009L, kFocal = 1500; // mm

// Held in long double for our side; Peer narrows each value to double once, in its constructor.
struct Star {
    int kind;
    std::string name;
    long double xp, yp, ra, dec, intens, mag;
};

// Stars at random pixels; the reference stars' sky positions from a plate
// with a little second- and third-order distortion and 0.2" of noise.
std::vector<Star> MakeStars()
{
    // The fixed seed gives both sides and every order the same stars.
    std::mt19937_64 rng(11);
    std::uniform_real_distribution<double> pix(50, kSize - 50), mag(9, 16);
    // Dividing by 206264.8 arcseconds per radian puts the noise in the radians of xi and eta, to
    // which it is added.
    std::normal_distribution<double> noise(0, 0.2 / 206264.8);
    TFoto geometry;
    geometry.SetPlateParameters(kPixel, kPixel, 0, 0, kRa0, kDec0, kSize, kSize);
    std::vector<Star> stars;
    for (int i = 0; i < kRefs + kObjects; ++i) {
        Star s;
        s.kind = i < kRefs ? 1 : 0;
        s.name = (s.kind ? "GSC " : "obj ") + std::to_string(i);
        s.xp = pix(rng);
        s.yp = pix(rng);
        s.mag = mag(rng);
        // Magnitude 10 gives 1e6 * 10^(-3.981), about 104.5; the factor 1e6 is what the zero point
        // has to recover.
        s.intens = 1e6L * std::pow(10.0L, -s.mag / 2.51189L);
        long double x, y;
        geometry.PixelToMm(s.xp, s.yp, x, y);
        // At x = y = 18 mm the linear term is 0.012, the mixed one 6.5e-5 (about 13") and the
        // cubic one 5.8e-6 (about 1.2"), so a fit of order 1 or 2 leaves residuals that order 3
        // can take up.
        const long double xi = x / kFocal + 2e-7L * x * y + 1e-9L * x * x * x + noise(rng);
        const long double eta = y / kFocal - 1.5e-7L * x * x + 1e-9L * y * y * y + noise(rng);
        Stdequ(kRa0, kDec0, xi, eta, s.ra, s.dec);
        // Cleared only after the intensity was derived from the magnitude: an object keeps its
        // intensity, from which its magnitude is calculated.
        if (!s.kind)
            s.ra = s.dec = s.mag = 0;
        stars.push_back(s);
    }
    return stars;
}

const std::vector<Star>& Stars()
{
    // Built on the first call and shared from then on, so making the stars falls into a
    // constructor and not into a timed solution.
    static const std::vector<Star> s = MakeStars();
    return s;
}

// --- Ours: the command's core on the window's TFoto ---

struct Ours {
    TFoto foto;
    // foto is given this member's address, so an Ours must stay where it was built: a copy's foto
    // would still point at the measurer of the first.
    TMesureStars measurer;
    int order = 1;

    explicit Ours(int o) : order(o)
    {
        foto.SetPlateParameters(kPixel, kPixel, 0, 0, kRa0, kDec0, kSize, kSize);
        for (const Star& s : Stars())
            foto.AddStar(s.kind, s.name, s.xp, s.yp, s.ra, s.dec, 2024, 3, 1.5L, s.intens, s.mag, 1);
        // Adds the plate centre as an entry after the stars; Peer appends a "Center" of its own to
        // match.
        foto.AddCenter();
        foto.Fit.SetMaxRows(9500 + 50);
        foto.MesureStars = &measurer;
    }
    void Solve()
    {
        // Each solution starts from the same tangent point.
        foto.RA0 = kRa0;
        foto.Dec0 = kDec0;
        foto.FitOrder = order;
        foto.Stars->ClearOutput();
        // The linear constants come first, and the positions are tried only if they succeed. A
        // failure ends the program, since the time of a failed solution would mean nothing.
        if (foto.CalculateLinearPlateConstants() != 1 || foto.CalculatePositions() != 1) {
            std::fprintf(stderr, "no solution at order %d\n", order);
            std::exit(1);
        }
    }
    void List()
    {
        // Lists what the last Solve left in foto, so Solve must have run before.
        AssignResultsToStringListResults(foto);
        benchmark::DoNotOptimize(foto.Results.Count());
    }
};

// --- The peer: the same work in double with LAPACK ---

constexpr double kPi = 3.141592653589793;
constexpr double kRad = kPi / 180;

// Degrees in, tangent-plane radians out. den is the cosine of the star's distance from the tangent
// point, so the star must lie less than 90 degrees from it; at the tangent point itself den is 1
// and xi and eta are 0.
void Gnomonic(double ra0, double dec0, double ra, double dec, double& xi, double& eta)
{
    const double dra = (ra - ra0) * kRad, d = dec * kRad, d0 = dec0 * kRad;
    const double den = std::sin(d) * std::sin(d0) + std::cos(d) * std::cos(d0) * std::cos(dra);
    xi = std::cos(d) * std::sin(dra) / den;
    eta = (std::sin(d) * std::cos(d0) - std::cos(d) * std::sin(d0) * std::cos(dra)) / den;
}

// Undoes Gnomonic. ra is not brought into 0 to 360, so a caller that compares it must allow for
// the wrap.
void Inverse(double ra0, double dec0, double xi, double eta, double& ra, double& dec)
{
    const double d0 = dec0 * kRad;
    const double den = std::cos(d0) - eta * std::sin(d0);
    ra = ra0 + std::atan2(xi, den) / kRad;
    dec = std::atan2(std::sin(d0) + eta * std::cos(d0), std::hypot(xi, den)) / kRad;
}

// The terms of one design row in the fit's order: x^(k-j) y^j for k = 1..n, then 1.
int Terms(double x, double y, int n, double* out)
{
    // The count is 3, 6 or 10 for orders 1, 2 and 3. The callers' arrays of 16 hold up to order 4
    // (15 terms); order 5 would need 21.
    int c = 0;
    for (int k = 1; k <= n; ++k)
        for (int j = 0; j <= k; ++j)
            out[c++] = std::pow(x, k - j) * std::pow(y, j);
    out[c++] = 1;
    return c;
}

// Least squares by dgels on a column-major design matrix; the two solutions into xc, yc.
bool Fit(const std::vector<double>& x, const std::vector<double>& y, const std::vector<double>& X,
         const std::vector<double>& Y, int n, std::vector<double>& xc, std::vector<double>& yc)
{
    const int rows = static_cast<int>(x.size());
    double t[16];
    // Called for the number of terms only; the values are overwritten row by row below.
    const int k = Terms(0, 0, n, t);
    std::vector<double> A(static_cast<size_t>(rows) * k), B(static_cast<size_t>(rows) * 2);
    for (int r = 0; r < rows; ++r) {
        Terms(x[r], y[r], n, t);
        for (int c = 0; c < k; ++c)
            A[static_cast<size_t>(c) * rows + r] = t[c];
        B[r] = X[r];
        B[static_cast<size_t>(rows) + r] = Y[r];
    }
    // dgels overwrites both arrays, which is why they are built anew on each call. Both right-hand
    // sides share one factorization, and each solution ends up in the first k entries of its own
    // column of B.
    if (LAPACKE_dgels(LAPACK_COL_MAJOR, 'N', rows, k, 2, A.data(), rows, B.data(), rows) != 0)
        return false;
    xc.assign(B.begin(), B.begin() + k);
    yc.assign(B.begin() + rows, B.begin() + rows + k);
    return true;
}

// n must be the order coef was fitted at, since it sets how many coefficients are read.
double Eval(const std::vector<double>& coef, double x, double y, int n)
{
    double t[16];
    const int k = Terms(x, y, n, t);
    double v = 0;
    for (int c = 0; c < k; ++c)
        v += coef[static_cast<size_t>(c)] * t[c];
    return v;
}

struct PeerStar {
    int kind;
    std::string name;
    double xp, yp, x, y, ra, dec, intens, mag;
};

// One star's 17 listed values.
struct PeerRow {
    // The order is the one Solve fills in, and the decimals and widths in List go by the same
    // index.
    double v[17];
};

struct Peer {
    std::vector<PeerStar> stars;
    std::vector<PeerRow> rows;
    std::vector<std::string> listing;
    double meanError = 0;
    int order = 1;

    explicit Peer(int o) : order(o)
    {
        const int cx = kSize / 2, cy = kSize / 2;
        for (const Star& s : Stars())
            stars.push_back({s.kind, s.name, static_cast<double>(s.xp), static_cast<double>(s.yp),
                             (static_cast<double>(s.xp) - cx) * static_cast<double>(kPixel),
                             (cy - static_cast<double>(s.yp)) * static_cast<double>(kPixel), static_cast<double>(s.ra),
                             static_cast<double>(s.dec), static_cast<double>(s.intens), static_cast<double>(s.mag)});
        // With kind 0 it stays out of the fit, and with intensity 0 its magnitude stays 0.
        stars.push_back({0, "Center", 0, 0, 0, 0, 0, 0, 0, 0});
    }

    void Solve()
    {
        const double ra0 = static_cast<double>(kRa0), dec0 = static_cast<double>(kDec0);
        std::vector<double> x, y, X, Y;
        double flux = 0, intens = 0;
        for (const PeerStar& s : stars)
            if (s.kind) {
                double xi, eta;
                Gnomonic(ra0, dec0, s.ra, s.dec, xi, eta);
                x.push_back(s.x);
                y.push_back(s.y);
                X.push_back(xi);
                Y.push_back(eta);
                flux += std::pow(10.0, -s.mag / 2.51189);
                intens += s.intens;
            }
        std::vector<double> lx, ly, xc, yc;
        // The order 1 result is not used further; it is solved so that the peer also does the
        // linear fit that our side makes first.
        if (!Fit(x, y, X, Y, 1, lx, ly) || !Fit(x, y, X, Y, order, xc, yc)) {
            std::fprintf(stderr, "no peer solution at order %d\n", order);
            std::exit(1);
        }
        // With intensities of 1e6 times the flux this is 2.51189 * 6 = 15.07; an intensity of
        // 104.5 then gives 15.07 - 5.07 = magnitude 10.
        const double zero = -2.51189 * std::log10(flux / intens);
        rows.clear();
        double sumError = 0;
        int n = 0;
        for (const PeerStar& s : stars) {
            const double xi = Eval(xc, s.x, s.y, order), eta = Eval(yc, s.x, s.y, order);
            double ra, dec;
            Inverse(ra0, dec0, xi, eta, ra, dec);
            double error = 0, eRa = 0, eDec = 0, mag = 0;
            if (s.kind) {
                // The cosine turns a difference in RA into an angle on the sky, and remainder
                // takes the short way round: 359.9999 against 0.0001 gives -0.0002 degrees.
                eRa = std::cos(s.dec * kRad) * std::remainder(ra - s.ra, 360.0) * 3600;
                eDec = (dec - s.dec) * 3600;
                error = std::hypot(eRa, eDec);
                sumError += error;
                ++n;
            }
            if (s.intens > 0)
                mag = zero - 2.51189 * std::log10(s.intens);
            rows.push_back(
                {{s.xp, s.yp, s.x, s.y, xi, eta, ra, s.ra, dec, s.dec, error, eRa, eDec, s.intens, s.mag, mag, 1.0}});
        }
        meanError = sumError / n;
        benchmark::DoNotOptimize(rows.data());
    }

    // The same columns as the window's listing: the name, then each value
    // right-aligned at its decimals behind a ';'.
    void List()
    {
        static constexpr int decimals[17] = {2, 2, 2, 2, 5, 5, 5, 5, 5, 5, 4, 4, 4, 1, 2, 2, 0};
        static constexpr int widths[17] = {8, 10, 6, 6, 9, 9, 10, 10, 9, 9, 8, 8, 8, 12, 6, 6, 5};
        listing.clear();
        char number[64];
        for (size_t k = 0; k < rows.size(); ++k) {
            std::string line;
            // A line takes 1 + 14 + 17 separators + 139 of widths = 171 characters, so 200 spares
            // it from growing while names and values fit their columns.
            line.reserve(200);
            line += stars[k].kind ? '*' : ' ';
            line += stars[k].name;
            line.append(stars[k].name.size() < 14 ? 14 - stars[k].name.size() : 0, ' ');
            for (int c = 0; c < 17; ++c) {
                const auto r =
                    std::to_chars(number, number + sizeof number, rows[k].v[c], std::chars_format::fixed, decimals[c]);
                // to_chars writes no terminating null, so the length comes from its end pointer. A
                // value wider than its column is written whole and shifts the rest of the line.
                const size_t len = static_cast<size_t>(r.ptr - number);
                line += ';';
                line.append(len < size_t(widths[c]) ? size_t(widths[c]) - len : 0, ' ');
                line.append(number, len);
            }
            listing.push_back(std::move(line));
        }
        benchmark::DoNotOptimize(listing.data());
    }
};

} // namespace

int main()
{
    paired::PrintLoad("before");
    // Odd, so that the median is a true middle value.
    constexpr int Pairs = 101;
    for (int order = 1; order <= 3; ++order) {
        Ours ours(order);
        Peer peer(order);
        ours.Solve(); // the first touches of the buffers are no solution
        peer.Solve();
        const paired::TFigure solution = paired::Pairs(
            Pairs, [&] { ours.Solve(); }, [&] { peer.Solve(); });
        std::printf("order %d: solution, Calculate Positions (long double) / double with LAPACK dgels: %s\n", order,
                    paired::Text(solution).c_str());
        ours.List();
        peer.List();
        // Printed so that a reader can see whether both sides reached the same solution; nothing
        // compares them here.
        std::printf("order %d: mean error ours %.4f\", peer %.4f\"\n", order, static_cast<double>(ours.foto.MeanError),
                    peer.meanError);
        const paired::TFigure listing = paired::Pairs(
            Pairs, [&] { ours.List(); }, [&] { peer.List(); });
        std::printf("order %d: listing of %zu rows, ours (exact digits of long double) / std::to_chars of double: "
                    "%s\n",
                    order, peer.rows.size(), paired::Text(listing).c_str());
    }
    paired::PrintLoad("after");
    return 0;
}
