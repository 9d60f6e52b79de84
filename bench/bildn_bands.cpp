// Reading every band of a 4096 x 50,000 drift scan (400 MB, in the page
// cache) through TBildN, as the image window scrolls through it:
//  1) SBIG, against a pread of each band into a buffer of one band (target <= 1.2);
//  2) FITS, against cfitsio's fits_read_pix of the same rows, band by band
//     (target <= 1.0);
//  4) the peak resident memory of a process that reads every band (target
//     <= 64 MB), measured in a child process of its own.
#include "bildn_fixture.h"

#include "files/BildN.h"
#include "platform/Process.h"

#include <fitsio.h>

#include <charconv>
#include <cstring>

namespace {

using namespace bildn_bench;

std::string g_sbig, g_fits;

int64_t ReadAllBands(TBildN& image)
{
    int64_t sum = 0;
    for (int first = 0; first < Height; first += BandRows) {
        image.FirstLine = first;
        const int status = image.ReadPixels(int64_t(first) * Width, int64_t(BandRows) * Width);
        if (status != TBildN::ReadOk) {
            std::fprintf(stderr, "%s\n", image.ReadFailureText(status).c_str());
            std::exit(1);
        }
        sum += image.Pixels[0];
    }
    return sum;
}

Medians g_sbigTimes, g_fitsTimes;
constexpr int Rounds = 7;

// The peer of the SBIG figure: the same bands, one pread each into a buffer of one band.
void PreadBands(std::vector<uint16_t>& band)
{
    kp::TFile f;
    if (!f.Open(g_sbig, kp::TFile::Mode::Read))
        std::exit(1);
    for (int first = 0; first < Height; first += BandRows) {
        const size_t bytes = size_t(std::min(BandRows, Height - first)) * Width * 2;
        if (!f.ReadExactAt(TFileInfo::SbigHeaderSize + int64_t(first) * Width * 2, band.data(), bytes))
            std::exit(1);
        benchmark::DoNotOptimize(band.data());
    }
}

void CfitsioAll(std::vector<uint16_t>& band)
{
    fitsfile* f = nullptr;
    int status = 0;
    fits_open_file(&f, g_fits.c_str(), READONLY, &status);
    for (int first = 0; first < Height && status == 0; first += BandRows) {
        const int rows = std::min(BandRows, Height - first);
        long firstPixel[2] = {1, first + 1};
        fits_read_pix(f, TUSHORT, firstPixel, static_cast<LONGLONG>(rows) * Width, nullptr, band.data(), nullptr,
                      &status);
    }
    fits_close_file(f, &status);
    if (status != 0) {
        fits_report_error(stderr, status);
        std::exit(1);
    }
    benchmark::DoNotOptimize(band.data());
}

// SBIG: every band through TBildN, against a pread of each band into a buffer
// of one band (touched before timing), the access pattern of the image window.
void BM_SbigBands(benchmark::State& state)
{
    TBildN image;
    image.FileInfo.ReadFileInfo(g_sbig);
    std::vector<uint16_t> band(size_t(BandRows) * Width, 1);
    for (auto _ : state)
        g_sbigTimes = Alternate(
            Rounds, [&] { benchmark::DoNotOptimize(ReadAllBands(image)); }, [&] { PreadBands(band); }, [] {});
    state.counters["TBildN_s"] = g_sbigTimes.ours;
    state.counters["pread_s"] = g_sbigTimes.peer;
}

// FITS: every band through TBildN, against cfitsio reading the same rows band
// by band as unsigned 16-bit values.
void BM_FitsBands(benchmark::State& state)
{
    TBildN image;
    image.FileInfo.ReadFileInfo(g_fits);
    std::vector<uint16_t> band(size_t(BandRows) * Width);
    for (auto _ : state)
        g_fitsTimes = Alternate(
            Rounds, [&] { benchmark::DoNotOptimize(ReadAllBands(image)); }, [&] { CfitsioAll(band); }, [] {});
    state.counters["TBildN_s"] = g_fitsTimes.ours;
    state.counters["cfitsio_s"] = g_fitsTimes.peer;
}

BENCHMARK(BM_SbigBands)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_FitsBands)->Unit(benchmark::kSecond)->Iterations(1);

// The child of the memory figure: a TBildN as the image window holds one,
// reading every band of the file; prints its own peak resident set (VmHWM,
// which starts anew with the program, unlike ru_maxrss across a fork).
int RssChild(const std::string& path)
{
    TBildN image;
    if (image.FileInfo.ReadFileInfo(path) != 0) {
        std::fprintf(stderr, "cannot read the header of %s\n", path.c_str());
        return 1;
    }
    ReadAllBands(image);
    return PrintPeakMemory();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--rss-child") == 0)
        return RssChild(argv[2]);

    TempFolder tmp;
    g_sbig = tmp.File("scan.st7");
    g_fits = tmp.File("scan.fit");
    MakeSbig(g_sbig);
    MakeFits(g_fits);
    Warm(g_sbig);
    Warm(g_fits);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    bool met = true;
    if (g_sbigTimes.peer > 0)
        met &= PrintRatio("1) SBIG bands through TBildN / pread band by band", g_sbigTimes.ours, g_sbigTimes.peer, 1.2);
    if (g_fitsTimes.peer > 0)
        met &=
            PrintRatio("2) FITS bands through TBildN / cfitsio fits_read_pix", g_fitsTimes.ours, g_fitsTimes.peer, 1.0);

    const double kib = bildn_bench::ChildPeakKiB(tmp, {"--rss-child", g_sbig});
    const double mb = kib / 1024.0;
    const bool rssMet = kib > 0 && mb <= 64.0;
    std::printf("4) peak resident memory reading every band of the 400 MB file: %.1f MB, ratio %.3f to 64 MB "
                "(target at most 1.00): %s\n",
                mb, mb / 64.0, rssMet ? "met" : "NOT met");
    return met && rssMet ? 0 : 1;
}
