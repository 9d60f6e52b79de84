// Accuracy and speed of the twelve centroid methods on synthetic stars.
//
// Stars: pixel-integrated circular Gaussians, FWHM 2.5 px, random sub-pixel
// centres, photon (Poisson) noise on star and sky, Gaussian read noise, gain
// 1 e-/ADU, rounded to whole ADU. Signal-to-noise is that of the flux of a fit
// with the true profile: SNR^2 = sum (F p_i)^2 / (F p_i + sky + RN^2 + 1/12).
// The floor for the position is the Cramer-Rao bound of each star for unknown
// flux, sky, centre and width, from the same pixel model.
#include "measure/MesureStars.h"
#include "platform/Process.h"

#include "paired.h"

#include <benchmark/benchmark.h>
#include <fitsio.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr double kFwhm = 2.5;
constexpr double kSigma = kFwhm / 2.354820045030949;
constexpr double kSky = 200.0;      // e-/px
constexpr double kReadNoise = 10.0; // e-
constexpr double kPedestal = 100.0; // ADU
constexpr int kStamp = 32;
constexpr int kBox = 7;         // the settings' default measuring box
constexpr int kShippedBox = 11; // the box of the shipped settings file
constexpr int kStars = 2000;
const int kSnrs[] = {10, 30, 100};
const char* const kNames[12] = {"0 mesuresimple", "1 MesurePsf",    "2 mesure",       "3 MesureMethod3",
                                "4 ThreePasses",  "5 NineMean",     "6 NineWeighted", "7 mesure1",
                                "8 mesure2",      "9 mesurespline", "10 thinplate",   "11 centroidnew"};

double Phi(double u)
{
    return std::exp(-0.5 * u * u) / std::sqrt(2 * M_PI);
}

// Fraction of a unit Gaussian's light in pixel c, and its derivatives.
struct PixelFraction {
    double p, dx, ds;
};
PixelFraction Fraction(int c, double x, double s)
{
    const double up = (c + 0.5 - x) / s, um = (c - 0.5 - x) / s;
    return {0.5 * (std::erf(up / std::sqrt(2.0)) - std::erf(um / std::sqrt(2.0))), (Phi(um) - Phi(up)) / s,
            (um * Phi(um) - up * Phi(up)) / s};
}

double Variance(double mu)
{
    return mu + kReadNoise * kReadNoise + 1.0 / 12;
}

double SnrOfFlux(double flux, double x, double y)
{
    double s2 = 0;
    for (int r = 0; r < kStamp; ++r)
        for (int c = 0; c < kStamp; ++c) {
            const double f = flux * Fraction(c, x, kSigma).p * Fraction(r, y, kSigma).p;
            s2 += f * f / Variance(kSky + f);
        }
    return std::sqrt(s2);
}

// Inverse of a small symmetric positive matrix by Gauss-Jordan, kept apart from
// the solvers being measured.
std::vector<double> Inverse(std::vector<double> a, int n)
{
    std::vector<double> inv(static_cast<size_t>(n * n), 0.0);
    for (int i = 0; i < n; ++i)
        inv[static_cast<size_t>(i * n + i)] = 1;
    for (int i = 0; i < n; ++i) {
        int p = i;
        for (int r = i + 1; r < n; ++r)
            if (std::fabs(a[static_cast<size_t>(r * n + i)]) > std::fabs(a[static_cast<size_t>(p * n + i)]))
                p = r;
        for (int c = 0; c < n; ++c) {
            std::swap(a[static_cast<size_t>(i * n + c)], a[static_cast<size_t>(p * n + c)]);
            std::swap(inv[static_cast<size_t>(i * n + c)], inv[static_cast<size_t>(p * n + c)]);
        }
        const double d = a[static_cast<size_t>(i * n + i)];
        for (int c = 0; c < n; ++c) {
            a[static_cast<size_t>(i * n + c)] /= d;
            inv[static_cast<size_t>(i * n + c)] /= d;
        }
        for (int r = 0; r < n; ++r) {
            if (r == i)
                continue;
            const double f = a[static_cast<size_t>(r * n + i)];
            for (int c = 0; c < n; ++c) {
                a[static_cast<size_t>(r * n + c)] -= f * a[static_cast<size_t>(i * n + c)];
                inv[static_cast<size_t>(r * n + c)] -= f * inv[static_cast<size_t>(i * n + c)];
            }
        }
    }
    return inv;
}

// Cramer-Rao variances of x and y for parameters (flux, sky, x, y, sigma).
std::pair<double, double> PositionBound(double flux, double x, double y)
{
    std::vector<double> fisher(25, 0.0);
    for (int r = 0; r < kStamp; ++r)
        for (int c = 0; c < kStamp; ++c) {
            const PixelFraction fx = Fraction(c, x, kSigma), fy = Fraction(r, y, kSigma);
            const double mu = kSky + flux * fx.p * fy.p;
            const double d[5] = {fx.p * fy.p, 1.0, flux * fx.dx * fy.p, flux * fx.p * fy.dx,
                                 flux * (fx.ds * fy.p + fx.p * fy.ds)};
            const double w = 1.0 / Variance(mu);
            for (int i = 0; i < 5; ++i)
                for (int j = 0; j < 5; ++j)
                    fisher[static_cast<size_t>(i * 5 + j)] += d[i] * d[j] * w;
        }
    const std::vector<double> inv = Inverse(fisher, 5);
    return {inv[2 * 5 + 2], inv[3 * 5 + 3]};
}

struct Star {
    double x, y, crbX, crbY;
    int startX, startY; // where a command starts: a pixel within one of the star
};

struct StarSet {
    int snr;
    double flux;
    std::vector<uint16_t> pixels; // kStars stamps of kStamp x kStamp
    std::vector<Star> stars;
};

StarSet MakeStars(int snr, uint64_t seed)
{
    StarSet set{snr, 0, std::vector<uint16_t>(static_cast<size_t>(kStars) * kStamp * kStamp), {}};
    // The flux that gives the wanted SNR for a centred star.
    double lo = 1, hi = 1e7;
    for (int k = 0; k < 200; ++k) {
        const double mid = std::sqrt(lo * hi);
        (SnrOfFlux(mid, 15.5, 15.5) < snr ? lo : hi) = mid;
    }
    set.flux = lo;
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> frac(0.0, 1.0);
    std::normal_distribution<double> read(0.0, kReadNoise);
    for (int k = 0; k < kStars; ++k) {
        const double x = 15 + frac(rng), y = 15 + frac(rng);
        const auto [bx, by] = PositionBound(set.flux, x, y);
        const int dx = static_cast<int>(rng() % 3) - 1, dy = static_cast<int>(rng() % 3) - 1;
        set.stars.push_back(
            {x, y, bx, by, static_cast<int>(std::lround(x)) + dx, static_cast<int>(std::lround(y)) + dy});
        uint16_t* px = set.pixels.data() + static_cast<size_t>(k) * kStamp * kStamp;
        for (int r = 0; r < kStamp; ++r)
            for (int c = 0; c < kStamp; ++c) {
                const double mu = kSky + set.flux * Fraction(c, x, kSigma).p * Fraction(r, y, kSigma).p;
                const double e = static_cast<double>(std::poisson_distribution<long>(mu)(rng)) + read(rng);
                px[r * kStamp + c] = static_cast<uint16_t>(std::clamp(std::lround(kPedestal + e), 0L, 65535L));
            }
    }
    return set;
}

void Prepare(TMesureStars& m, int method)
{
    m.MesureMethod = method;
    m.BoxSize = kBox;
    m.Background = static_cast<int>(kPedestal + kSky);
    m.UseAperturePhotometry = 0;
    m.PreCentre = 0;
    m.IsReference = 0;
    m.CountBatch = 0;
}

int Measure(TMesureStars& m, const StarSet& set, int k, long double& X, long double& Y, long double& I)
{
    const uint16_t* px = set.pixels.data() + static_cast<size_t>(k) * kStamp * kStamp;
    m.SetBand(px, kStamp, kStamp, 0, kStamp * kStamp);
    const Star& s = set.stars[static_cast<size_t>(k)];
    return m.Mesure(static_cast<int>(std::lround(s.x)), static_cast<int>(std::lround(s.y)), X, Y, I);
}

struct Accuracy {
    double rms = 0, bound = 0;
    int failed = 0;
};

Accuracy Evaluate(const StarSet& set, int method)
{
    TMesureStars m;
    Prepare(m, method);
    Accuracy a;
    double e2 = 0, b2 = 0;
    int n = 0;
    for (int k = 0; k < kStars; ++k) {
        long double X, Y, I;
        if (!Measure(m, set, k, X, Y, I)) {
            ++a.failed;
            continue;
        }
        const Star& s = set.stars[static_cast<size_t>(k)];
        e2 += static_cast<double>((X - s.x) * (X - s.x) + (Y - s.y) * (Y - s.y));
        b2 += s.crbX + s.crbY;
        ++n;
    }
    a.rms = std::sqrt(e2 / (2.0 * n));
    a.bound = std::sqrt(b2 / (2.0 * n));
    return a;
}

// As the commands measure: from a pixel within one of the star, the
// pre-centring pass with a grown box, then the method with the shipped box.
struct Started {
    double biasX = 0, biasY = 0, rms = 0, bound = 0;
    int failed = 0;
    // Sums of the stars measured; Finish turns them into the figures.
    double sx = 0, sy = 0, e2 = 0, b2 = 0;
    int n = 0;
    void Add(double dx, double dy, const Star& s)
    {
        sx += dx;
        sy += dy;
        e2 += dx * dx + dy * dy;
        b2 += s.crbX + s.crbY;
        ++n;
    }
    Started& Finish()
    {
        if (n > 0) {
            biasX = sx / n;
            biasY = sy / n;
            rms = std::sqrt(e2 / (2.0 * n));
            bound = std::sqrt(b2 / (2.0 * n));
        }
        return *this;
    }
};

Started EvaluateStarted(const StarSet& set, int method)
{
    TMesureStars m;
    Prepare(m, method);
    m.BoxSize = kShippedBox;
    Started a;
    for (int k = 0; k < kStars; ++k) {
        const uint16_t* px = set.pixels.data() + static_cast<size_t>(k) * kStamp * kStamp;
        m.SetBand(px, kStamp, kStamp, 0, kStamp * kStamp);
        m.PreCentre = 1;
        const Star& s = set.stars[static_cast<size_t>(k)];
        long double X, Y, I;
        if (!m.Mesure(s.startX, s.startY, X, Y, I)) {
            ++a.failed;
            continue;
        }
        a.Add(static_cast<double>(X) - s.x, static_cast<double>(Y) - s.y, s);
    }
    return a.Finish();
}

// source-extractor (Debian's source-extractor, windowed centroids) on the same
// stars, the stamps laid side by side in one FITS image of 50 x 40 stamps.
// Detections are matched to the stamp they lie in, within 1.5 px of the star.
Started SourceExtractor(const StarSet& set)
{
    Started a;
    const char* tmp = std::getenv("TMPDIR");
    const std::filesystem::path dir =
        std::filesystem::path(tmp ? tmp : "/tmp") / ("kestrava-bench-sex-" + std::to_string(set.snr));
    std::filesystem::create_directories(dir);
    constexpr int across = 50, down = kStars / across;
    const long w = across * kStamp, h = down * kStamp;
    std::vector<unsigned short> mosaic(static_cast<size_t>(w * h));
    for (int k = 0; k < kStars; ++k)
        for (int r = 0; r < kStamp; ++r)
            for (int c = 0; c < kStamp; ++c)
                mosaic[static_cast<size_t>(((k / across) * kStamp + r) * w + (k % across) * kStamp + c)] =
                    set.pixels[static_cast<size_t>(k) * kStamp * kStamp + static_cast<size_t>(r * kStamp + c)];
    const std::string fits = (dir / "stars.fits").string();
    std::filesystem::remove(fits);
    int status = 0;
    fitsfile* f = nullptr;
    fits_create_file(&f, fits.c_str(), &status);
    long axes[2] = {w, h};
    fits_create_img(f, USHORT_IMG, 2, axes, &status);
    fits_write_img(f, TUSHORT, 1, static_cast<LONGLONG>(mosaic.size()), mosaic.data(), &status);
    fits_close_file(f, &status);
    std::ofstream((dir / "stars.param").string()) << "XWIN_IMAGE\nYWIN_IMAGE\n";
    std::ofstream((dir / "stars.conv").string()) << "CONV NORM\n1 2 1\n2 4 2\n1 2 1\n";
    const std::string sex = "/usr/bin/source-extractor";
    const kp::ProcessResult d = kp::RunAndWait(sex, {"-d"}, "", (dir / "stars.sex").string());
    const std::string cat = (dir / "stars.cat").string();
    const kp::ProcessResult r = kp::RunAndWait(
        sex, {fits, "-c", (dir / "stars.sex").string(), "-CATALOG_NAME", cat, "-CATALOG_TYPE", "ASCII",
              "-PARAMETERS_NAME", (dir / "stars.param").string(), "-FILTER_NAME", (dir / "stars.conv").string(),
              "-DETECT_THRESH", "1.5", "-DETECT_MINAREA", "5", "-BACK_SIZE", "64", "-VERBOSE_TYPE", "QUIET"});
    if (status != 0 || !d.ok() || !r.ok()) {
        std::fprintf(stderr, "source-extractor did not run\n");
        a.failed = kStars;
        return a;
    }
    std::vector<int> found(kStars, 0);
    std::vector<std::pair<double, double>> at(kStars);
    std::ifstream in(cat);
    double x = 0, y = 0;
    while (in >> x >> y) {
        x -= 1; // FITS pixels count from 1
        y -= 1;
        const int k = static_cast<int>(y) / kStamp * across + static_cast<int>(x) / kStamp;
        if (k < 0 || k >= kStars)
            continue;
        const Star& s = set.stars[static_cast<size_t>(k)];
        const double dx = x - (k % across) * kStamp - s.x, dy = y - (k / across) * kStamp - s.y;
        if (std::hypot(dx, dy) < 1.5) {
            ++found[static_cast<size_t>(k)];
            at[static_cast<size_t>(k)] = {dx, dy};
        }
    }
    for (int k = 0; k < kStars; ++k) {
        if (found[static_cast<size_t>(k)] != 1) {
            ++a.failed;
            continue;
        }
        a.Add(at[static_cast<size_t>(k)].first, at[static_cast<size_t>(k)].second, set.stars[static_cast<size_t>(k)]);
    }
    return a.Finish();
}

std::vector<StarSet>& Sets()
{
    static std::vector<StarSet> sets = [] {
        std::vector<StarSet> v;
        for (int snr : kSnrs)
            v.push_back(MakeStars(snr, 1000u + static_cast<uint64_t>(snr)));
        return v;
    }();
    return sets;
}

// One side of a timed pair: every star of the set, so that both sides find
// the stars' pixels in the same caches.
constexpr int TimedStars = kStars;

void MeasureBlock(TMesureStars& m, const StarSet& set, int k0)
{
    long double X, Y, I;
    for (int k = k0; k < k0 + TimedStars; ++k)
        benchmark::DoNotOptimize(Measure(m, set, k % kStars, X, Y, I));
}

// The floor: reading and summing the same box of pixels of the same stars.
void BoxSumBlock(const StarSet& set, int k0)
{
    for (int k = k0; k < k0 + TimedStars; ++k) {
        const uint16_t* px = set.pixels.data() + static_cast<size_t>(k % kStars) * kStamp * kStamp;
        const Star& s = set.stars[static_cast<size_t>(k % kStars)];
        const int left = static_cast<int>(std::lround(s.x)) - kBox / 2,
                  top = static_cast<int>(std::lround(s.y)) - kBox / 2;
        long sum = 0;
        for (int i = 0; i < kBox; ++i)
            for (int j = 0; j < kBox; ++j)
                sum += px[(top + j) * kStamp + left + i];
        benchmark::DoNotOptimize(sum);
    }
}

// The method's time per star and its ratio to the floor, paired in turns over
// the same blocks of stars.
paired::TFigure TimeMethod(int method, const StarSet& set)
{
    TMesureStars m;
    Prepare(m, method);
    int k0 = 0, f0 = 0;
    return paired::Pairs(
        11,
        [&] {
            MeasureBlock(m, set, k0);
            k0 = (k0 + TimedStars) % kStars;
        },
        [&] {
            BoxSumBlock(set, f0);
            f0 = (f0 + TimedStars) % kStars;
        });
}

} // namespace

int main(int argc, char** argv)
{
    // --method=N times that method alone; the accuracy table is always printed in full.
    int only = -1;
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--method=", 9) == 0)
            only = std::atoi(argv[i] + 9);
    paired::PrintLoad("before");
    std::printf("\nStars: FWHM %.1f px, sky %.0f e-/px, read noise %.0f e-, box %d, %d stars per SNR\n", kFwhm, kSky,
                kReadNoise, kBox, kStars);
    for (size_t s = 0; s < std::size(kSnrs); ++s) {
        const StarSet& set = Sets()[s];
        std::printf("\nSNR %d (flux %.0f e-)\n", set.snr, set.flux);
        std::printf("%-16s %9s %9s %7s %6s %10s %9s %17s\n", "method", "rms px", "CRB px", "ratio", "failed", "us/star",
                    "x floor", "pairs min..max");
        for (int method = 0; method < 12; ++method) {
            const Accuracy a = Evaluate(set, method);
            std::printf("%-16s %9.4f %9.4f %7.3f %6d", kNames[method], a.rms, a.bound, a.rms / a.bound, a.failed);
            if (only < 0 || only == method) {
                const paired::TFigure t = TimeMethod(method, set);
                std::printf(" %10.2f %9.1f %8.1f..%.1f", t.ours * 1e6 / TimedStars, t.ratio, t.low, t.high);
            }
            std::printf("\n");
        }
    }

    std::printf("\nStarted as the commands start: a pixel within one of the star, the pre-centring pass, box %d\n",
                kShippedBox);
    for (size_t s = 0; s < std::size(kSnrs); ++s) {
        const StarSet& set = Sets()[s];
        std::printf("\nSNR %d\n", set.snr);
        std::printf("%-16s %9s %9s %9s %9s %7s %6s\n", "method", "bias x", "bias y", "rms px", "CRB px", "ratio",
                    "failed");
        auto row = [](const char* name, const Started& a) {
            std::printf("%-16s %9.4f %9.4f %9.4f %9.4f %7.3f %6d\n", name, a.biasX, a.biasY, a.rms, a.bound,
                        a.bound > 0 ? a.rms / a.bound : 0.0, a.failed);
        };
        for (int method = 0; method < 12; ++method)
            row(kNames[method], EvaluateStarted(set, method));
        row("source-extractor", SourceExtractor(set));
    }
    paired::PrintLoad("after");
    return 0;
}
